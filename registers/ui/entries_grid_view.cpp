/*
 * Shows an EntryGrid, which holds the cells, the status texts and the cursor, as an editable table
 * in a modal dialog. The table model stores nothing: it shifts the view's 0-based numbers to the
 * grid's 1-based ones and asks the grid. Typed text goes from the cell's editor into the grid at
 * each keystroke, and the view is then repainted, so closing an editor saves nothing more.
 * Messages come back through the grid's status texts, which UpdatePanels() shows. OK closes the
 * window only if the grid agrees, and Cancel lets the grid undo first.
 */
#include "registers/ui/entries_grid_view.h"

#include <QAbstractTableModel>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QValidator>
#include <QVBoxLayout>

#include <algorithm>

#include "base/codepage.h"
#include "base/ui/dialog_parts.h"
#include "base/ui/kit.h"
#include "registers/dialog_views.h"
#include "registers/entries_grid.h"
#include "registers/team_grid.h"
#include "registers/ui/web_page_qt.h"

// --- the table model: grid rows 1.. and columns 1.. as rows and columns 0.. ---

class EntryGridTableModel : public QAbstractTableModel {
public:
    EntryGridTableModel(EntryGrid& grid, QObject* parent) : QAbstractTableModel(parent), grid_(grid) {}

    // A valid parent means a cell, and cells have no children in a table.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : grid_.Rows(); }
    int columnCount(const QModelIndex& parent = {}) const override {
        // Columns() counts column 0 too, which the view leaves out: with 9 grid columns the view
        // has columns 0 to 7, standing for 1 to 8.
        return parent.isValid() ? 0 : grid_.Columns() - 1;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        const int r = index.row() + 1, c = index.column() + 1;
        const EntryCellLook look = grid_.Look(r, c);
        switch (role) {
        case Qt::DisplayRole: return ToQt(grid_.Cell(r, c));
        case Qt::ToolTipRole: {
            const std::string hint = grid_.RowHint(r);
            return hint.empty() ? QVariant() : QVariant(ToQt(hint));
        }
        // Red and green badge cells get white text below to stay readable. The pale yellow is what
        // the window's hint calls the yellow fields, and an empty value leaves the view's own
        // background.
        case Qt::BackgroundRole:
            if (look == EntryCellLook::Minus) return QColor(255, 0, 0);
            if (look == EntryCellLook::Plus) return QColor(0, 128, 0);
            if (look == EntryCellLook::ReadOnly) return QColor(255, 255, 225);
            return {};
        case Qt::ForegroundRole:
            if (look == EntryCellLook::Minus || look == EntryCellLook::Plus) return QColor(Qt::white);
            return QColor(Qt::black);
        default: return {};
        }
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        const int r = index.row() + 1, c = index.column() + 1;
        // Without flags the user can neither select the cell nor open an editor in it.
        if (!grid_.Selectable(r, c)) return Qt::NoItemFlags;
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (grid_.Editable(r, c)) f |= Qt::ItemIsEditable;
        return f;
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (role == Qt::TextAlignmentRole && o == Qt::Vertical) return int(Qt::AlignRight | Qt::AlignVCenter);
        if (role != Qt::DisplayRole) return {};
        if (o == Qt::Horizontal) return ToQt(grid_.Header(section + 1));
        return ToQt(EntryGrid::RowNumberText(section + 1));
    }
    bool setData(const QModelIndex&, const QVariant&, int) override { return true; }  // stored per keystroke

    // Repaints the whole table, because a change in one cell may alter the text or colour of
    // others. An open editor is also offered its data again, which setEditorData() has to ignore.
    void Refresh() { emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1)); }
    // For changes of the columns themselves. A reset makes the view forget its current cell, so
    // the caller must note it before and set it again after.
    void Reset() {
        beginResetModel();
        endResetModel();
    }

private:
    EntryGrid& grid_;
};

