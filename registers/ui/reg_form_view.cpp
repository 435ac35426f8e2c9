/*
 * Presents a register controller's lines in a list and turns buttons and double clicks into
 * controller commands. Each command runs in the same three steps: selection into the controller,
 * the command itself, then lines, selection and status back into the window. RegListModel holds no
 * lines of its own but reads them from the controller on demand, so it must be reset whenever they
 * may have changed. While the window writes the selection, syncing_ keeps the list's signals from
 * being taken for the user's.
 */
#include "registers/ui/reg_form_view.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QListView>
#include <QPalette>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QVBoxLayout>

#include <algorithm>

#include "base/codepage.h"
#include "base/ui/cursor_stack.h"
#include "base/ui/kit.h"
#include "base/ui/design_buttons.h"
#include "registers/ui/register_list_look.h"
#include "registers/reg_form.h"

// The controller's lines as a list model; it is reset after every command.
class RegListModel : public QAbstractListModel {
public:
    RegListModel(TERegFormDlg& form, QObject* parent) : QAbstractListModel(parent), form_(form) {}
    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        // The list is flat: a valid parent is a line, and lines have no children.
        return parent.isValid() ? 0 : form_.Count();
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid() || index.row() >= form_.Count()) return {};
        return ToQt(form_.Line(index.row()).text);
    }
    // Called after the lines have changed, with no account of which ones. A reset makes the view
    // forget its selection and current row, so SelectionToView has to follow.
    void Reset() {
        beginResetModel();
        endResetModel();
    }

private:
    TERegFormDlg& form_;
};

namespace {

QPushButton* Button(QWidget* parent, const char* name, const char* text, const char* hint) {
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(QString::fromLatin1(name));
    // A button with autoDefault would become the default when focused; switched off, Enter stays
    // with the default button, "&Stäng".
    b->setAutoDefault(false);
    SetDesignButtonSize(b);
    SetHint(b, Ansi(hint));
    return b;
}

} // namespace

RegFormView::RegFormView(TERegFormDlg& form, QWidget* owner, int lineChars) : QDialog(owner), form_(form) {
    setObjectName(QStringLiteral("TERegFormDlg"));
    setWindowTitle(ToQt(form.caption()));
    // No border icons: the window closes through "&Stäng".
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // Set before FormCreate, so the controller already has its window while it fills the list; the
    // destructor takes it back.
    form_.window = Handle(this);

    model_ = new RegListModel(form_, this);
    list_ = new QListView(this);
    list_->setObjectName(QStringLiteral("ERegListBox"));
    list_->setModel(model_);
    list_->setUniformItemSizes(true);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SetRegisterListLook(list_);
    SetHint(list_, Ansi("dubbelklicka för att ändra vald registerpost"));

    QFrame* bevel = RegisterListBevel(this, list_);

    newbtn_ = Button(this, "newbtn", "&Ny", "lägg in en ny registerpost");
    changebtn_ = Button(this, "changebtn", "&Ändra", "ändra den valda  registerposten");
    deletebtn_ = Button(this, "deletebtn", "&Radera", "radera den valda registerposten");
    printbtn_ = Button(this, "printbtn", "S&kriv", "skriv ut valda etiketter");
    closebtn_ = Button(this, "closebtn", "&Stäng", "stäng och återgå");
    closebtn_->setDefault(true);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {newbtn_, changebtn_, deletebtn_, printbtn_}) buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(closebtn_);

    status_ = new QStatusBar(this);
    status_->setObjectName(QStringLiteral("StatusBar1"));
    status_->setSizeGripEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bevel, 1);
    layout->addLayout(buttons);
    layout->addWidget(status_);
    AttachStatusBar(this, status_);

    connect(newbtn_, &QPushButton::clicked, this, [this] { Command([](TERegFormDlg& f) { f.EditEntry(true); }); });
    connect(changebtn_, &QPushButton::clicked, this, [this] { Command([](TERegFormDlg& f) { f.EditEntry(false); }); });
    connect(list_, &QListView::doubleClicked, this, [this] { Command([](TERegFormDlg& f) { f.EditEntry(false); }); });
    connect(deletebtn_, &QPushButton::clicked, this, [this] { Command([](TERegFormDlg& f) { f.EraseEntry(); }); });
    connect(printbtn_, &QPushButton::clicked, this,
            [this] { Command([](TERegFormDlg& f) { f.PrintSelectedEntries(); }); });
    connect(closebtn_, &QPushButton::clicked, this, &QDialog::accept);

    // FormCreate: the list is filled under the hourglass.
    SaveCursor();
    ShowHourglass();
    form_.FormCreate();
    RestoreCursor();
    list_->setSelectionMode(form_.multi ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    // Connected after setModel, because setModel gives the view a new selection model and a
    // connection to the former one would be lost.
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (syncing_) return;
        SelectionFromView();
        form_.ListClicked();
        ShowStatusOfController();
    });
    connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                // The controller's index is -1 when no row is current.
                if (!syncing_) form_.SetItemIndex(current.isValid() ? current.row() : -1);
            });
    ShowController();
    FitListWidth(lineChars);
    ScaleWindow(this);
}

