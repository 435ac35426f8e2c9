#pragma once
// The e-mail dialog "SendEmail": three tabs over the plain SendEmailForm.
// The sender's log lines and progress reach the window on its own thread;
// the window waits for a running send before it goes away.
#include <QDialog>
#include <QStringList>

#include <functional>

#include "exchange/mail_form.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;

class TFormSendEmail : public QDialog {
    Q_OBJECT
public:
    explicit TFormSendEmail(QWidget* owner = nullptr);
    ~TFormSendEmail() override;

    // The controls' values to and from the form.
    void ToForm();
    void FromForm();

    // The handlers, callable from tests.
    void ragLoadSettingsClick(int index);
    void btnLoadConfigurationClick();
    void btnSaveConfigurationClick();
    void btnAttachmentClick();
    void btnInlineClick();
    void Remover1Click();
    void btnSendClick();
    void btnSendAsyncClick();
    void maillistBtnClick();
    void pnlInfoClick();

    // Waits for a running send and applies what it handed over.
    void WaitForSend();

    SendEmailForm form;
    // Seams: the file chooser (several files) and the link opener.
    std::function<QStringList(QWidget*)> chooseFiles;
    std::function<void(const QString&)> openLink;

    QTabWidget* PageControlSendEmail = nullptr;
    QWidget *tabConfiguration = nullptr, *tabRecipient = nullptr, *tabLog = nullptr;
    QLineEdit *edtFrom = nullptr, *edtFromName = nullptr, *edtHost = nullptr, *edtPort = nullptr,
              *edtUser = nullptr, *edtPassword = nullptr;
    QComboBox *cmbEncrypted = nullptr, *cmbAuth = nullptr, *cmbLogMode = nullptr, *cmbPriority = nullptr;
    QCheckBox* chkReceiptRecipient = nullptr;
    QGroupBox* ragLoadSettings = nullptr;
    QRadioButton* presetButtons[SmtpPresetCount] = {};
    QLineEdit *edtTo = nullptr, *edtToName = nullptr, *edtCc = nullptr, *edtCcName = nullptr, *edtBcc = nullptr,
              *edtBccName = nullptr, *edtSubject = nullptr;
    QListWidget* lbAttachment = nullptr;
    QPlainTextEdit* mmMessage = nullptr;
    QPlainTextEdit* memoLog = nullptr;
    QPushButton *btnLoadConfiguration = nullptr, *btnSaveConfiguration = nullptr, *btnAttachment = nullptr,
                *btnInline = nullptr, *btnSend = nullptr, *btnSendAsync = nullptr, *maillistBtn = nullptr,
                *lagspelprogramBtn = nullptr, *Button1 = nullptr, *Button2 = nullptr;
    QLabel* pnlInfo = nullptr;
    QProgressBar* ProgressBar = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override;
    void done(int r) override;

private:
    SendEmailForm::Sinks DirectSinks();
    SendEmailForm::Sinks PostedSinks();
    void AddLog(const std::string& text);
    void SetSending(bool on);
    void ShowError(const std::string& text);
    bool sending_ = false;
};

// The main window's "skicka email" command: the dialog, modal, then freed.
void ShowSendEmailForm(QWidget* owner);
