#include "base/ui/folder_chooser.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QPushButton>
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
    ScaleWindow(this);
    SyncDirList();
}

QString FolderChooser::ListFolder() const {
    const QModelIndex i = tree_->currentIndex();
    if (i.isValid()) return model_->filePath(i);
    return QString();
}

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
    const QString clean = QDir::cleanPath(path);
    const QModelIndex i = model_->index(clean);
    if (!i.isValid()) return false;
    tree_->setCurrentIndex(i);
    tree_->scrollTo(i, QAbstractItemView::PositionAtCenter);
    // The model reads the folders on the way down in the background: until
    // the folder's own parent is read, the row is not where it will be, so
    // the tree is scrolled again as each folder on the path arrives.
    const QString parent = QFileInfo(clean).path();
    if (scrolling_) disconnect(scrolling_);
    scrolling_ = connect(model_, &QFileSystemModel::directoryLoaded, this, [this, clean, parent](const QString& loaded) {
        if (!clean.startsWith(loaded)) return;
        tree_->scrollTo(model_->index(clean), QAbstractItemView::PositionAtCenter);
        if (loaded == parent || loaded == clean) disconnect(scrolling_);
    });
    return true;
}

void FolderChooser::accept() {
    const QString f = ListFolder();
    if (!f.isEmpty()) sdir_ = QFile::encodeName(f).toStdString();
    QDialog::accept();
}

std::string RunFolderChooser(QWidget* owner, std::string_view caption, const std::string& dir) {
    FolderChooser chooser(owner, caption, dir);
    if (RunDialog(chooser) == QDialog::Accepted) return chooser.egetdir();
    return std::string();
}