// The controller is only referred to and outlives the window, so it must not keep a handle to it.
RegFormView::~RegFormView() { form_.window = NoWindow; }

void RegFormView::reject() { accept(); }

// The selection is copied in first, because the commands work on the controller's own marks and
// not on the list. A plain function pointer is enough, as the lambdas passed capture nothing.
void RegFormView::Command(void (*run)(TERegFormDlg&)) {
    SelectionFromView();
    run(form_);
    ShowController();
}

void RegFormView::ShowController() {
    // The flag also protects the controller's index. The reset leaves no current row, so a
    // selection signal let through here would store -1 before SelectionToView had read the index.
    syncing_ = true;
    model_->Reset();
    SelectionToView();
    syncing_ = false;
    ShowStatusOfController();
}

void RegFormView::SelectionFromView() {
    QItemSelectionModel* sel = list_->selectionModel();
    for (int i = 0; i < form_.Count(); ++i) form_.SetSelected(i, sel->isRowSelected(i, QModelIndex()));
    const QModelIndex current = sel->currentIndex();
    form_.SetItemIndex(current.isValid() ? current.row() : -1);
}

void RegFormView::SelectionToView() {
    QItemSelection selection;
    int start = -1;
    for (int i = 0; i <= form_.Count(); ++i) {
        const bool on = i < form_.Count() && form_.Line(i).selected;
        if (on && start < 0) start = i;
        if (!on && start >= 0) {
            selection.select(model_->index(start), model_->index(i - 1));
            start = -1;
        }
    }
    QItemSelectionModel* sel = list_->selectionModel();
    // One call replaces the whole selection, so a long list changes in one step and not row by
    // row.
    sel->select(selection, QItemSelectionModel::ClearAndSelect);
    if (form_.ItemIndex() >= 0) {
        const QModelIndex current = model_->index(form_.ItemIndex());
        // NoUpdate moves the current row without touching the selection just made.
        sel->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
        list_->scrollTo(current);
    }
}

void RegFormView::ShowStatusOfController() {
    // A repeated message with a new serial is shown again; an old serial leaves the status bar as
    // it is.
    if (form_.StatusSerial() == shownSerial_) return;
    shownSerial_ = form_.StatusSerial();
    status_->showMessage(ToQt(form_.StatusText()));
}

void RegFormView::FitListWidth(int lineChars) {
    // Wide enough for the register's lines and any longer one it holds, and
    // about twenty lines high.
    std::size_t chars = static_cast<std::size_t>(std::max(lineChars, 10));
    for (const RegLine& l : form_.Lines()) chars = std::max(chars, l.text.size());
    // A lineChars of 42 with no longer line gives 43 letters "M"; a line of 120 characters is held
    // to 90 and gives 91.
    chars = std::min<std::size_t>(chars, 90);
    const QFontMetrics fm(list_->font());
    const int width = fm.horizontalAdvance(QString(static_cast<qsizetype>(chars) + 1, QLatin1Char('M'))) +
                      list_->verticalScrollBar()->sizeHint().width() + 2 * list_->frameWidth() + 4;
    list_->setMinimumWidth(width);
    list_->setMinimumHeight(fm.lineSpacing() * 20 + 2 * list_->frameWidth());
}
