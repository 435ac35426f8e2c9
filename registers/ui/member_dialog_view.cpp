/*
 * Lays out the member fields as captioned edits and passes text between them and the controller.
 * Typing goes through Edited to the controller, whose version is read back; ShowTexts carries the
 * texts the other way after a key rebuild or an OK. Right-click menus write a chosen value to both
 * sides. The controller's texts are the master copy, and the edits only show them. The edits are
 * stored by field number, so the constructor must finish its loop before edit(f) can be used for
 * every field.
 */
#include "registers/ui/member_dialog_view.h"

#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "base/codepage.h"
#include "base/ui/field_edit.h"
#include "base/ui/kit.h"
#include "registers/ui/popup_menu.h"
#include "base/ui/design_buttons.h"

namespace {

// Where each edit stands: three columns of six, in the order of the fields.
constexpr int RowsPerColumn = 6;

} // namespace

TmedlDlgView::TmedlDlgView(TmedlDlg& dialog, QWidget* owner) : QDialog(owner), dlg_(dialog) {
    setObjectName(QStringLiteral("medlDlg"));
    setWindowTitle(QStringLiteral("medlemsregister"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    SetHint(this, Ansi("högerklicka med musen i aktuellt fält för att kopiera in fält från föregående "
                       "inmatningsformulär"));

    QFont editFont(QStringLiteral("MS Sans Serif"));
    editFont.setStyleHint(QFont::SansSerif);
    editFont.setPixelSize(16);
    QFont labelFont(QStringLiteral("Tahoma"));
    labelFont.setStyleHint(QFont::SansSerif);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(2);
    const QFontMetrics fm(editFont);
    for (int i = 0; i < MedlFieldCount; ++i) {
        const auto f = static_cast<MedlField>(i);
        const MedlFieldSpec& spec = SpecOf(f);
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(spec.name));
        edit->setFont(editFont);
        BindFieldEdit(edit, spec.maxLength);
        SetHint(edit, Ansi(spec.hint));
        // Room for the whole field, up to the width of thirty characters.
        const int chars = std::min(spec.maxLength, 30) + 1;
        // A field of 50 characters gets the width of 31 letters "n", one of 2 characters the width
        // of 3, but no edit is narrower than 60 pixels.
        edit->setMinimumWidth(std::max(fm.horizontalAdvance(QString(chars, QLatin1Char('n'))), 60));
        auto* label = new QLabel(QString::fromUtf8(spec.label), this);
        label->setFont(labelFont);
        label->setBuddy(edit);
        // Each field takes two grid rows, caption above edit: field 7 gives column 1 and row 2, so
        // its label is in row 2 and its edit in row 3.
        const int column = i / RowsPerColumn, row = (i % RowsPerColumn) * 2;
        grid->addWidget(label, row, column);
        grid->addWidget(edit, row + 1, column);
        edits_[static_cast<std::size_t>(i)] = edit;
        // textEdited comes from the user's typing and not from setText, so texts filled in by the
        // program do not come back as edits.
        connect(edit, &QLineEdit::textEdited, this, [this, f] { Edited(f); });
        if (TmedlDlg::RebuildsKey(f)) edit->installEventFilter(this);
        if (spec.menu) AttachPopupMenu(edit, [this, f] { return MakePopupMenu(f); });
    }
    // The key is shown, never typed; the member number is reached by the mouse.
    QLineEdit* key = edit(MedlField::Sortordn);
    key->setReadOnly(true);
    QPalette pal = key->palette();
    pal.setColor(QPalette::Base, pal.color(QPalette::ToolTipBase));
    pal.setColor(QPalette::Text, pal.color(QPalette::ToolTipText));
    key->setPalette(pal);
    key->setFocusPolicy(Qt::ClickFocus);
    edit(MedlField::Softnr)->setFocusPolicy(Qt::ClickFocus);
    // Chains the tab order in field order, beginning with the pair 2 and 3, so Tab runs down one
    // column before it enters the next.
    for (int i = 3; i < MedlFieldCount; ++i)
        setTabOrder(edits_[static_cast<std::size_t>(i - 1)], edits_[static_cast<std::size_t>(i)]);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    SetDesignButtonSizes(buttons);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    cancel_ = buttons->button(QDialogButtonBox::Cancel);
    ok_->setObjectName(QStringLiteral("BitBtn1"));
    cancel_->setObjectName(QStringLiteral("BitBtn2"));
    ok_->setFont(labelFont);
    cancel_->setFont(labelFont);
    // OK goes to the checks first and not straight to accept(), so a refused entry keeps the
    // window open.
    connect(ok_, &QPushButton::clicked, this, [this] { Ok(); });
    connect(cancel_, &QPushButton::clicked, this, &TmedlDlgView::reject);

    status_ = new QStatusBar(this);
    status_->setObjectName(QStringLiteral("StatusBar1"));
    status_->setSizeGripEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(6);
    layout->addWidget(buttons);
    layout->addWidget(status_);
    AttachStatusBar(this, status_);

    ShowTexts();
    edit(MedlField::Softnr)->setFocus(Qt::OtherFocusReason);
    ScaleWindow(this);
}

// Edits that already show the right text are left alone, so their cursor and selection survive a
// refresh.
void TmedlDlgView::ShowTexts() {
    for (int i = 0; i < MedlFieldCount; ++i) {
        QLineEdit* e = edits_[static_cast<std::size_t>(i)];
        const std::string& t = dlg_.Text(static_cast<MedlField>(i));
        if (FieldText(e) != t) SetFieldText(e, t);
    }
}

// The controller may keep something other than what was typed. Its text is then shown instead, and
// the cursor is put back where it was, so that a correction in the middle of a word does not throw
// the typist to the end.
void TmedlDlgView::Edited(MedlField f) {
    QLineEdit* e = edit(f);
    dlg_.SetText(f, FieldText(e));
    if (FieldText(e) != dlg_.Text(f)) {
        const int at = e->cursorPosition();
        SetFieldText(e, dlg_.Text(f));
        e->setCursorPosition(at);
    }
}

// Installed just on the edits for which RebuildsKey holds. All the texts are refreshed, since the
// rebuilt key stands in another edit than the one being left. The event is passed on, because the
// edit still needs its own focus handling.
bool TmedlDlgView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        dlg_.RebuildMemberKey();
        ShowTexts();
    }
    return QDialog::eventFilter(watched, event);
}

