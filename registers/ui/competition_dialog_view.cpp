/*
 * Shows and edits one competition on top of a TtvlDlg, which holds the texts and makes the
 * decisions. Input goes to the controller through Edited and the small signal handlers, and what
 * it made of the input comes back through ShowTexts, ShowButtons and ShowStatusOfController. The
 * fee edits are also watched for focus changes, so a refused fee pulls the focus back. An action
 * that can change the controller's texts must be followed by ShowTexts, or the window keeps
 * showing the old ones.
 */
#include "registers/ui/competition_dialog_view.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "base/codepage.h"
#include "base/ui/dialog_parts.h"
#include "base/ui/field_edit.h"
#include "base/ui/kit.h"
#include "registers/club_dialog.h"
#include "registers/ui/address_dialog_view.h"
#include "registers/ui/popup_menu.h"
#include "registers/ui/web_page_qt.h"
#include "base/ui/design_buttons.h"

namespace {

// The width of `chars` average characters in the edit's font, with its frame.
int CharsWide(const QWidget* w, int chars) {
    return w->fontMetrics().horizontalAdvance(QString(chars, QLatin1Char('n'))) + 12;
}

// How wide each edit is shown, in characters.
int ShownChars(TvlField f) {
    // Other fields follow their maximum length, capped at 30, plus one: a maximum of 6 is shown 7
    // wide, a maximum of 80 is shown 31 wide. This sets only the width; the number of characters
    // allowed comes from the field's spec.
    switch (f) {
        case TvlField::TvlDatum:
        case TvlField::ADatum:
        case TvlField::LDatum:
        case TvlField::EDatum: return 13;
        case TvlField::Arrurl: return 48;
        case TvlField::Adress: return 23;
        default: return std::min(SpecOf(f).maxLength, 30) + 1;
    }
}

QPushButton* Button(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Enter stays with OK wherever the focus is.
    b->setAutoDefault(false);
    SetDesignButtonSize(b);
    return b;
}

QLabel* Label(QWidget* parent, TvlField f, QLineEdit* buddy) {
    auto* l = new QLabel(QString::fromUtf8(SpecOf(f).label), parent);
    l->setBuddy(buddy);
    return l;
}

// Indexed by the value of TvlDate, in the same order as the rows built in the constructor.
constexpr const char* DateButtonNames[4] = {"ptdatum", "padatum", "pldatum", "pedatum"};

} // namespace

