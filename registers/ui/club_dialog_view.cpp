/*
 * Lets the user edit the club's settings held by a ClubDialogController. The constructor builds
 * the controls and fills them from the controller. Amounts, the giro choice and addresses reach
 * the controller as soon as they change, while the name, fee codes, giro numbers, licence mark and
 * badge table are read from the controls when OK is pressed. OK then closes the window only if the
 * controller accepts the data. A new control must therefore either report its changes itself or be
 * collected in Ok.
 */
#include "registers/ui/club_dialog_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "base/codepage.h"
#include "base/ui/dialog_runner.h"
#include "base/ui/field_edit.h"
#include "base/ui/kit.h"
#include "registers/ui/address_dialog_view.h"
#include "base/ui/dialog_parts.h"
#include "base/ui/design_buttons.h"

namespace {
// The object name is how a control can be found from outside, since the window gives no access to
// its members. The parent owns the returned edit.
QLineEdit* NamedEdit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

// A width of `chars` average characters in the widget's font, with the frame.
int CharWidth(const QWidget* w, int chars) {
    return w->fontMetrics().horizontalAdvance(QString(chars, QLatin1Char('0'))) + 14;
}

// Indexed by the value of AmountEdit: the constructor casts 0 to 4 for the fee category rows and
// counts on from Elite for the other five. The order here has to follow the enum, or an amount
// would sit under another edit's name.
const char* const AmountNames[AmountEditCount] = {
    "edCatAvg1", "edCatAvg2", "edCatAvg3", "edCatAvg4", "edCatAvg5",
    "edElitavg", "edUngdavg", "edOtheravg", "edStartlisteavg", "edResultatavg",
};
} // namespace