namespace {

// An edit mask as a validator: a keystroke that leaves the text outside the
// mask is refused.
class MaskValidator : public QValidator {
public:
    MaskValidator(EntryEditMask mask, QObject* parent) : QValidator(parent), mask_(std::move(mask)) {}
    // There is no Intermediate answer, so a half-typed text must already fit the mask or the user
    // could not type on.
    State validate(QString& input, int&) const override {
        return FitsEntryEditMask(mask_, FromQtLossy(input)) ? Acceptable : Invalid;
    }

private:
    EntryEditMask mask_;
};

// Counts the characters before the first semicolon: "000;1;_" gives 3. Without a semicolon find()
// returns npos and the whole mask is counted.
int MaskLength(std::string_view mask) { return static_cast<int>(mask.substr(0, mask.find(';')).size()); }

class EntryGridDelegate : public QStyledItemDelegate {
public:
    EntryGridDelegate(EntryGrid& grid, EntryGridTableModel& model, EntryGridDialog& dialog)
        : QStyledItemDelegate(&dialog), grid_(grid), model_(model), dialog_(dialog) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
        auto* edit = new QLineEdit(parent);
        edit->setObjectName(QStringLiteral("cellEditor"));
        edit->setFrame(false);
        const int r = index.row() + 1, c = index.column() + 1;
        const std::string mask = grid_.Mask(r, c);
        if (!mask.empty()) {
            edit->setValidator(new MaskValidator(ParseEntryEditMask(mask), edit));
            edit->setMaxLength(MaskLength(mask));
        }
        // textEdited comes from the user's typing only, so filling the editor with setText()
        // writes nothing back to the grid. The row and column are those the editor was opened for,
        // and the connection ends with the editor.
        connect(edit, &QLineEdit::textEdited, edit, [this, r, c](const QString& text) {
            grid_.SetEditText(r, c, FromQtLossy(text));
            model_.Refresh();
        });
        return edit;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* edit = static_cast<QLineEdit*>(editor);
        // Each keystroke's Refresh() makes the view call this again for the open editor. Without
        // the mark the text would be set anew while the user types, and the text cursor would jump
        // to the end.
        if (edit->property("filled").toBool()) return;  // the text is the grid's from then on
        edit->setProperty("filled", true);
        edit->setText(ToQt(grid_.EditText(index.row() + 1, index.column() + 1)));
        // Comes after EditText(), so that the panels show the status texts as they stand once the
        // edit has begun.
        dialog_.UpdatePanels();
    }
    // Does nothing, as the grid already has the text from the last keystroke.
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            // The keystrokes are already in the grid, so closing the editor would not undo them.
            // The grid takes them back first, then the base class closes the editor on the same
            // Esc.
            grid_.CancelEdit();
            model_.Refresh();
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    EntryGrid& grid_;
    EntryGridTableModel& model_;
    EntryGridDialog& dialog_;
};

} // namespace

// --- the table: Enter opens the editor, Space and Delete change a badge ---

class EntryGridTable : public QTableView {
public:
    EntryGridTable(EntryGrid& grid, EntryGridTableModel& model, QWidget* parent)
        : QTableView(parent), grid_(grid), model_(model) {}
    bool Editing() const { return state() == EditingState; }

protected:
    void keyPressEvent(QKeyEvent* e) override {
        const QModelIndex cur = currentIndex();
        // During an edit the keys belong to the editor and its delegate.
        if (cur.isValid() && state() != EditingState) {
            if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
                // Enter is not among the table's edit triggers, so the editor is opened by hand.
                // The key counts as used even if the cell cannot be edited, so it does not travel
                // on to the dialog.
                edit(cur);
                e->accept();
                return;
            }
            if (e->key() == Qt::Key_Space || e->key() == Qt::Key_Delete) {
                const EntryGridKey key = e->key() == Qt::Key_Space ? EntryGridKey::Space : EntryGridKey::Delete;
                // The grid is asked first. If it does not use the key, an editable cell leaves it
                // to the table, where typing starts an edit, and for other cells it ends here.
                if (grid_.Key(cur.row() + 1, cur.column() + 1, key)) {
                    model_.Refresh();
                    e->accept();
                    return;
                }
                if (!(model_.flags(cur) & Qt::ItemIsEditable)) {
                    e->accept();
                    return;
                }
            }
        }
        QTableView::keyPressEvent(e);
    }

private:
    EntryGrid& grid_;
    EntryGridTableModel& model_;
};

// --- the dialog ---

