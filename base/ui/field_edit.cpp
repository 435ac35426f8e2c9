/*
 * Holds typed and pasted text to what can be stored as Windows-1252. Single-line edits get a
 * validator that rewrites or refuses the whole text and remembers the reason, which a slot on
 * inputRejected then reports and clears. The multi-line edit has no validator, so its key, paste
 * and input-method handlers pass new text through one gate before it is inserted. Loading a memo
 * goes around that gate, and loading a bound edit silences the report.
 */
#include "base/ui/field_edit.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTextCursor>

#include "base/beep.h"
#include "base/codepage.h"
#include "base/ui/kit.h"

FieldValidator::FieldValidator(InputKind kind, QObject* parent) : QValidator(parent), kind_(kind) {}

// lastRefusal_ carries the reason to the inputRejected slot, since that signal has no argument.
// Accepted text clears it, so a later rejection by the length limit finds no stale reason.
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
    // The inputRejected slot runs inside setText(), so the flag has to cover just this call.
    if (validator) validator->loading = true;
    edit->setText(ToQt(ansi));
    if (validator) validator->loading = false;
}

std::string FieldText(const QLineEdit* edit) { return edit ? FromQtLossy(edit->text()) : std::string(); }

// --- multi-line ---

FieldMemo::FieldMemo(QWidget* parent, int capacity, InputKind kind, std::string lineBreak)
    : QPlainTextEdit(parent), capacity_(capacity), kind_(kind), lineBreak_(std::move(lineBreak)) {}

void FieldMemo::SetMemoText(std::string_view ansi) {
    QString t = ToQt(ansi);
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    setPlainText(t);
}

std::string FieldMemo::MemoText() const {
    std::string r;
    const std::string plain = FromQtLossy(toPlainText());
    for (char c : plain) {
        if (c == '\n') r += lineBreak_;
        else r.push_back(c);
    }
    return r;
}

namespace {
// Qt counts a line break as one character, the stored form as breakWidth: "a\nb" is 3 in Qt and,
// with CR LF, 3 - 1 + 1 * 2 = 4 stored.
int StoredSize(const QString& t, std::size_t breakWidth) {
    const auto breaks = t.count(QLatin1Char('\n'));
    return static_cast<int>(t.size() - breaks + breaks * static_cast<qsizetype>(breakWidth));
}
} // namespace

int FieldMemo::StoredLength() const { return StoredSize(toPlainText(), lineBreak_.size()); }

bool FieldMemo::Admit(const QString& typed, QString& admitted, bool cutToFit) {
    QString t = typed;
    // CR LF must go first; replacing the lone CR earlier would turn one line break into two.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    t.replace(QChar::LineSeparator, QLatin1Char('\n'));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QList<uint> ucs4 = t.toUcs4();
    const InputCheck check = CheckInput(std::u32string(ucs4.begin(), ucs4.end()), kind_);
    if (!check.ok()) {
        ErrorBeep();
        ShowStatus(this, RefusalText(check));
        return false;
    }
    admitted.clear();
    for (char32_t c : check.text) admitted.append(QChar(static_cast<char16_t>(c)));
    if (capacity_ > 0) {
        // The selection will be replaced, so its size counts as room: with capacity 10, 8 stored
        // and 3 of them selected, room is 10 - 8 + 3 = 5. selectedText() marks line breaks with
        // paragraph separators, hence the replacement before measuring.
        const int room = capacity_ - StoredLength() + StoredSize(textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n')), lineBreak_.size());
        if (StoredSize(admitted, lineBreak_.size()) > room) {
            // A key or composed text that does not fit is refused whole; a paste loses characters
            // from its end until it fits.
            if (!cutToFit) return false;
            while (!admitted.isEmpty() && StoredSize(admitted, lineBreak_.size()) > room) admitted.chop(1);
        }
    }
    return !admitted.isEmpty();
}

void FieldMemo::keyPressEvent(QKeyEvent* event) {
    QString typed = event->text();
    const bool lineBreak = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (lineBreak) typed = QStringLiteral("\n");
    const bool tab = typed == QStringLiteral("\t") && !tabChangesFocus();
    const bool printable = !typed.isEmpty() && (lineBreak || tab || typed.at(0).isPrint()) &&
                           !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    // Cursor keys, deletions and shortcuts keep the base behaviour. Ctrl+V also goes this way and
    // comes back through insertFromMimeData(), so pasted text still meets Admit().
    if (!printable) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    QString admitted;
    if (Admit(typed, admitted, false)) insertPlainText(admitted);
    event->accept();
}

void FieldMemo::insertFromMimeData(const QMimeData* source) {
    if (!source || !source->hasText()) return;
    QString admitted;
    if (Admit(source->text(), admitted, true)) insertPlainText(admitted);
}

// Text still being composed is passed on unchecked, as it is not yet part of the document; the
// guard applies to the commit. The event is rebuilt because the admitted text may differ from what
// was committed.
void FieldMemo::inputMethodEvent(QInputMethodEvent* event) {
    if (event->commitString().isEmpty()) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    QString admitted;
    const bool ok = Admit(event->commitString(), admitted, false);
    QInputMethodEvent changed(event->preeditString(), event->attributes());
    changed.setCommitString(ok ? admitted : QString(), event->replacementStart(), event->replacementLength());
    QPlainTextEdit::inputMethodEvent(&changed);
    event->accept();
}