// The controller is kept by reference and written to by the signal handlers, so it must outlive
// the window. Each control gets its value from it here once; later changes made in the controller
// show up only where a handler refreshes the control.
ClubDialog::ClubDialog(QWidget* owner, ClubDialogController& controller) : QDialog(owner), c_(controller) {
    setObjectName(QStringLiteral("TInfoDlgForm"));
    setWindowTitle(QString::fromUtf8(ClubDialogCaption));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    // --- name ---
    klubb_ = NamedEdit(this, "edklubb");
    BindFieldEdit(klubb_, 30);
    SetFieldText(klubb_, c_.klubb);
    SetHint(klubb_, Ansi("namn för inställningen"));
    auto* nameLabel = new QLabel(QString::fromUtf8("klubb/förening"), this);
    nameLabel->setBuddy(klubb_);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(klubb_, 1);

    QLineEdit* amounts[AmountEditCount];
    // Builds the edit for one amount under any group box. The enum value picks the name and the
    // controller's text alike, so both callers below only have to pass the right value.
    auto amountEdit = [&](QWidget* parent, AmountEdit which) {
        const int i = static_cast<int>(which);
        QLineEdit* e = NamedEdit(parent, AmountNames[i]);
        e->setMaxLength(10);
        e->setAlignment(Qt::AlignRight);
        SetFieldText(e, c_.amount[static_cast<std::size_t>(i)]);
        e->setFixedWidth(CharWidth(e, 10));
        // textEdited is sent for the user's typing but not for text set by code, so putting a
        // repaired amount back in AmountEdited does not call it again.
        connect(e, &QLineEdit::textEdited, this, [this, which, e] { AmountEdited(which, e); });
        amounts[i] = e;
        return e;
    };

    // --- member fees ---
    auto* fees = new QGroupBox(QStringLiteral("medlemsavgifter"), this);
    auto* feeGrid = new QGridLayout(fees);
    feeGrid->addWidget(new QLabel(QStringLiteral("kod"), fees), 0, 0);
    feeGrid->addWidget(new QLabel(QStringLiteral("avgift"), fees), 0, 1);
    for (int k = 0; k < MaxFeeCategories; ++k) {
        // The temporary byte array lives until the end of this statement, long enough for
        // NamedEdit to copy the name into a QString. Keeping the pointer in a variable for later
        // use would leave it dangling.
        QLineEdit* code = NamedEdit(fees, QStringLiteral("edCat%1").arg(k + 1).toLatin1().constData());
        BindFieldEdit(code, 2);
        SetFieldText(code, c_.categoryName[static_cast<std::size_t>(k)]);
        code->setFixedWidth(CharWidth(code, 3));
        categoryName_[k] = code;
        feeGrid->addWidget(code, k + 1, 0);
        // Row 0 holds the headings, so category k stands in row k + 1: k = 4 is named "edCat5" and
        // stands in row 5 beside "edCatAvg5".
        feeGrid->addWidget(amountEdit(fees, static_cast<AmountEdit>(k)), k + 1, 1);
    }
    SetHint(categoryName_[0], Ansi("Avigftskoder i medlemsregistret"));
    // The first row below the categories takes any spare height, so the fee rows stay together at
    // the top.
    feeGrid->setRowStretch(MaxFeeCategories + 1, 1);

    // --- default entry fees ---
    auto* entry = new QGroupBox(QString::fromUtf8("anmälningsavgifter"), this);
    auto* entryGrid = new QGridLayout(entry);
    const char* entryLabels[5] = {"default elit-avgift", "default ungdom", "default övriga", "def. startlisteavgift",
                                  "def. resultatlisteavgift"};
    for (int k = 0; k < 5; ++k) {
        // The labels follow the enum from Elite on: k = 0 is Elite itself, k = 1 the value after
        // it. Reordering either side alone would put amounts beside the wrong label.
        QLineEdit* e = amountEdit(entry, static_cast<AmountEdit>(static_cast<int>(AmountEdit::Elite) + k));
        auto* label = new QLabel(QString::fromUtf8(entryLabels[k]), entry);
        label->setBuddy(e);
        entryGrid->addWidget(label, k, 0);
        entryGrid->addWidget(e, k, 1);
    }

    // --- the club's giro ---
    auto* giro = new QGroupBox(QString::fromUtf8("föreingens giro"), this);
    auto* giroGrid = new QGridLayout(giro);
    postgiro_ = NamedEdit(giro, "edPostgiro");
    bankgiro_ = NamedEdit(giro, "edBankgiro");
    BindFieldEdit(postgiro_, 14);
    BindFieldEdit(bankgiro_, 14);
    SetFieldText(postgiro_, c_.postgiro);
    SetFieldText(bankgiro_, c_.bankgiro);
    postgiro_->setMinimumWidth(CharWidth(postgiro_, 14));
    bankgiro_->setMinimumWidth(CharWidth(bankgiro_, 14));
    // Same parent: the two exclude each other, and neither may be checked.
    usePostgiro_ = new QRadioButton(QString::fromUtf8("använd"), giro);
    usePostgiro_->setObjectName(QStringLiteral("rbUsePG"));
    useBankgiro_ = new QRadioButton(QString::fromUtf8("använd"), giro);
    useBankgiro_->setObjectName(QStringLiteral("rbUseBG"));
    // Checked before the signals are connected, so showing the stored choice does not report it to
    // the controller as a change.
    usePostgiro_->setChecked(c_.usePostgiro);
    useBankgiro_->setChecked(c_.useBankgiro);
    // Choosing one button unchecks the other, which sends its own toggled(false). Both handlers
    // then run, and the controller hears of both flags.
    connect(usePostgiro_, &QRadioButton::toggled, this, [this](bool on) { c_.UsePostgiro(on); });
    connect(useBankgiro_, &QRadioButton::toggled, this, [this](bool on) { c_.UseBankgiro(on); });
    giroGrid->addWidget(new QLabel(QStringLiteral("postgironummer"), giro), 0, 0);
    giroGrid->addWidget(postgiro_, 0, 1);
    giroGrid->addWidget(usePostgiro_, 0, 2);
    giroGrid->addWidget(new QLabel(QStringLiteral("bankgironummer"), giro), 1, 0);
    giroGrid->addWidget(bankgiro_, 1, 1);
    giroGrid->addWidget(useBankgiro_, 1, 2);
    auto* giroButton = new QPushButton(QStringLiteral("girotext..."), giro);
    giroButton->setObjectName(QStringLiteral("GiroButton"));
    SetHint(giroButton, Ansi("inmatning av giroinformation"));
    // Asked once while the window is built; the button keeps this state as long as the window is
    // open.
    giroButton->setEnabled(ClubDialogController::GiroTextEditable());
    connect(giroButton, &QPushButton::clicked, this, &ClubDialog::EditGiroText);
    giroGrid->addWidget(giroButton, 2, 1, 1, 2, Qt::AlignLeft);
    giroGrid->setColumnStretch(1, 1);

    licens_ = new QCheckBox(QStringLiteral("licensierade medlemmar"), this);
    licens_->setObjectName(QStringLiteral("cbMedllicens"));
    licens_->setChecked(c_.licens);
    SetHint(licens_, Ansi("används för skidklubbar mm där medllemmarna har tävlingslicens"));

    // --- badge table ---
    auto* badges = new QGroupBox(QString::fromUtf8("default märkestabell vid orientering"), this);
    badgeTable_ = new QComboBox(badges);
    badgeTable_->setObjectName(QStringLiteral("comboMtabell"));
    // Items are added in table order, so the combo index is also the index into BadgeTables. That
    // is what badgeLine holds, both here and when Ok reads it back; the code travels along as item
    // data.
    for (const BadgeTable& t : BadgeTables) badgeTable_->addItem(QString::fromUtf8(t.text), t.code);
    badgeTable_->setCurrentIndex(c_.badgeLine);
    auto* badgeBox = new QVBoxLayout(badges);
    badgeBox->addWidget(badgeTable_);

    // --- addresses ---
    auto* addresses = new QGroupBox(QStringLiteral("klubbaderesser"), this);
    auto* addressGrid = new QGridLayout(addresses);
    // One row per ClubAddress, in the order of its values because k is cast to it: the button's
    // name, its caption, and the name of the line beside it.
    const char* addressNames[4][3] = {{"klubbadressBtn", "klubbadress", "edKlubbadress"},
                                      {"startlisteBtn", "startlistemott.", "edStartlistemott"},
                                      {"resultatBtn", "resultatlistemott.", "edresultatlistemott"},
                                      {"kassorBtn", "klubbkassör", "edklubbkassor"}};
    for (int k = 0; k < 4; ++k) {
        auto* button = new QPushButton(QString::fromUtf8(addressNames[k][1]), addresses);
        button->setObjectName(QString::fromLatin1(addressNames[k][0]));
        QLineEdit* line = NamedEdit(addresses, addressNames[k][2]);
        line->setReadOnly(true);
        // The line only displays what the controller returns. It cannot be typed in and is skipped
        // by the keyboard, so an address is changed through its button alone.
        line->setFocusPolicy(Qt::NoFocus);
        QPalette p = line->palette();
        // Tool tip colours set the line apart from the edits that can be typed in.
        p.setColor(QPalette::Base, p.color(QPalette::ToolTipBase));
        p.setColor(QPalette::Text, p.color(QPalette::ToolTipText));
        line->setPalette(p);
        line->setMinimumWidth(CharWidth(line, 23));
        SetFieldText(line, c_.AddressLine(static_cast<ClubAddress>(k)));
        addressLine_[k] = line;
        // k is captured by value, because the click comes long after the loop variable is gone.
        connect(button, &QPushButton::clicked, this, [this, k] { EditAddress(static_cast<ClubAddress>(k)); });
        addressGrid->addWidget(button, k, 0);
        addressGrid->addWidget(line, k, 1);
    }
    addressGrid->setColumnStretch(1, 1);

    // --- arrangement ---
    auto* left = new QVBoxLayout;
    left->addWidget(fees);
    left->addWidget(entry);
    left->addStretch(1);
    auto* right = new QVBoxLayout;
    right->addWidget(giro);
    right->addWidget(licens_);
    right->addWidget(badges);
    right->addWidget(addresses);
    right->addStretch(1);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right, 1);

    auto* buttons = OkCancelButtons(this, false);
    SetDesignButtonSizes(buttons);
    // Looked up by object name, so OkCancelButtons has to name its button "ok"; Ok() attaches its
    // error message to it.
    ok_ = buttons->findChild<QPushButton*>(QStringLiteral("ok"));
    connect(buttons, &QDialogButtonBox::accepted, this, &ClubDialog::Ok);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(nameRow);
    layout->addLayout(columns, 1);
    layout->addWidget(buttons);
    layout->addWidget(DialogStatusBar(this));
    klubb_->setFocus();
    ScaleWindow(this);
}