EntryGridDialog::EntryGridDialog(QWidget* owner, EntryGrid& grid, TanmDlg1* individual)
    : QDialog(owner), grid_(grid), individual_(individual) {
    // individual is null for the team entries; this decides the name, the caption, the font size
    // and whether the member and web buttons exist.
    setObjectName(individual ? QStringLiteral("anmDlg1") : QStringLiteral("lagAnmDlg1"));
    setWindowTitle(QString::fromUtf8(individual ? "tävlingsanmälningsregister" : "lagtävlingsanmälningsregister"));
    // A fixed dialog without border icons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    SetHint(this, Ansi("F2 redigara, <enter> växlar redigering och förflyttning, gula fält går inte att redigera och "
                       "spara, möjligt att bestämma kolmnordningen manuellt, ändra märke genom att trycka <enter>"));

    // The order matters: the table and the delegate keep references to the model, and the delegate
    // also to this dialog, whose panels it updates.
    model_ = new EntryGridTableModel(grid, this);
    table_ = new EntryGridTable(grid, *model_, this);
    table_->setObjectName(QStringLiteral("StringGrid1"));
    table_->setModel(model_);
    table_->setItemDelegate(new EntryGridDelegate(grid, *model_, *this));
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setSelectionBehavior(QAbstractItemView::SelectItems);
    table_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    table_->setWordWrap(false);
    table_->setCornerButtonEnabled(false);
    QFont font = table_->font();
    // The headers get the same font below, and FitColumns() measures both, so the fonts must be
    // set before it runs.
    font.setPixelSize(individual ? 13 : 11);
    table_->setFont(font);
    table_->horizontalHeader()->setFont(font);
    table_->verticalHeader()->setFont(font);
    table_->horizontalHeader()->setSectionsMovable(true);
    table_->horizontalHeader()->setHighlightSections(false);
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->setStyleSheet(QStringLiteral("QHeaderView::section { background-color: rgb(240, 202, 166); "
                                         "border: 0px; border-right: 1px solid gray; border-bottom: 1px solid gray; "
                                         "padding: 0px 3px; }"));
    if (individual)
        SetHint(table_, Ansi("inmatning av tävlingen resultat mm, kolumner kan flyttas till annan position inbördes "
                             "med musen"));

    connect(table_->horizontalHeader(), &QHeaderView::sectionMoved, this, [this](int, int from, int to) {
        // The grid moves its own columns: the view's sections stay in order.
        QHeaderView* h = table_->horizontalHeader();
        // Moving the section back would send sectionMoved again and call this handler without end.
        // For a column dragged from place 4 to 1, the view moves 1 back to 4 and the grid moves
        // its column 5 to 2.
        const QSignalBlocker block(h);
        h->moveSection(to, from);
        grid_.MoveColumn(from + 1, to + 1);
        // Noted before the reset clears it. The same place in the table is chosen again
        // afterwards, not the column that was moved.
        const QModelIndex cur = table_->currentIndex();
        model_->Reset();
        FitColumns();
        if (cur.isValid()) table_->setCurrentIndex(model_->index(cur.row(), cur.column()));
    });
    // Connected after setModel(), which creates the selection model. Panels 0 and 2 show the
    // 1-based row and column.
    connect(table_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& cur) {
        if (!cur.isValid()) return;
        grid_.status[0] = EntryGrid::RowNumberText(cur.row() + 1);
        grid_.status[2] = EntryGrid::RowNumberText(cur.column() + 1);
        UpdatePanels();
    });
    connect(table_->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] {
        // Runs however the edit ended. The text is emptied first, or UpdatePanels() would put the
        // message back.
        grid_.status[4].clear();
        status_->clearMessage();
        UpdatePanels();
    });

    auto* buttons = OkCancelButtons(this, false);
    auto* ok = buttons->findChild<QPushButton*>(QStringLiteral("ok"));
    auto* cancel = buttons->findChild<QPushButton*>(QStringLiteral("cancel"));
    ok->setObjectName(QStringLiteral("BitBtn1"));
    ok->setDefault(false);  // Enter belongs to the grid
    // An autoDefault button becomes the dialog's default when it has the focus, so this is
    // switched off as well.
    ok->setAutoDefault(false);
    cancel->setObjectName(QStringLiteral("BitBtn2"));
    cancel->setAutoDefault(false);
    SetHint(ok, Ansi("spara inmatningar och återvänd"));
    connect(buttons, &QDialogButtonBox::accepted, this, &EntryGridDialog::accept);

    auto* row = new QHBoxLayout;
    if (individual) {
        QPushButton* pick = NamedButton(this, "btnMedlPick", "hämta medlemmar",
                                   "öppna medlemsregistret och välj medlemmar till tävlingen");
        connect(pick, &QPushButton::clicked, this, &EntryGridDialog::PickMembers);
        row->addWidget(pick);
        QPushButton* www = NamedButton(this, "BitBtn3", "www", "gå till arrangörens hemsida");
        // Decided once, when the window is built.
        www->setVisible(individual->HasWebPage());
        connect(www, &QPushButton::clicked, this, [this] { individual_->OpenOrganiserPage(&OpenWebAddressQt); });
        row->addWidget(www);
    }
    row->addStretch(1);
    row->addWidget(buttons);

    status_ = DialogStatusBar(this);
    installEventFilter(this);  // after the status bar's own hint filter, so it runs first
    // Label i shows grid_.status[i]: 0 and 2 the current row and column, 4 the help text or a
    // check's message.
    for (std::size_t i = 0; i < panels_.size(); ++i) {
        panels_[i] = new QLabel(status_);
        panels_[i]->setObjectName(QStringLiteral("panel%1").arg(i));
        if (i < 4) {
            panels_[i]->setMinimumWidth(50);
            panels_[i]->setFrameShape(QFrame::StyledPanel);
        }
    }
    // The help text first, where it has room; the four small panels at the end.
    status_->addWidget(panels_[4], 1);
    for (std::size_t i = 0; i < 4; ++i) status_->addPermanentWidget(panels_[i]);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_, 1);
    layout->addLayout(row);
    layout->addWidget(status_);

    ScaleWindow(this);
    FitColumns();
    UpdatePanels();
    // May open an editor, and so show a message, before the window is visible; showEvent() deals
    // with that.
    ApplyCursor();
}

