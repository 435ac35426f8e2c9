/*
 * Lets the user pick a folder from a tree that fills in the background. The constructor builds the
 * dialog and then shows the start folder; OK copies the tree's current row into sdir_, which the
 * caller reads after the modal run. Because the file-system model loads and sorts on its own time,
 * a helper object parented to the tree recentres the folder on model changes until the user takes
 * over.
 */
#include "base/ui/folder_chooser.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTreeView>
#include <QVBoxLayout>

#include <dirent.h>

#include <cerrno>
#include <cstring>

#include "base/codepage.h"
#include "base/messages.h"
#include "base/ui/dialog_parts.h"
#include "base/ui/dialog_runner.h"
#include "base/ui/kit.h"

FolderChooser::FolderChooser(QWidget* owner, std::string_view caption, const std::string& dir)
    : QDialog(owner), tmpdir_(dir), sdir_(dir) {
    setObjectName(QStringLiteral("edatadir"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(240, 251, 255));
    setPalette(pal);

    model_ = new QFileSystemModel(this);
    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    model_->setRootPath(QDir::rootPath());

    tree_ = new QTreeView(this);
    tree_->setObjectName(QStringLiteral("folders"));
    tree_->setModel(model_);
    for (int c = 1; c < model_->columnCount(); ++c) tree_->hideColumn(c);
    tree_->header()->hide();
    tree_->setRootIndex(model_->index(QDir::rootPath()));
    // This row stays current when SyncDirList() cannot show `dir`; OK without another pick then
    // returns the process's current folder.
    tree_->setCurrentIndex(model_->index(QDir::currentPath()));

    auto* buttons = OkCancelButtons(this);

    status_ = new QStatusBar(this);
    status_->setSizeGripEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tree_, 1);
    layout->addWidget(buttons);
    layout->addWidget(status_);
    resize(334, 372);

    AttachStatusBar(this, status_);
    SetHint(this, Ansi("väljer biblioteket som  är öppnat"));
    setWindowTitle(ToQt(caption));
    // Scaling comes after the children exist and resize() has run, since it works on the sizes set
    // so far.
    ScaleWindow(this);
    SyncDirList();
}

QString FolderChooser::ListFolder() const {
    const QModelIndex i = tree_->currentIndex();
    if (i.isValid()) return model_->filePath(i);
    return QString();
}

// An empty path or one that is no folder counts as success and clears sdir_. A folder that cannot
// be read fails but leaves sdir_ as it was, with the reason in MessageLine.
bool FolderChooser::SyncDirList() {
    const QString path = QFile::decodeName(QByteArray::fromStdString(sdir_));
    if (sdir_.empty() || !QFileInfo(path).isDir()) {
        sdir_.clear();
        return true;
    }
    // Reading the folder tells whether the tree can show it.
    if (DIR* d = ::opendir(sdir_.c_str())) {
        ::closedir(d);
    } else {
        const std::string why = Utf8ToAnsi(std::strerror(errno));
        MessageLine = why + " \"" + Utf8ToAnsi(sdir_) + "\"";
        return false;
    }
    return ShowFolderInTree(tree_, model_, path);
}

namespace {
// Keeps a folder in view while the model reads and sorts the folders in the
// background (each batch moves the rows), until the user takes over: another
// current row, a scroll, a folder opened or closed.
class FolderFollower : public QObject {
public:
    FolderFollower(QTreeView* tree, QFileSystemModel* model, const QString& folder)
        : QObject(tree), tree_(tree), model_(model), folder_(folder) {
        setObjectName(QStringLiteral("folderFollower"));
        connect(model, &QFileSystemModel::directoryLoaded, this, &FolderFollower::Follow);
        connect(model, &QAbstractItemModel::layoutChanged, this, &FolderFollower::Follow);
        connect(model, &QAbstractItemModel::rowsInserted, this, &FolderFollower::Follow);
        // actionTriggered comes from the user's scrolling, not from setValue(), so Follow() does
        // not stop itself here.
        connect(tree->verticalScrollBar(), &QAbstractSlider::actionTriggered, this, &FolderFollower::Stop);
        connect(tree, &QTreeView::expanded, this, [this] { if (!own_) Stop(); });
        connect(tree, &QTreeView::collapsed, this, [this] { if (!own_) Stop(); });
        connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
                [this](const QModelIndex& now) { if (!own_ && model_->filePath(now) != folder_) Stop(); });
        Follow();
    }

private:
    void Follow() {
        const QModelIndex i = model_->index(folder_);
        if (!i.isValid()) return;
        // scrollTo() expands closed parents; without the flag the expanded handler would take that
        // for the user and end the following.
        own_ = true;
        tree_->scrollTo(i, QAbstractItemView::PositionAtCenter);
        // Sideways only as far as the folder's name needs: from the left
        // edge while its start fits, so the names above and below keep theirs.
        QScrollBar* side = tree_->horizontalScrollBar();
        // The position within the whole content, whatever the current scroll. With a viewport 300
        // wide, indentation 20, scroll 60 and a left edge at 40, start is 80, below 150, so the
        // view goes to 0; a left edge at 200 gives 240 and scrolls there.
        const int start = tree_->visualRect(i).left() + side->value() - tree_->indentation();
        side->setValue(start < tree_->viewport()->width() / 2 ? 0 : start);
        own_ = false;
    }
    // Deferred, since Stop() runs inside a slot of this very object.
    void Stop() { deleteLater(); }

    QTreeView* tree_;
    QFileSystemModel* model_;
    QString folder_;
    bool own_ = false;
};
} // namespace

bool ShowFolderInTree(QTreeView* tree, QFileSystemModel* model, const QString& folder) {
    const QString clean = QDir::cleanPath(folder);
    const QModelIndex i = model->index(clean);
    if (!i.isValid()) return false;
    // Deleted at once, before the current row changes, so two followers do not pull at the tree.
    // FolderFollower has no Q_OBJECT, so the object name, not the type, singles it out.
    delete tree->findChild<FolderFollower*>(QStringLiteral("folderFollower"), Qt::FindDirectChildrenOnly);
    tree->setCurrentIndex(i);
    new FolderFollower(tree, model, model->filePath(i));
    return true;
}

void FolderChooser::accept() {
    const QString f = ListFolder();
    // Without a current row sdir_ keeps the folder it had.
    if (!f.isEmpty()) sdir_ = QFile::encodeName(f).toStdString();
    QDialog::accept();
}

std::string RunFolderChooser(QWidget* owner, std::string_view caption, const std::string& dir) {
    FolderChooser chooser(owner, caption, dir);
    if (RunDialog(chooser) == QDialog::Accepted) return chooser.egetdir();
    return std::string();
}
