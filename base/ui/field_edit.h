#pragma once
// Edits whose text is kept as Windows-1252.
//
//   BindFieldEdit(ui.edName, 30);               // a stored record field
//   BindFieldEdit(ui.edSmtp, 120, InputKind::AnsiText);
//   SetFieldText(ui.edName, CurMedl.lastname);  // Windows-1252 in
//   std::string name = FieldText(ui.edName);    // Windows-1252 out
//
// An editable combo box is bound through its line edit (combo->lineEdit());
// a multi-line stored text uses FieldMemo.
//
// What is typed or pasted goes through CheckInput (base/input_guard.h): for a
// record field the quotes ‚ „ ‘ ’ “ ” become ' and ", and † Ž ™ š are refused;
// for both kinds a character without a Windows-1252 form is refused. A
// refusal leaves the text as it was, beeps and tells why in the window's
// status bar (kit.h: AttachStatusBar).
#include <QPlainTextEdit>
#include <QValidator>

#include <string>
#include <string_view>

#include "base/input_guard.h"

class QLineEdit;

class FieldValidator : public QValidator {
    Q_OBJECT
public:
    explicit FieldValidator(InputKind kind, QObject* parent = nullptr);
    State validate(QString& input, int& pos) const override;
    // Why the last text was refused (empty when it was not).
    QString lastRefusal() const { return lastRefusal_; }
    void clearRefusal() { lastRefusal_.clear(); }
    InputKind kind() const { return kind_; }
    // While loading a text into the edit a refusal stays silent.
    bool loading = false;

private:
    InputKind kind_;
    mutable QString lastRefusal_;
};

// The status text for a refused character.
QString RefusalText(const InputCheck& check);

// Guards the edit and limits it to `capacity` characters (0: no limit).
void BindFieldEdit(QLineEdit* edit, int capacity, InputKind kind = InputKind::RecordField);
void SetFieldText(QLineEdit* edit, std::string_view ansi);
// The edit's text as Windows-1252 (a character without a form, which a bound
// edit never lets in, becomes '?').
std::string FieldText(const QLineEdit* edit);

// A multi-line edit of a stored text, guarded like a bound line edit. The
// stored form separates lines by `lineBreak` (CR LF unless given), and the
// capacity counts that form: a line break takes lineBreak.size() characters.
// Input beyond the capacity is cut (a paste) or refused (a key).
class FieldMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit FieldMemo(QWidget* parent = nullptr, int capacity = 0, InputKind kind = InputKind::RecordField,
                       std::string lineBreak = "\r\n");
    void setCapacity(int capacity) { capacity_ = capacity; }
    int capacity() const { return capacity_; }

    void SetMemoText(std::string_view ansi);  // CR LF or LF end a line
    std::string MemoText() const;
    // The length of the text in its stored form.
    int StoredLength() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    // The text to insert in place of the selection after the guard and the
    // capacity; false (after telling why) when nothing may be inserted.
    bool Admit(const QString& typed, QString& admitted, bool cutToFit);

    int capacity_;
    InputKind kind_;
    std::string lineBreak_;
};