QTableView* EntryGridDialog::table() const { return table_; }

// Sets column widths and row height from the fonts, then a least table size that holds 20 rows.
// Called when the window is built and again after a column move, as the widths belong to places
// and not to the columns moved.
void EntryGridDialog::FitColumns() {
    const QFontMetrics fm(table_->font());
    const QFontMetrics hm(table_->horizontalHeader()->font());
    // The cell's text margins come on top of the letters, or a full-width
    // value ("400.00" in a five-letter column) is elided.
    const int margin = 2 * (table_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table_) + 1) + 2;
    for (int c = 1; c < grid_.Columns(); ++c) {
        // One letter more than the grid asks for, with X as the measure; the wider of cell and
        // header wins. With X 8 pixels wide and a margin of 8, five letters give 6 * 8 + 8 = 56,
        // which beats a header of 52.
        const int cells = fm.horizontalAdvance(QString(grid_.WidthChars(c) + 1, QLatin1Char('X'))) + margin;
        const int header = hm.horizontalAdvance(ToQt(grid_.Header(c))) + hm.averageCharWidth() * 2;
        table_->setColumnWidth(c - 1, std::max(cells, header));
    }
    const int h = fm.height();
    // One and a half times the font height: 16 gives rows of 24 pixels, and 20 of them take 480.
    table_->verticalHeader()->setDefaultSectionSize(h + h / 2);
    table_->verticalHeader()->setMinimumWidth(fm.horizontalAdvance(QStringLiteral("XXXX")));

    QHeaderView* rows = table_->verticalHeader();
    int width = std::max(rows->sizeHint().width(), rows->minimumWidth()) + table_->frameWidth() * 2 +
                table_->verticalScrollBar()->sizeHint().width() + 4;
    for (int c = 0; c < model_->columnCount(); ++c) width += table_->columnWidth(c);
    int height = table_->horizontalHeader()->sizeHint().height() + (h + h / 2) * 20 + table_->frameWidth() * 2 + 2;
    // All columns side by side unless the screen is narrower: then the grid
    // scrolls, and the scroll bar gets room of its own below row 20.
    const QScreen* screen = this->screen();
    // On a screen with 1920 usable pixels the table gets at most 1860; columns needing 2000 are
    // then scrolled.
    const int room = screen && screen->availableGeometry().width() > 1000 ? screen->availableGeometry().width() - 60 : width;
    if (width > room) {
        width = room;
        height += table_->horizontalScrollBar()->sizeHint().height();
    }
    table_->setMinimumSize(width, height);
}