QMenu* TmedlDlgView::MakePopupMenu(MedlField f) {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PopupMenu1"));
    QLineEdit* e = edit(f);
    for (const std::string& item : dlg_.PopupItems(f)) {
        // The caption is the value itself: no accelerator letters.
        QAction* a = menu->addAction(PopupCaption(item));
        // The item is captured by value because the action fires after this loop has ended. The
        // handler stores the item and not the action's text, in which ampersands are doubled.
        connect(a, &QAction::triggered, this, [this, e, f, item] {
            dlg_.SetText(f, item);
            SetFieldText(e, dlg_.Text(f));
        });
    }
    return menu;
}

void TmedlDlgView::Ok() {
    const bool accepted = dlg_.Ok();
    // Shown on success and failure alike, so the edits match whatever the controller's checks left
    // in the texts.
    ShowTexts();
    if (accepted) {
        accept();
        return;
    }
    ShowStatusAnsi(this, dlg_.StatusText());
    // A negative Focus() names no field, and the focus then stays where it is.
    if (dlg_.Focus() >= 0) edits_[static_cast<std::size_t>(dlg_.Focus())]->setFocus(Qt::OtherFocusReason);
}

// Cancel button, Esc and the title bar's close all end here, so the controller hears of each
// before the window closes.
void TmedlDlgView::reject() {
    dlg_.Cancel();
    QDialog::reject();
}