// The controller is held by reference and must outlive the window. The steps depend on each other:
// edits first, then the layouts that take them, then the tab order, and last the values from the
// controller.
TtvlDlgView::TtvlDlgView(TtvlDlg& dialog, QWidget* owner) : QDialog(owner), dlg_(dialog) {
    setObjectName(QStringLiteral("tvlDlg"));
    setWindowTitle(QString::fromUtf8(CompetitionDialogCaption));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    SetHint(this, Ansi(CompetitionDialogHint));

    // All edits are made before any group, with the dialog as parent; adding one to a group's
    // layout later moves it into that group. edits_ is indexed by the value of TvlField, which
    // edit(), ShowTexts and the searches by pointer rely on.
    for (int i = 0; i < TvlFieldCount; ++i) {
        const auto f = static_cast<TvlField>(i);
        const TvlFieldSpec& spec = SpecOf(f);
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(spec.name));
        BindFieldEdit(e, spec.maxLength);
        if (*spec.hint) SetHint(e, Ansi(spec.hint));
        e->setMinimumWidth(CharsWide(e, ShownChars(f)));
        // Read-only fields take no focus and wear tool tip colours, so they do not look like
        // something to type in. Their text comes from the controller.
        if (spec.readOnly) {
            e->setReadOnly(true);
            e->setFocusPolicy(Qt::NoFocus);
            QPalette pal = e->palette();
            pal.setColor(QPalette::Base, pal.color(QPalette::ToolTipBase));
            pal.setColor(QPalette::Text, pal.color(QPalette::ToolTipText));
            e->setPalette(pal);
        }
        // Sent for typing only, not for text set by code, so ShowTexts can fill the edits without
        // calling Edited.
        connect(e, &QLineEdit::textEdited, this, [this, f] { Edited(f); });
        // Only fee edits are checked on leaving them, so only they are routed through eventFilter.
        if (TtvlDlg::IsFeeEdit(f)) e->installEventFilter(this);
        if (spec.menu) AttachPopupMenu(e, [this, f] { return MakePopupMenu(f); });
        edits_[static_cast<std::size_t>(i)] = e;
    }
    // Numbers are aligned right. edit() works from here on, because the loop above has filled
    // every place in edits_.
    for (TvlField f : {TvlField::Elit, TvlField::Ungd, TvlField::Other, TvlField::Efaktor, TvlField::Startl,
                       TvlField::Resultat, TvlField::Xavg1, TvlField::Xavg2, TvlField::Xavg3})
        edit(f)->setAlignment(Qt::AlignRight);

    // --- name and organiser ---
    auto* names = new QGridLayout;
    names->addWidget(Label(this, TvlField::Tvl, edit(TvlField::Tvl)), 0, 0);
    names->addWidget(edit(TvlField::Tvl), 1, 0);
    names->addWidget(Label(this, TvlField::Arr, edit(TvlField::Arr)), 0, 1);
    names->addWidget(edit(TvlField::Arr), 1, 1);
    names->setVerticalSpacing(2);

    // --- dates: weekday, date, date button ---
    auto* dates = new QGroupBox(QStringLiteral("datum"), this);
    auto* dateGrid = new QGridLayout(dates);
    dateGrid->setVerticalSpacing(2);
    for (int k = 0; k < 4; ++k) {
        const auto d = static_cast<TvlDate>(k);
        QLineEdit* day = edit(DayFieldOf(d));
        QLineEdit* date = edit(DateFieldOf(d));
        auto* b = new QToolButton(dates);
        b->setObjectName(QString::fromLatin1(DateButtonNames[k]));
        b->setText(QStringLiteral("..."));
        SetHint(b, Ansi("tryck för att välja datum"));
        connect(b, &QToolButton::clicked, this, [this, d] { PickDate(d); });
        dateButtons_[static_cast<std::size_t>(k)] = b;
        // Each date takes two grid rows, labels above edits: k = 3 has its labels in row 6 and its
        // edits and button in row 7.
        const int row = k * 2;
        dateGrid->addWidget(Label(dates, DayFieldOf(d), day), row, 0);
        dateGrid->addWidget(Label(dates, DateFieldOf(d), date), row, 1);
        dateGrid->addWidget(day, row + 1, 0);
        dateGrid->addWidget(date, row + 1, 1);
        dateGrid->addWidget(b, row + 1, 2);
        if (k < 3) dateGrid->setRowMinimumHeight(row + 2, 0);
    }
    dateGrid->setColumnStretch(1, 1);

    // --- fees ---
    auto* fees = new QGroupBox(QStringLiteral("avgifter"), this);
    auto* feeGrid = new QGridLayout(fees);
    feeGrid->setVerticalSpacing(2);
    const TvlField feeOrder[3][3] = {{TvlField::Elit, TvlField::Ungd, TvlField::Other},
                                     {TvlField::Efaktor, TvlField::Startl, TvlField::Resultat},
                                     {TvlField::Xavg1, TvlField::Xavg2, TvlField::Xavg3}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            QLineEdit* e = edit(feeOrder[r][c]);
            feeGrid->addWidget(Label(fees, feeOrder[r][c], e), r * 2, c);
            feeGrid->addWidget(e, r * 2 + 1, c);
        }
    licens_ = new QCheckBox(QStringLiteral("licensdeltagande"), fees);
    licens_->setObjectName(QStringLiteral("cbLicens"));
    SetHint(licens_, Ansi("kryssa i om tävlingen kräver licensnummer vid anmälan"));
    vakthund_ = new QCheckBox(QStringLiteral("vakthund"), fees);
    vakthund_->setObjectName(QStringLiteral("cbVakthund"));
    // Three fee lines of two rows each fill rows 0 to 5, so the check boxes start in row 6.
    // Another line in feeOrder would need them moved down.
    feeGrid->addWidget(licens_, 6, 0, 1, 2);
    feeGrid->addWidget(vakthund_, 6, 2);
    connect(licens_, &QCheckBox::toggled, this, [this](bool on) { dlg_.licens = on; });
    connect(vakthund_, &QCheckBox::toggled, this, [this](bool on) { dlg_.vakthund = on; });

    // --- the organiser's giro and address ---
    auto* giro = new QGroupBox(QString::fromUtf8("arrangörens giro och adress"), this);
    giro->setObjectName(QStringLiteral("rgGiro"));
    auto* giroGrid = new QGridLayout(giro);
    postgiro_ = new QRadioButton(QStringLiteral("postgiro"), giro);
    postgiro_->setObjectName(QStringLiteral("rbPostgiro"));
    bankgiro_ = new QRadioButton(QStringLiteral("bankgiro"), giro);
    bankgiro_->setObjectName(QStringLiteral("rbBankgiro"));
    // One connection covers both choices: the buttons share a parent and exclude each other, so
    // checking postgiro_ switches this one off and sends false.
    connect(bankgiro_, &QRadioButton::toggled, this, [this](bool on) { dlg_.useBankgiro = on; });
    adress_ = Button(giro, "btnAdress", QStringLiteral("adress"));
    SetHint(adress_, Ansi("adress"));
    // The address field shows a text of the controller, so the texts are fetched again after the
    // address window closes, whatever its outcome.
    connect(adress_, &QPushButton::clicked, this, [this] {
        dlg_.EditAddress(Handle(this), [](WindowHandle o, AdressDialogModel& m) { return ShowAdressDialog(WidgetOf(o), m); });
        ShowTexts();
    });
    giroGrid->addWidget(postgiro_, 0, 0);
    giroGrid->addWidget(edit(TvlField::Postgiro), 0, 1);
    giroGrid->addWidget(bankgiro_, 1, 0);
    giroGrid->addWidget(edit(TvlField::Bankgiro), 1, 1);
    giroGrid->addWidget(adress_, 2, 0);
    giroGrid->addWidget(edit(TvlField::Adress), 2, 1);
    giroGrid->setColumnStretch(1, 1);

    // --- badge table ---
    auto* badges = new QGroupBox(QString::fromUtf8("märkestabell"), this);
    badgeTable_ = new QComboBox(badges);
    badgeTable_->setObjectName(QStringLiteral("comtabell"));
    for (const BadgeTable& t : BadgeTables) badgeTable_->addItem(QString::fromUtf8(t.text), t.code);
    // Connected after the items are in. Adding the first item to an empty combo box selects it,
    // and that signal would overwrite the controller's badgeLine with 0 before it had been shown.
    connect(badgeTable_, &QComboBox::currentIndexChanged, this, [this](int i) { dlg_.badgeLine = i; });
    auto* badgeBox = new QVBoxLayout(badges);
    badgeBox->addWidget(badgeTable_);

    // --- entries ---
    auto* entries = new QGroupBox(QString::fromUtf8("anmälningar"), this);
    anmal_ = Button(entries, "btnIanm1", QString::fromUtf8("anmäl"));
    laganmal_ = Button(entries, "btnLanm", QString::fromUtf8("laganmäl"));
    connect(anmal_, &QPushButton::clicked, this, [this] { Entries(false); });
    connect(laganmal_, &QPushButton::clicked, this, [this] { Entries(true); });
    // Shown or hidden by ShowButtons, depending on whether the controller reports entries.
    picture_ = new QLabel(entries);
    picture_->setObjectName(QStringLiteral("imgAnmExists"));
    const int icon = style()->pixelMetric(QStyle::PM_SmallIconSize);
    picture_->setPixmap(style()->standardIcon(QStyle::SP_DialogApplyButton).pixmap(icon, icon));
    picture_->setToolTip(QString::fromUtf8("tävlingen har anmälningar"));
    auto* entryRow = new QHBoxLayout(entries);
    entryRow->addWidget(anmal_);
    entryRow->addWidget(laganmal_);
    entryRow->addWidget(picture_);
    entryRow->addStretch(1);

    // --- the organiser's web page ---
    www_ = Button(this, "BitBtn3", QStringLiteral("www"));
    // The controller is handed the function that opens the page, so the Qt part of it stays on
    // this side.
    connect(www_, &QPushButton::clicked, this, [this] { dlg_.OpenOrganiserPage(&OpenWebAddressQt); });
    auto* webRow = new QHBoxLayout;
    webRow->addWidget(Label(this, TvlField::Arrurl, edit(TvlField::Arrurl)));
    webRow->addWidget(edit(TvlField::Arrurl), 1);
    webRow->addWidget(www_);

    // --- arrangement ---
    auto* left = new QVBoxLayout;
    left->addWidget(dates);
    left->addWidget(fees);
    left->addStretch(1);
    auto* right = new QVBoxLayout;
    right->addWidget(giro);
    right->addWidget(badges);
    right->addWidget(entries);
    right->addStretch(1);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right, 1);

    auto* buttons = OkCancelButtons(this, false);
    SetDesignButtonSizes(buttons);
    // Found by object name, so OkCancelButtons has to use "ok" and "cancel"; both are needed for
    // the tab order below.
    ok_ = buttons->findChild<QPushButton*>(QStringLiteral("ok"));
    cancel_ = buttons->findChild<QPushButton*>(QStringLiteral("cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &TtvlDlgView::Ok);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(names);
    layout->addLayout(columns, 1);
    layout->addLayout(webRow);
    layout->addWidget(buttons);
    status_ = DialogStatusBar(this);
    layout->addWidget(status_);

    // The tab order runs down the dates, through the fees, then to the right.
    QWidget* order[] = {edit(TvlField::Tvl), edit(TvlField::Arr), edit(TvlField::TvlDatum),
                        dateButton(TvlDate::Competition), edit(TvlField::ADatum), dateButton(TvlDate::Entry),
                        edit(TvlField::LDatum), dateButton(TvlDate::Local), edit(TvlField::EDatum),
                        dateButton(TvlDate::Late), edit(TvlField::Elit), edit(TvlField::Ungd),
                        edit(TvlField::Other), edit(TvlField::Efaktor), edit(TvlField::Startl),
                        edit(TvlField::Resultat), edit(TvlField::Xavg1), edit(TvlField::Xavg2),
                        edit(TvlField::Xavg3), licens_, vakthund_, postgiro_, edit(TvlField::Postgiro), bankgiro_,
                        edit(TvlField::Bankgiro), adress_, badgeTable_, anmal_, laganmal_,
                        edit(TvlField::Arrurl), www_, ok_, cancel_};
    // Linking each widget to the one before it makes a single chain. This has to come after the
    // layouts are filled, since moving a widget to a new parent changes its place in the focus
    // chain.
    for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

    // The handlers are already connected, but they only write back the value just read: a box
    // starts unchecked, so false sends nothing and true stores true again.
    licens_->setChecked(dlg_.licens);
    vakthund_->setChecked(dlg_.vakthund);
    (dlg_.useBankgiro ? bankgiro_ : postgiro_)->setChecked(true);
    // The edits have been empty until now; this gives them their first texts and the combo box its
    // line.
    ShowTexts();
    ShowButtons();
    edit(TvlField::Tvl)->setFocus(Qt::OtherFocusReason);
    ScaleWindow(this);
}

// Brings the edits and the badge table into line with the controller. It is called after nearly
// every action, including while the user is typing a date, so it must not disturb what already
// matches.
void TtvlDlgView::ShowTexts() {
    for (int i = 0; i < TvlFieldCount; ++i) {
        QLineEdit* e = edits_[static_cast<std::size_t>(i)];
        const std::string& t = dlg_.Text(static_cast<TvlField>(i));
        // Setting even an equal text would move the cursor to the end and drop the selection, so
        // equal ones are left alone.
        if (FieldText(e) != t) SetFieldText(e, t);
    }
    if (badgeTable_->currentIndex() != dlg_.badgeLine) {
        // The index comes from the controller, so the handler that would store it there again is
        // kept quiet.
        const QSignalBlocker block(badgeTable_);
        badgeTable_->setCurrentIndex(dlg_.badgeLine);
    }
}

void TtvlDlgView::ShowButtons() {
    const TtvlDlg::EntryButtons& b = dlg_.Buttons();
    // A button needs both: the controller allows it for this competition, and that kind of entry
    // is available at all.
    anmal_->setEnabled(b.anmal && TtvlDlg::IndividualEntriesAvailable());
    laganmal_->setEnabled(b.laganmal && TtvlDlg::TeamEntriesAvailable());
    badgeTable_->setEnabled(b.badgeTable);
    picture_->setVisible(b.entriesPicture);
}

// Shows a status message once. The serial rather than the text is compared, so the same message
// given again under a new serial is shown again, while repeated calls without news do nothing.
void TtvlDlgView::ShowStatusOfController() {
    if (dlg_.StatusSerial() == shownSerial_) return;
    shownSerial_ = dlg_.StatusSerial();
    ShowStatusAnsi(this, dlg_.StatusText());
}

void TtvlDlgView::FocusOnFault() {
    // A negative value means that no field is to blame, and the focus stays where it is. Otherwise
    // it is the index of the field in edits_.
    if (dlg_.Focus() >= 0) edits_[static_cast<std::size_t>(dlg_.Focus())]->setFocus(Qt::OtherFocusReason);
}

// Passes typed text on to the controller. For a date edit, IsDateEdit also fills in which date it
// is, and DateTyped then works on the text stored just before. The texts are refreshed because
// other fields, such as the weekday, are the controller's to set.
void TtvlDlgView::Edited(TvlField f) {
    QLineEdit* e = edit(f);
    dlg_.SetText(f, FieldText(e));
    if (TvlDate d; TtvlDlg::IsDateEdit(f, d)) {
        dlg_.DateTyped(d);
        ShowTexts();
    }
}

// Checks a fee when the focus leaves it. refocusing_ names the edit the focus is on its way back
// to and is null otherwise. Say the fee in Elit is refused on the way to Ungd: refocusing_ becomes
// Elit, the arrival in Ungd is ignored, the timer sends the focus back, leaving Ungd is not
// checked, and the arrival in Elit clears refocusing_.
bool TtvlDlgView::eventFilter(QObject* watched, QEvent* event) {
    auto* e = qobject_cast<QLineEdit*>(watched);
    if (e && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        // The position in edits_ is the field's value. The search finds the edit because the
        // filter is installed only on edits stored there.
        const auto f = static_cast<TvlField>(std::find(edits_.begin(), edits_.end(), e) - edits_.begin());
        if (event->type() == QEvent::FocusIn) {
            // A stop on the way back does not count as entering a fee, so the controller is not
            // told.
            if (refocusing_ && refocusing_ != e) return QDialog::eventFilter(watched, event);
            refocusing_ = nullptr;
            dlg_.FeeEditEntered();
        } else if (!refocusing_) {
            // The controller checks its own copy of the text, so that copy is brought up to date
            // first. While refocusing_ is set this branch is skipped, or two refused fees could
            // send the focus back and forth without end.
            dlg_.SetText(f, FieldText(e));
            // A window being hidden also takes the focus from its edit; there is then nothing to
            // go back to.
            if (!dlg_.FeeEditLeft() && isVisible()) {
                ShowStatusOfController();
                // Back to the refused fee once the focus has settled.
                refocusing_ = edits_[static_cast<std::size_t>(dlg_.Focus())];
                // The timer fires after the current focus change is finished. The QPointer turns
                // null if the edit is deleted by then, and the timer's context object drops the
                // call if the dialog itself is gone.
                QPointer<QLineEdit> target = refocusing_;
                QTimer::singleShot(0, this, [this, target] {
                    if (!target) return;
                    // Already there: no focus event will end the detour.
                    if (target->hasFocus()) refocusing_ = nullptr;
                    target->setFocus(Qt::OtherFocusReason);
                });
            }
        }
    }
    // The event is passed on in every case, because the edit needs it to show its cursor and
    // selection.
    return QDialog::eventFilter(watched, event);
}

// Builds the menu anew from the controller's current items for the field. The dialog is its parent
// and deletes it at the latest when the window goes.
QMenu* TtvlDlgView::MakePopupMenu(TvlField f) {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PopupMenu1"));
    for (const TvlPopupItem& item : dlg_.PopupItems(f)) {
        QAction* a = menu->addAction(PopupCaption(item.caption));
        // The item is captured by value: it is used when the user chooses, after the loop and its
        // list have ended. The choice can change texts, so they are shown again.
        connect(a, &QAction::triggered, this, [this, f, item] {
            dlg_.ChoosePopupItem(f, item);
            ShowTexts();
        });
    }
    return menu;
}

void TtvlDlgView::PickDate(TvlDate d) {
    // The picked date goes into the controller rather than into the edit, and ShowTexts then
    // brings it to the screen.
    dlg_.PickDateOf(Handle(this), d);
    ShowTexts();
}

// Handles both entry buttons. Afterwards everything is refreshed, since the call may have changed
// texts, altered which buttons apply, or been refused with a message and a field to correct.
void TtvlDlgView::Entries(bool team) {
    if (team)
        dlg_.TeamEntries(Handle(this));
    else
        dlg_.IndividualEntries(Handle(this));
    ShowTexts();
    ShowButtons();
    ShowStatusOfController();
    FocusOnFault();
}

void TtvlDlgView::Ok() {
    // Enter from an edit reaches OK without leaving it: take its last text.
    if (auto* e = qobject_cast<QLineEdit*>(focusWidget())) {
        const auto it = std::find(edits_.begin(), edits_.end(), e);
        // Goes through Edited, so a date gets the same treatment as when it is typed. If the focus
        // is on something else, such as a button, there is nothing to take over.
        if (it != edits_.end()) Edited(static_cast<TvlField>(it - edits_.begin()));
    }
    const bool accepted = dlg_.Ok();
    // Done before the result is looked at, so a refused OK also shows the texts as the controller
    // now holds them.
    ShowTexts();
    if (accepted) {
        accept();
        return;
    }
    // On refusal the window stays open, with the reason in the status line and the focus on the
    // field at fault, if there is one.
    ShowStatusOfController();
    FocusOnFault();
}

// Escape and closing the window also end in reject(), so the controller learns of every such
// cancel here, before the base class closes the dialog.
void TtvlDlgView::reject() {
    dlg_.Cancel();
    QDialog::reject();
}