// Runs on each keystroke in an amount. The controller takes the text and says whether it had to
// repair it; only then is the edit rewritten and the user told.
void ClubDialog::AmountEdited(AmountEdit which, QLineEdit* edit) {
    const ClubDialogController::AmountCheck check = c_.AmountChanged(which, FieldText(edit));
    if (!check.repaired) return;
    // Setting the text moves the cursor to its end, so the position is saved and put back. If the
    // repaired text is shorter than that position, the cursor stays at the end.
    const int cursor = edit->cursorPosition();
    SetFieldText(edit, check.text);
    edit->setCursorPosition(cursor);
    FailCheck(edit, Ansi("fel vid inmatning, endast numerer och punkt tillåtna"));
}

void ClubDialog::EditAddress(ClubAddress which) {
    // The controller decides how the address is edited and calls back with a model to show. It
    // sees windows only as handles, so the conversion to a widget is done in this callback.
    const bool ok = c_.EditAddress(Handle(this), which, [](WindowHandle owner, AdressDialogModel& m) {
        return ShowAdressDialog(WidgetOf(owner), m);
    });
    // A cancelled edit leaves the displayed line alone; after OK only the line of the edited
    // address is fetched again.
    if (ok) SetFieldText(addressLine_[static_cast<int>(which)], c_.AddressLine(which));
}