bool EntryGridDialog::eventFilter(QObject* watched, QEvent* event) {
    // The window's and the grid's own hints give way to the help text or a
    // check's message of the cell being edited (the buttons' hints do not).
    if (watched == this && event->type() == QEvent::StatusTip && !grid_.status[4].empty()) {
        const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
        // Another widget's hint is let through to the status bar's filter. An empty tip, sent when
        // the mouse leaves a widget with a hint, brings the grid's message back.
        if (!tip.isEmpty() && tip != statusTip() && tip != table_->statusTip()) return false;
        status_->showMessage(ToQt(grid_.status[4]));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void EntryGridDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A message shown before the window was visible left the panel under it
    // visible too (the status bar hides only visible panels, and only when
    // the message changes): shown afresh now, the help text stands alone.
    if (!grid_.status[4].empty()) status_->clearMessage();
    UpdatePanels();
}

// Call this after anything that may change grid_.status. It puts up a message but takes none down:
// an empty status[4] leaves the bar's message standing, so the closeEditor handler clears it
// itself.
void EntryGridDialog::UpdatePanels() {
    for (std::size_t i = 0; i < panels_.size(); ++i) panels_[i]->setText(ToQt(grid_.status[i]));
    // The help text or a check's message stands over the hint shown there
    // (a hint message would hide the panel).
    if (!grid_.status[4].empty()) status_->showMessage(ToQt(grid_.status[4]));
}

void EntryGridDialog::ApplyCursor() {
    const EntryGrid::Cursor c = grid_.cursor;
    // The cursor is 1-based: row 3, column 2 becomes index (2, 1). A cursor outside the table
    // gives an invalid index, and the view stays as it is.
    const QModelIndex index = model_->index(c.row - 1, c.col - 1);
    if (!index.isValid()) return;
    table_->setCurrentIndex(index);
    // After setCurrentIndex(), which may scroll by itself to bring the cell into view. When the
    // table scrolls by rows, a top row of 1 is the value 0.
    table_->verticalScrollBar()->setValue(c.top - 1);
    table_->setFocus();
    if (c.openEditor) table_->edit(index);
}

void EntryGridDialog::PickMembers() {
    if (!individual_) return;
    // The picker works on the grid directly, so the view is repainted whatever the answer; the
    // cursor is taken up only if members were added.
    const bool added = individual_->PickMembers(Handle(this));
    model_->Refresh();
    if (added) ApplyCursor();
    UpdatePanels();
    table_->setFocus();
}

void EntryGridDialog::accept() {
    // The editor's text is already in the grid; close it first.
    table_->setFocus();
    if (QWidget* editor = table_->indexWidget(table_->currentIndex())) editor->clearFocus();
    // A refusal keeps the window open and takes the user to the cell the grid's cursor names.
    if (grid_.Ok()) {
        QDialog::accept();
        return;
    }
    // Kept aside because ApplyCursor() can close or open an editor, and closing one empties
    // status[4]. Without the copy the reason for the refusal could be lost before it is shown.
    const std::string message = grid_.status[4];
    model_->Refresh();
    ApplyCursor();
    grid_.status[4] = message;
    UpdatePanels();
}

void EntryGridDialog::reject() {
    grid_.Cancel();
    QDialog::reject();
}

bool ShowIndividualEntriesDialog(QWidget* owner, TanmDlg1& grid) {
    // The same object is passed twice: as the plain grid, and for what only the individual entries
    // have, the member picker and the web page.
    EntryGridDialog dialog(owner, grid, &grid);
    return RunDialog(dialog) == QDialog::Accepted;
}

bool ShowTeamEntriesDialog(QWidget* owner, TlagAnmDlg1& grid) {
    // The null leaves out the member and web buttons.
    EntryGridDialog dialog(owner, grid, nullptr);
    return RunDialog(dialog) == QDialog::Accepted;
}

void InstallEntriesViews() {
    SetDialogView<TanmDlg1>([](WindowHandle owner, TanmDlg1& g) { return ShowIndividualEntriesDialog(WidgetOf(owner), g); });
    SetDialogView<TlagAnmDlg1>(
        [](WindowHandle owner, TlagAnmDlg1& g) { return ShowTeamEntriesDialog(WidgetOf(owner), g); });
    InstallEntriesDialogs();
}
