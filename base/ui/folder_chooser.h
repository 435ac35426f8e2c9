#pragma once
// The folder chooser: a modal dialog with a folder tree ("folders"), OK
// ("ok"), Cancel ("cancel") and a status bar that shows the hints. Linux has
// no drives, so there is no drive box: the tree starts at the root folder.
// Plain code calls GetDataDir (base/ask_dialogs.h); paths are in the file
// system's own encoding (QFile::encodeName).
#include <QDialog>

#include <string>
#include <string_view>

class QFileSystemModel;
class QStatusBar;
class QTreeView;

class FolderChooser : public QDialog {
    Q_OBJECT
public:
    FolderChooser(QWidget* owner, std::string_view caption, const std::string& dir);

    // The folder chosen so far.
    std::string egetdir() const { return sdir_; }
    QTreeView* tree() const { return tree_; }
    QStatusBar* statusBar() const { return status_; }
    // Shows sdir in the tree; false (and a message line) when it cannot.
    bool SyncDirList();

protected:
    void accept() override;

private:
    QString ListFolder() const;

    std::string tmpdir_;
    std::string sdir_;
    QFileSystemModel* model_;
    QTreeView* tree_;
    QStatusBar* status_;
};

// Makes `folder` the tree's current row and keeps it in view, centred, while
// the model reads and sorts the folders in the background, until the user
// scrolls, opens or closes a folder or picks another row. False when the
// model has no such folder.
bool ShowFolderInTree(QTreeView* tree, QFileSystemModel* model, const QString& folder);

// Shows the chooser modally (through RunDialog): the folder confirmed with
// OK, or empty.
std::string RunFolderChooser(QWidget* owner, std::string_view caption, const std::string& dir);
