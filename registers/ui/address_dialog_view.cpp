/*
 * Edits one address as free text in a memo. The constructor turns the model's address into memo
 * text, and the OK handler turns it back, so leaving the dialog by cancel keeps the model's
 * address unchanged. The model is held by reference and must outlive the window.
 */
#include "registers/ui/address_dialog_view.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QStatusBar>
#include <QVBoxLayout>

#include "base/config.h"
#include "base/ui/dialog_runner.h"
#include "base/ui/field_edit.h"
#include "base/ui/kit.h"
#include "base/ui/printer.h"
#include "base/ui/dialog_parts.h"
#include "base/ui/design_buttons.h"

AdressDialog::AdressDialog(QWidget* owner, AdressDialogModel& model) : QDialog(owner), model_(model) {
    setObjectName(QStringLiteral("TadressDlg"));
    setWindowTitle(ToQt(AdressDialogCaption));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* group = new QGroupBox(QStringLiteral("adress"), this);
    // The memo counts a line break as one character, so five full lines fit.
    memo_ = new FieldMemo(group, AdressMemoMax, InputKind::RecordField, "\n");
    memo_->setObjectName(QStringLiteral("adressMemo"));
    memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo_->setTabChangesFocus(true);
    // The font is set before the metrics below are taken, since they size the memo; without a
    // label setting the memo keeps its default font.
    if (LabelConfig) memo_->setFont(FontRecToFont(LabelConfig->printer.mediumFont()));
    memo_->SetMemoText(AdressMemoText(model.adress));
    // Room for five lines of 22 characters.
    const QFontMetrics fm(memo_->font());
    // M is a wide letter, so three quarters of 23 of them is used: at 12 pixels each, 276 * 3 / 4
    // + 24 gives 231.
    memo_->setMinimumSize(fm.horizontalAdvance(QString(23, QLatin1Char('M'))) * 3 / 4 + 24, fm.lineSpacing() * 6 + 12);
    auto* inGroup = new QVBoxLayout(group);
    inGroup->addWidget(memo_);

    auto* buttons = OkCancelButtons(this, false);
    SetDesignButtonSizes(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // Stored before accept(), so the caller finds the new address in the model on return.
        model_.adress = AdressFromMemo(memo_->MemoText());
        accept();
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group, 1);
    layout->addWidget(buttons);
    layout->addWidget(DialogStatusBar(this));
    ScaleWindow(this);
}

bool ShowAdressDialog(QWidget* owner, AdressDialogModel& model) { return RunModelDialog<AdressDialog>(owner, model); }
