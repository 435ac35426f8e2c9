/*
 * Shows an ActionFilesChooser in a window and turns clicks and keys into calls on it. The chooser,
 * held by reference, owns the folder, filter, file list and chosen list; the widgets only mirror
 * them, so a handler first changes the chooser and then refills the widgets from it. Row numbers
 * link the two sides, so a list has to be refilled whenever its side of the chooser changes. A new
 * folder can come from the edit or from the tree, and syncing_ keeps an update of the tree by code
 * from being taken as the user's choice.
 */
#include "exchange/ui/action_files_dialog.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

#include "base/codepage.h"
#include "base/text.h"
#include "base/ui/dialog_runner.h"
#include "base/ui/folder_chooser.h"
#include "base/ui/kit.h"

namespace {

// The chooser keeps paths in the file system's own byte encoding; they are decoded for display
// here and encoded again by ToPath. Captions and status texts go through ToQt instead, so the two
// kinds must not be mixed.
QString FromPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }
std::string ToPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

// selectedItems() promises no order, so the rows are sorted: clicking row 5 and then row 2 still
// gives 2, 5. With nothing selected the result is empty.
std::vector<int> SelectedRows(const QListWidget* list) {
    std::vector<int> rows;
    for (const QListWidgetItem* item : list->selectedItems()) rows.push_back(list->row(item));
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Enter in the folder edit acts there and goes no further (not to OK).
class EnterFilter : public QObject {
public:
    // The parent owns the filter, because installEventFilter() takes no ownership.
    EnterFilter(QObject* parent, std::function<void()> onEnter) : QObject(parent), onEnter_(std::move(onEnter)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Qt tells the main Enter key (Key_Return) from the one on the number pad (Key_Enter);
            // both count.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                onEnter_();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> onEnter_;
};

} // namespace

// Creates the widgets, connects them and only then fills them from the chooser. The chooser must
// outlive the window, which keeps a reference to it.
ActionFilesDialog::ActionFilesDialog(QWidget* owner, ActionFilesChooser& chooser) : QDialog(owner), chooser_(chooser) {
    setObjectName(QStringLiteral("TFileDlgActionForm"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowTitle(ToQt(Ansi("välj filer")) + (chooser.caption().empty() ? QString() : " - " + ToQt(chooser.caption())));

    editDir_ = new QLineEdit(this);
    editDir_->setObjectName(QStringLiteral("editDir"));
    editDir_->installEventFilter(new EnterFilter(this, [this] { EnterFolder(); }));

    model_ = new QFileSystemModel(this);
    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    model_->setRootPath(QDir::rootPath());
    tree_ = new QTreeView(this);
    tree_->setObjectName(QStringLiteral("DirectoryListBox1"));
    tree_->setModel(model_);
    // Column 0 is the folder name; the model's size, type and date columns are hidden.
    for (int c = 1; c < model_->columnCount(); ++c) tree_->hideColumn(c);
    tree_->header()->hide();
    // Long folder names scroll sideways instead of being cut.
    tree_->header()->setStretchLastSection(false);
    tree_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    tree_->setRootIndex(model_->index(QDir::rootPath()));
    // Room for the folder names of a few levels; the rest scrolls sideways.
    tree_->setMinimumWidth(280);
    SetHint(tree_, Ansi("mappar med systemattribut syns tyvärr inte här, använd ovanstående textinmating"));

    files_ = new QListWidget(this);
    files_->setObjectName(QStringLiteral("FileListBox1"));
    files_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    files_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    SetHint(files_, Ansi("dubbelklicka för att lägga till en fil i listan, välj med ctrl och musklick och klicka på "
                         "pilen för att lägga till i listan"));
    filter_ = new QComboBox(this);
    filter_->setObjectName(QStringLiteral("FilterComboBox1"));
    for (const ActionFilesChooser::Filter& f : chooser_.filters()) {
        QString patterns;
        // Several patterns are joined by semicolons, as in "*.txt;*.csv"; the first gets none
        // before it.
        for (const std::string& p : f.patterns) patterns += (patterns.isEmpty() ? "" : ";") + ToQt(p);
        // The description already names its patterns when it ends with them.
        const QString text = ToQt(f.text);
        // "Text (*.txt)" with the pattern *.txt stays as it is, while plain "Text" becomes "Text
        // (*.txt)". A filter without patterns also keeps its text, since every string contains the
        // empty one.
        filter_->addItem(text.contains(patterns) ? text : text + " (" + patterns + ")");
    }

    include_ = new QPushButton(QStringLiteral(">"), this);
    include_->setObjectName(QStringLiteral("IncludeBtn"));
    exclude_ = new QPushButton(QStringLiteral("<"), this);
    exclude_->setObjectName(QStringLiteral("excludeBtn"));
    excludeAll_ = new QPushButton(QStringLiteral("<<"), this);
    excludeAll_->setObjectName(QStringLiteral("excludeAllBtn"));
    for (QPushButton* b : {include_, exclude_, excludeAll_}) {
        b->setFixedWidth(40);
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter in a list
        // could then click one of them.
        b->setAutoDefault(false);
    }

    chosen_ = new QListWidget(this);
    chosen_->setObjectName(QStringLiteral("ActionFilesList"));
    chosen_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    QFont mono(QStringLiteral("Courier New"));
    mono.setStyleHint(QFont::TypeWriter);
    mono.setBold(true);
    chosen_->setFont(mono);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setAutoDefault(false);
    auto* cancel = new QPushButton(QStringLiteral("Avbryt"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    cancel->setAutoDefault(false);
    // Both buttons only set the dialog's result; the choices are already in the chooser by then.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    status_ = new QStatusBar(this);
    status_->setObjectName(QStringLiteral("StatusBar1"));
    status_->setSizeGripEnabled(false);

    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Mapp"), this));
    left->addWidget(editDir_);
    left->addWidget(tree_, 1);
    auto* middle = new QVBoxLayout;
    middle->addWidget(new QLabel(QStringLiteral("Filer"), this));
    middle->addWidget(files_, 1);
    middle->addWidget(filter_);
    auto* buttons = new QVBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(include_);
    buttons->addWidget(exclude_);
    buttons->addWidget(excludeAll_);
    buttons->addStretch(1);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("Valda filer"), this));
    right->addWidget(chosen_, 1);
    auto* lists = new QHBoxLayout;
    lists->addLayout(left, 4);
    lists->addLayout(middle, 3);
    lists->addLayout(buttons);
    lists->addLayout(right, 5);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(ok);
    bottom->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addLayout(bottom);
    layout->addWidget(status_);
    resize(1060, 460);

    connect(include_, &QPushButton::clicked, this, &ActionFilesDialog::Include);
    connect(files_, &QListWidget::itemDoubleClicked, this, [this] { Include(); });
    connect(exclude_, &QPushButton::clicked, this, &ActionFilesDialog::Exclude);
    connect(chosen_, &QListWidget::itemDoubleClicked, this, [this] { Exclude(); });
    connect(excludeAll_, &QPushButton::clicked, this, &ActionFilesDialog::ExcludeAll);
    // Connected after the box is filled: adding the first item moves the current index from -1 to
    // 0, which would otherwise call SetFilter before the user has chosen anything.
    connect(filter_, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int i) {
        chooser_.SetFilter(i);
        FillFiles(0);
    });
    // setModel() gives the tree its selection model, so this connection has to come after it.
    connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { FolderChanged(); });

    AttachStatusBar(this, status_);
    ScaleWindow(this);
    ShowFolder(chooser_.folder());
    FillFiles(0);
    FillChosen(-1);
}

// Puts a folder in both the edit and the tree. Moving the tree's current item fires FolderChanged,
// which syncing_ turns away; without it the chooser would be set again from here.
void ActionFilesDialog::ShowFolder(const std::string& folder) {
    syncing_ = true;
    editDir_->setText(FromPath(folder));
    ShowFolderInTree(tree_, model_, FromPath(folder));
    syncing_ = false;
}

// Takes the folder the user picked in the tree. If the chooser refuses it, the edit and the lists
// stay as they were. The tree already stands on the folder, so only the edit needs the new path.
void ActionFilesDialog::FolderChanged() {
    if (syncing_) return;
    const QString path = model_->filePath(tree_->currentIndex());
    if (path.isEmpty() || !chooser_.SetFolder(ToPath(path))) return;
    editDir_->setText(path);
    FillFiles(0);
    // The chosen files are refilled as well because FillChosen is what brings the chooser's status
    // text to the status bar.
    FillChosen(-1);
}

// Refills the file list in the chooser's order, so that a row here is an index into files().
// NearIndex turns the wanted row into one that fits the new count; a negative answer leaves the
// list without a current row.
void ActionFilesDialog::FillFiles(int select) {
    files_->clear();
    for (const std::string& name : chooser_.files()) files_->addItem(FromPath(name));
    const int i = ActionFilesChooser::NearIndex(select, files_->count());
    if (i >= 0) files_->setCurrentRow(i);
    UpdateButtons();
}

// Refills the chosen list, the status text and the buttons. Change the chooser, its status
// included, before calling this.
void ActionFilesDialog::FillChosen(int select) {
    chosen_->clear();
    for (const ChosenFile& c : chooser_.chosen())
        chosen_->addItem(ToQt(c.code + " " + PadRight(c.tag, '.', 12) + " ") + FromPath(c.name));
    const int i = ActionFilesChooser::NearIndex(select, chosen_->count());
    if (i >= 0) chosen_->setCurrentRow(i);
    status_->showMessage(ToQt(chooser_.status()));
    UpdateButtons();
}

// The chooser decides what is possible; "<" and "<<" share one condition.
void ActionFilesDialog::UpdateButtons() {
    include_->setEnabled(chooser_.IncludeEnabled());
    exclude_->setEnabled(chooser_.ExcludeEnabled());
    excludeAll_->setEnabled(chooser_.ExcludeEnabled());
}

// Adds the selected files to the chosen ones. The file list itself is not refilled; AddChosenFiles
// answers with the row to stand on next, or a negative number for none.
void ActionFilesDialog::Include() {
    const int select = chooser_.AddChosenFiles(SelectedRows(files_));
    // The current row is read before FillChosen clears the list, so the chosen list keeps its
    // place.
    FillChosen(chosen_->currentRow());
    files_->clearSelection();
    if (select >= 0) files_->setCurrentRow(select);
    files_->setFocus();
}

void ActionFilesDialog::Exclude() {
    const int select = chooser_.DeleteChosenFiles(SelectedRows(chosen_));
    // Emptied before FillChosen, which would otherwise show the old message again.
    chooser_.SetStatus("");
    FillChosen(select);
    chosen_->setFocus();
}

void ActionFilesDialog::ExcludeAll() {
    chooser_.ClearChosen();
    chooser_.SetStatus("");
    // Text typed in the edit but never entered is replaced by the folder in use.
    editDir_->setText(FromPath(chooser_.folder()));
    FillChosen(-1);
}

// Hands the typed text to the chooser and shows the folder it answers with, which need not be what
// was typed.
void ActionFilesDialog::EnterFolder() {
    const std::string used = chooser_.EnterFolderText(ToPath(editDir_->text()));
    ShowFolder(used);
    FillFiles(0);
    FillChosen(-1);
}

// The window lives for one call of the runner. "Avbryt" gives false but does not roll back what
// was done to the chooser, so the caller has to go by the result.
void InstallActionFilesDialog() {
    SetActionFilesRunner([](WindowHandle owner, ActionFilesChooser& chooser) {
        ActionFilesDialog dialog(WidgetOf(owner), chooser);
        return RunDialog(dialog) == QDialog::Accepted;
    });
}
