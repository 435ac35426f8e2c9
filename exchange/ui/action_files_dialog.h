#pragma once
// The batch file chooser's window ("välj filer"): a folder edit and tree, the
// file list with its filter box, the buttons ">", "<" and "<<", the chosen
// list in a bold fixed-pitch font, OK and "Avbryt" and a status bar. The
// state and its rules are ActionFilesChooser's (exchange/action_files.h);
// this window only shows it. Linux has no drives: the tree starts at the
// root folder, and the folder edit takes any path.
#include <QDialog>

#include "exchange/action_files.h"

class QComboBox;
class QFileSystemModel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStatusBar;
class QTreeView;

class ActionFilesDialog : public QDialog {
    Q_OBJECT
public:
    ActionFilesDialog(QWidget* owner, ActionFilesChooser& chooser);

    QLineEdit* folderEdit() const { return editDir_; }
    QTreeView* tree() const { return tree_; }
    QListWidget* fileList() const { return files_; }
    QListWidget* chosenList() const { return chosen_; }
    QComboBox* filterBox() const { return filter_; }
    QStatusBar* statusBar() const { return status_; }

    // The buttons' actions, open to tests.
    void Include();
    void Exclude();
    void ExcludeAll();
    // The folder edit's Enter key.
    void EnterFolder();

private:
    void ShowFolder(const std::string& folder);
    void FillFiles(int select);
    void FillChosen(int select);
    void UpdateButtons();
    void FolderChanged();

    ActionFilesChooser& chooser_;
    QLineEdit* editDir_;
    QFileSystemModel* model_;
    QTreeView* tree_;
    QListWidget* files_;
    QComboBox* filter_;
    QListWidget* chosen_;
    QPushButton* include_;
    QPushButton* exclude_;
    QPushButton* excludeAll_;
    QStatusBar* status_;
    bool syncing_ = false;
};

// Installs the window as the chooser of SelectActionFiles (run through RunDialog).
void InstallActionFilesDialog();
