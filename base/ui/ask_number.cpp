/*
 * Asks for one whole number in a modal dialog. RunAskNumber builds the dialog, runs it and reads
 * the edit only when it was accepted; each other ending gives back the caller's default. Parsing
 * stands apart in NumberOfText, so it works without a dialog.
 */
#include "base/ui/ask_number.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <charconv>

#include "base/codepage.h"
#include "base/ui/dialog_runner.h"
#include "base/ui/kit.h"

AskNumberDialog::AskNumberDialog(QWidget* owner, int defaultNumber, std::string_view prompt) : QDialog(owner) {
    setObjectName(QStringLiteral("dlg_getlong"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // A given prompt is cut to 80 bytes.
    auto* label = new QLabel(ToQt(prompt.empty() ? std::string_view("Ange ett tal:") : prompt.substr(0, 80)), this);
    label->setObjectName(QStringLiteral("prompt"));
    edit_ = new QLineEdit(QStringLiteral("10001"), this);
    edit_->setObjectName(QStringLiteral("number"));
    // Five characters to type; a wider default is still shown whole, so OK
    // without typing gives it back unchanged.
    const QString shown = QString::number(defaultNumber);
    // The limit must be set before the text, since QLineEdit cuts what it is given to its maximum
    // length: -123456 has 7 characters, so the limit becomes 7.
    edit_->setMaxLength(std::max<int>(5, static_cast<int>(shown.size())));
    edit_->setText(shown);
    edit_->selectAll();
    label->setBuddy(edit_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("ok"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(edit_, 1);
    layout->addWidget(buttons);
    ScaleWindow(this);
}

// 0 stands both for a typed zero and for text that is no number, so callers can't tell them apart.
// " 42 " gives 42; "", "12a" and a value outside int give 0.
int NumberOfText(const QString& text) {
    const std::string s = text.trimmed().toStdString();
    int v = 0;
    const char* first = s.data();
    const char* last = s.data() + s.size();
    // from_chars takes a minus but no plus, so the plus is skipped here; without the inner test
    // "+-5" would then read as -5.
    if (first != last && *first == '+') {
        ++first;
        if (first != last && *first == '-') return 0;
    }
    const auto r = std::from_chars(first, last, v);
    if (r.ec != std::errc() || r.ptr != last) return 0;
    return v;
}

int AskNumberDialog::number() const { return NumberOfText(edit_->text()); }

int RunAskNumber(QWidget* owner, int defaultNumber, std::string_view prompt) {
    AskNumberDialog dialog(owner, defaultNumber, prompt);
    if (RunDialog(dialog) == QDialog::Accepted) return dialog.number();
    return defaultNumber;
}