void ClubDialog::EditGiroText() {
    // These edits do not report their changes, so they are copied first; otherwise the controller
    // would start the giro text with the values from before the user's typing.
    c_.klubb = FieldText(klubb_);
    c_.postgiro = FieldText(postgiro_);
    c_.bankgiro = FieldText(bankgiro_);
    c_.EditGiroText(Handle(this));
}

// Collects the controls that do not report their changes, then lets the controller judge the
// whole. The amounts, the giro choice and the addresses are not read here because the controller
// already has them.
void ClubDialog::Ok() {
    c_.klubb = FieldText(klubb_);
    for (int k = 0; k < MaxFeeCategories; ++k) c_.categoryName[static_cast<std::size_t>(k)] = FieldText(categoryName_[k]);
    c_.postgiro = FieldText(postgiro_);
    c_.bankgiro = FieldText(bankgiro_);
    c_.licens = licens_->isChecked();
    c_.badgeLine = badgeTable_->currentIndex();
    std::string message;
    // On refusal the window stays open with the user's input intact, and the message appears at
    // the OK button. The next press collects everything again.
    if (c_.Ok(message))
        accept();
    else
        FailCheck(ok_, message);
}

bool ShowClubDialog(QWidget* owner, ClubDialogController& controller) { return RunModelDialog<ClubDialog>(owner, controller); }

// The inner call has a third argument, so it picks the controller's overload rather than calling
// this function again. That overload supplies the ClubDialogController, and the callback shows
// this window on it.
bool ShowInfoDialog(QWidget* owner, bool add) {
    return ShowInfoDialog(Handle(owner), add,
                          [](WindowHandle o, ClubDialogController& c) { return ShowClubDialog(WidgetOf(o), c); });
}
