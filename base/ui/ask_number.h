#pragma once
// The number question (plain code calls AskNumber, base/ask_dialogs.h): a
// prompt ("prompt", "Ange ett tal:" unless given) and a number edit
// ("number", 5 characters) showing the default; Enter or OK gives the number
// typed (0 when it is no number), Escape or Cancel the default.
#include <QDialog>

#include <string_view>

class QLineEdit;

class AskNumberDialog : public QDialog {
    Q_OBJECT
public:
    AskNumberDialog(QWidget* owner, int defaultNumber, std::string_view prompt);
    int number() const;
    QLineEdit* edit() const { return edit_; }

private:
    QLineEdit* edit_;
};

// The number of a text: the whole text, blanks around it aside, as a whole
// number; 0 when it is none.
int NumberOfText(const QString& text);

// Runs the dialog (through RunDialog) and gives the answer.
int RunAskNumber(QWidget* owner, int defaultNumber, std::string_view prompt);
