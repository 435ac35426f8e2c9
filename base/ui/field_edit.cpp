#include "base/ui/field_edit.h"

#include <QLineEdit>

#include "base/beep.h"
#include "base/codepage.h"
#include "base/ui/kit.h"

FieldValidator::FieldValidator(InputKind kind, QObject* parent) : QValidator(parent), kind_(kind) {}

QValidator::State FieldValidator::validate(QString& input, int& pos) const {
    const QList<uint> ucs4 = input.toUcs4();
    const InputCheck check = CheckInput(std::u32string(ucs4.begin(), ucs4.end()), kind_);
    if (!check.ok()) {
        lastRefusal_ = RefusalText(check);
        return Invalid;
    }
    lastRefusal_.clear();
    // Every character left has a Windows-1252 form, so one QChar each: the
    // cursor position stays right.
    QString fixed;
    fixed.reserve(input.size());
    for (char32_t c : check.text) fixed.append(QChar(static_cast<char16_t>(c)));
    if (fixed != input) {
        input = fixed;
        if (pos > input.size()) pos = static_cast<int>(input.size());
    }
    return Acceptable;
}

QString RefusalText(const InputCheck& check) {
    const QString ch = QString::fromUcs4(&check.refused, 1);
    switch (check.refusal) {
    case InputRefusal::DosLetterCode:
        return ToQt(Ansi("tecknet \"")) + ch + ToQt(Ansi("\" kan ej lagras i registret"));
    case InputRefusal::NoAnsiForm:
        return ToQt(Ansi("tecknet \"")) + ch + ToQt(Ansi("\" finns ej i teckentabellen"));
    case InputRefusal::None:
        break;
    }
    return {};
}

void BindFieldEdit(QLineEdit* edit, int capacity, InputKind kind) {
    if (!edit) return;
    auto* validator = new FieldValidator(kind, edit);
    edit->setValidator(validator);
    if (capacity > 0) edit->setMaxLength(capacity);
    QObject::connect(edit, &QLineEdit::inputRejected, edit, [edit, validator] {
        // The length limit also rejects input; only a refused character speaks.
        const QString why = validator->lastRefusal();
        validator->clearRefusal();
        if (why.isEmpty() || validator->loading) return;
        ErrorBeep();
        ShowStatus(edit, why);
    });
}

void SetFieldText(QLineEdit* edit, std::string_view ansi) {
    if (!edit) return;
    // A stored text the guard would refuse is shown as it is; the user is
    // told when he edits it.
    auto* validator = qobject_cast<FieldValidator*>(const_cast<QValidator*>(edit->validator()));
    if (validator) validator->loading = true;
    edit->setText(ToQt(ansi));
    if (validator) validator->loading = false;
}

std::string FieldText(const QLineEdit* edit) { return edit ? FromQtLossy(edit->text()) : std::string(); }
