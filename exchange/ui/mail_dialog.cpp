/*
 * Runs the mail window: a configuration, a recipient and a log tab over one SendEmailForm. An
 * action first copies the widgets into the form with ToForm, then lets the form or the TSendEmail
 * sender work, and where the form itself has changed copies it back with FromForm. A send reports
 * through sinks, called directly when it runs in the window's thread and posted to that thread
 * when it runs beside it. sending_ keeps a second send from starting, and the window waits for a
 * running send before it goes away.
 */
#include "exchange/ui/mail_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "base/codepage.h"
#include "base/messages.h"
#include "base/ui/kit.h"
#include "club/club_data.h"
#include "exchange/ui/mail_keychain.h"
#include "base/ui/design_buttons.h"

namespace {

// The information strip's link.
const char* const InfoLinkText = "Lösenord för e-postprogram: så skapar du ett applösenord";
// Used both for the link in the strip and by pnlInfoClick, which opens this constant and ignores
// the address the label reports.
const char* const InfoLinkAddress = "https://support.google.com/accounts/answer/185833";

// The form's strings are UTF-8; Q and S are the way to the widgets and back.
QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }
std::string S(const QString& q) { return q.toStdString(); }

// ToForm stores the chosen index and not the text, so the order of the items is part of the stored
// value. count must not exceed the length of the array.
QComboBox* Combo(QWidget* parent, const char* name, const char* const* items, int count) {
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    for (int i = 0; i < count; ++i) c->addItem(QString::fromLatin1(items[i]));
    return c;
}

// With lowerCase, capitals turn small as they are typed. textEdited fires for the user's edits
// only, so the setText below does not call the handler again, and text set by FromForm keeps its
// capitals.
QLineEdit* Edit(QWidget* parent, const char* name, bool lowerCase) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    if (lowerCase)
        QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
            // Text that is already lower case is left alone, because setText would drop the undo
            // history. When it is replaced the cursor jumps to the end, so its place is put back:
            // a capital typed at position 3 leaves the cursor at 4, not behind the last letter.
            const QString l = t.toLower();
            if (l == t) return;
            const int at = e->cursorPosition();
            e->setText(l);
            e->setCursorPosition(at);
        });
    return e;
}

// Without auto-default, Enter in one of the line edits does not press a button such as "Send".
QPushButton* Button(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    SetDesignButtonSize(b);
    return b;
}

// A caption over its field, as one cell of a form grid.
void Cell(QGridLayout* g, int row, int col, const char* caption, QWidget* field, int span = 1) {
    // Each form row takes two grid rows: row 3 puts its caption in grid row 6 and its field in 7.
    // The label gets its parent when the grid joins the tab's layout.
    auto* l = new QLabel(QString::fromUtf8(caption));
    l->setBuddy(field);
    g->addWidget(l, row * 2, col, 1, span);
    g->addWidget(field, row * 2 + 1, col, 1, span);
}

} // namespace

// Builds the tabs, connects the buttons and shows the first SMTP preset. Object names are set
// throughout, and the style sheets below find their widgets by them.
TFormSendEmail::TFormSendEmail(QWidget* owner) : QDialog(owner) {
    setObjectName("FormSendEmail");
    setWindowTitle("SendEmail");
    // Asks for a title bar without a close button; the way out is "Done" or Esc, and both end in
    // done().
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // File choosing and link opening go through these two members, so a caller can replace them
    // after construction. A cancelled file dialog gives an empty list.
    chooseFiles = [](QWidget* parent) {
        return QFileDialog::getOpenFileNames(parent, QString(), QCoreApplication::applicationDirPath());
    };
    openLink = [](const QString& address) { QDesktopServices::openUrl(QUrl(address)); };

    // Black around the tabs only: the tabs keep the normal colours.
    setStyleSheet("QDialog#FormSendEmail { background: black; }");

    auto* top = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    btnLoadConfiguration = Button(this, "btnLoadConfiguration", "Load Configuration");
    btnSaveConfiguration = Button(this, "btnSaveConfiguration", "Save Configuration");
    buttons->addWidget(btnLoadConfiguration);
    buttons->addWidget(btnSaveConfiguration);
    buttons->addStretch();
    top->addLayout(buttons);

    pnlInfo = new QLabel(this);
    pnlInfo->setObjectName("pnlInfo");
    // The two-argument arg() fills both places in one pass, so a percent sign in the address is
    // not taken for a place marker.
    pnlInfo->setText(QString("<a style=\"color:#9fd0ff\" href=\"%1\">%2</a>")
                         .arg(QString::fromLatin1(InfoLinkAddress), QString::fromUtf8(InfoLinkText)));
    pnlInfo->setTextFormat(Qt::RichText);
    pnlInfo->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    pnlInfo->setStyleSheet("QLabel#pnlInfo { background: #202830; padding: 4px; }");
    // The label does not open links by itself unless told to; it only reports the click.
    connect(pnlInfo, &QLabel::linkActivated, this, [this](const QString&) { pnlInfoClick(); });
    top->addWidget(pnlInfo);

    PageControlSendEmail = new QTabWidget(this);
    PageControlSendEmail->setObjectName("PageControlSendEmail");
    top->addWidget(PageControlSendEmail, 1);

    // --- Configuration ---
    tabConfiguration = new QWidget;
    tabConfiguration->setObjectName("tabConfiguration");
    {
        auto* v = new QVBoxLayout(tabConfiguration);
        auto* g = new QGridLayout;
        g->setHorizontalSpacing(16);
        edtFrom = Edit(tabConfiguration, "edtFrom", true);
        edtFromName = Edit(tabConfiguration, "edtFromName", false);
        // The number passed with each list is its item count and has to follow the array when that
        // changes.
        cmbEncrypted = Combo(tabConfiguration, "cmbEncrypted", EncryptionItems, 4);
        edtHost = Edit(tabConfiguration, "edtHost", true);
        edtPort = Edit(tabConfiguration, "edtPort", true);
        cmbAuth = Combo(tabConfiguration, "cmbAuth", AuthItems, 2);
        edtUser = Edit(tabConfiguration, "edtUser", false);
        edtPassword = Edit(tabConfiguration, "edtPassword", false);
        edtPassword->setEchoMode(QLineEdit::Password);
        chkReceiptRecipient = new QCheckBox("Request read confirmation", tabConfiguration);
        chkReceiptRecipient->setObjectName("chkReceiptRecipient");
        cmbLogMode = Combo(tabConfiguration, "cmbLogMode", LogModeItems, 4);
        Cell(g, 0, 0, "Email (From)", edtFrom);
        Cell(g, 0, 1, "Name (optional)", edtFromName);
        Cell(g, 1, 0, "Server SMTP", edtHost);
        Cell(g, 1, 1, "Port", edtPort);
        Cell(g, 2, 0, "Encrypted", cmbEncrypted);
        Cell(g, 2, 1, "Auth", cmbAuth);
        Cell(g, 3, 0, "User", edtUser);
        Cell(g, 3, 1, "Password", edtPassword);
        Cell(g, 4, 0, "Log Mode", cmbLogMode);
        // Grid row 9 is the field row of form row 4 (4 * 2 + 1), so the box stands level with the
        // log mode.
        g->addWidget(chkReceiptRecipient, 9, 1, Qt::AlignVCenter);
        v->addLayout(g);

        ragLoadSettings = new QGroupBox("Load Settings - Server SMTP", tabConfiguration);
        ragLoadSettings->setObjectName("ragLoadSettings");
        auto* rg = new QGridLayout(ragLoadSettings);
        for (int i = 0; i < SmtpPresetCount; ++i) {
            // The buttons share a parent, which makes them exclusive: checking one unchecks the
            // others.
            presetButtons[i] = new QRadioButton(QString::fromLatin1(SmtpPresets[i].caption), ragLoadSettings);
            presetButtons[i]->setObjectName(QString("ragLoadSettings%1").arg(i));
            // Three columns, filled down each column.
            rg->addWidget(presetButtons[i], i % 3, i / 3);
            // clicked comes from the user only. FromForm checks a button by code, and with toggled
            // that would start the preset again from inside its own handler. Each button captures
            // its own index by value.
            connect(presetButtons[i], &QRadioButton::clicked, this, [this, i] { ragLoadSettingsClick(i); });
        }
        v->addWidget(ragLoadSettings);
        v->addStretch();
        auto* row = new QHBoxLayout;
        Button1 = Button(tabConfiguration, "Button1", "Done");
        row->addStretch();
        row->addWidget(Button1);
        v->addLayout(row);
    }
    PageControlSendEmail->addTab(tabConfiguration, "Configuration");

    // --- Recipient ---
    tabRecipient = new QWidget;
    tabRecipient->setObjectName("tabRecipient");
    {
        auto* v = new QVBoxLayout(tabRecipient);
        auto* g = new QGridLayout;
        g->setHorizontalSpacing(16);
        edtTo = Edit(tabRecipient, "edtTo", true);
        edtToName = Edit(tabRecipient, "edtToName", false);
        edtCc = Edit(tabRecipient, "edtCc", true);
        edtCcName = Edit(tabRecipient, "edtCcName", false);
        edtBcc = Edit(tabRecipient, "edtBcc", true);
        edtBccName = Edit(tabRecipient, "edtBccName", false);
        edtSubject = Edit(tabRecipient, "edtSubject", false);
        cmbPriority = Combo(tabRecipient, "cmbPriority", PriorityItems, 5);
        Cell(g, 0, 0, "Email (To)", edtTo);
        Cell(g, 0, 1, "Name (optional)", edtToName);
        Cell(g, 1, 0, "CC", edtCc);
        Cell(g, 1, 1, "Name (optional)", edtCcName);
        Cell(g, 2, 0, "BCC", edtBcc);
        Cell(g, 2, 1, "Name (optional)", edtBccName);
        Cell(g, 3, 0, "Subject", edtSubject);
        Cell(g, 3, 1, "Priority", cmbPriority);
        v->addLayout(g);

        auto* body = new QHBoxLayout;
        auto* files = new QVBoxLayout;
        lbAttachment = new QListWidget(tabRecipient);
        lbAttachment->setObjectName("lbAttachment");
        lbAttachment->setContextMenuPolicy(Qt::CustomContextMenu);
        lbAttachment->setMinimumWidth(220);
        // The position is in the list's viewport coordinates, hence the mapping through
        // viewport(). exec() returns null when the menu is dismissed, which never equals the
        // "Remove" action.
        connect(lbAttachment, &QListWidget::customContextMenuRequested, this, [this](const QPoint& at) {
            QMenu menu(this);
            QAction* remove = menu.addAction("Remove");
            remove->setObjectName("Remover1");
            if (menu.exec(lbAttachment->viewport()->mapToGlobal(at)) == remove) Remover1Click();
        });
        auto* fileButtons = new QHBoxLayout;
        btnAttachment = Button(tabRecipient, "btnAttachment", "Attachment");
        btnInline = Button(tabRecipient, "btnInline", "Inline");
        fileButtons->addWidget(btnAttachment);
        fileButtons->addWidget(btnInline);
        files->addLayout(fileButtons);
        files->addWidget(lbAttachment, 1);
        body->addLayout(files, 2);

        auto* msg = new QVBoxLayout;
        mmMessage = new QPlainTextEdit(tabRecipient);
        mmMessage->setObjectName("mmMessage");
        mmMessage->setMinimumSize(360, 180);
        auto* ml = new QLabel("Message", tabRecipient);
        ml->setBuddy(mmMessage);
        msg->addWidget(ml);
        msg->addWidget(mmMessage, 1);
        body->addLayout(msg, 3);
        v->addLayout(body, 1);

        auto* row = new QHBoxLayout;
        btnSend = Button(tabRecipient, "btnSend", "Send");
        btnSendAsync = Button(tabRecipient, "btnSendAsync", "Send(Async)");
        maillistBtn = Button(tabRecipient, "maillistBtn", "medlems-email-message");
        maillistBtn->setToolTip("skicka email-message till medlemmar med email");
        lagspelprogramBtn = Button(tabRecipient, "lagspelprogramBtn", "medlems-email");
        lagspelprogramBtn->hide();
        Button2 = Button(tabRecipient, "Button2", "Done");
        row->addWidget(btnSend);
        row->addWidget(btnSendAsync);
        row->addWidget(maillistBtn);
        row->addWidget(lagspelprogramBtn);
        row->addStretch();
        row->addWidget(Button2);
        v->addLayout(row);
    }
    PageControlSendEmail->addTab(tabRecipient, "Recipient");

    // --- Log ---
    tabLog = new QWidget;
    tabLog->setObjectName("tabLog");
    {
        auto* v = new QVBoxLayout(tabLog);
        memoLog = new QPlainTextEdit(tabLog);
        memoLog->setObjectName("memoLog");
        memoLog->setReadOnly(true);
        memoLog->setLineWrapMode(QPlainTextEdit::NoWrap);
        memoLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        v->addWidget(memoLog);
    }
    PageControlSendEmail->addTab(tabLog, "Log");

    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName("ProgressBar");
    ProgressBar->setTextVisible(false);
    ProgressBar->setValue(0);
    top->addWidget(ProgressBar);

    connect(btnLoadConfiguration, &QPushButton::clicked, this, [this] { btnLoadConfigurationClick(); });
    connect(btnSaveConfiguration, &QPushButton::clicked, this, [this] { btnSaveConfigurationClick(); });
    connect(btnAttachment, &QPushButton::clicked, this, [this] { btnAttachmentClick(); });
    connect(btnInline, &QPushButton::clicked, this, [this] { btnInlineClick(); });
    connect(btnSend, &QPushButton::clicked, this, [this] { btnSendClick(); });
    connect(btnSendAsync, &QPushButton::clicked, this, [this] { btnSendAsyncClick(); });
    connect(maillistBtn, &QPushButton::clicked, this, [this] { maillistBtnClick(); });
    // accept() passes through done(), so "Done" also waits for a running send.
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::accept);

    form.legacySettingsPath = S(QCoreApplication::applicationDirPath()) + "/sendemail.ini";

    // FormCreate: the first preset, shown on the Configuration tab.
    form.ApplySmtpPreset(0);
    FromForm();
    PageControlSendEmail->setCurrentWidget(tabConfiguration);

    // The size is locked last. Once minimum and maximum are equal, scaling and adjustSize() could
    // no longer fit the window to its contents.
    ScaleWindow(this);
    adjustSize();
    setFixedSize(size());
}

// The worker's callbacks hold this window's pointer, so the members may not go before the send has
// ended. This also covers a window destroyed without having been closed.
TFormSendEmail::~TFormSendEmail() { WaitForSend(); }

// Copies every input widget into the form, which is what loading, saving and sending work from.
// Call it before using the form, or what the user has just typed is missed.
void TFormSendEmail::ToForm() {
    SendEmailFields& f = form.f;
    f.from = S(edtFrom->text());
    f.fromName = S(edtFromName->text());
    f.encrypted = cmbEncrypted->currentIndex();
    f.host = S(edtHost->text());
    f.port = S(edtPort->text());
    f.auth = cmbAuth->currentIndex();
    f.user = S(edtUser->text());
    f.password = S(edtPassword->text());
    f.readConfirmation = chkReceiptRecipient->isChecked();
    f.logMode = cmbLogMode->currentIndex();
    // If no button is checked the form keeps the preset it had.
    for (int i = 0; i < SmtpPresetCount; ++i)
        if (presetButtons[i]->isChecked()) f.preset = i;
    f.to = S(edtTo->text());
    f.toName = S(edtToName->text());
    f.cc = S(edtCc->text());
    f.ccName = S(edtCcName->text());
    f.bcc = S(edtBcc->text());
    f.bccName = S(edtBccName->text());
    f.subject = S(edtSubject->text());
    f.priority = cmbPriority->currentIndex();
    // The list is rebuilt from the widget; without the clear, two calls with two files would leave
    // four lines.
    f.attachments.clear();
    for (int i = 0; i < lbAttachment->count(); ++i) f.attachments.push_back(S(lbAttachment->item(i)->text()));
    f.message = S(mmMessage->toPlainText());
}

// The reverse of ToForm. It overwrites every input widget, so anything typed since the last ToForm
// is lost.
void TFormSendEmail::FromForm() {
    const SendEmailFields& f = form.f;
    edtFrom->setText(Q(f.from));
    edtFromName->setText(Q(f.fromName));
    cmbEncrypted->setCurrentIndex(f.encrypted);
    edtHost->setText(Q(f.host));
    edtPort->setText(Q(f.port));
    cmbAuth->setCurrentIndex(f.auth);
    edtUser->setText(Q(f.user));
    edtPassword->setText(Q(f.password));
    chkReceiptRecipient->setChecked(f.readConfirmation);
    cmbLogMode->setCurrentIndex(f.logMode);
    // An index outside the presets leaves the checked button as it is instead of reading past the
    // array.
    if (f.preset >= 0 && f.preset < SmtpPresetCount) presetButtons[f.preset]->setChecked(true);
    edtTo->setText(Q(f.to));
    edtToName->setText(Q(f.toName));
    edtCc->setText(Q(f.cc));
    edtCcName->setText(Q(f.ccName));
    edtBcc->setText(Q(f.bcc));
    edtBccName->setText(Q(f.bccName));
    edtSubject->setText(Q(f.subject));
    cmbPriority->setCurrentIndex(f.priority);
    lbAttachment->clear();
    for (const std::string& line : f.attachments) lbAttachment->addItem(Q(line));
    mmMessage->setPlainText(Q(f.message));
}

// The typed values go into the form first, so that fields the preset leaves alone come back
// unchanged from FromForm.
void TFormSendEmail::ragLoadSettingsClick(int index) {
    ToForm();
    form.ApplySmtpPreset(index);
    FromForm();
}

// The form is shown again even after a failed load, so the widgets always match what it holds; the
// error comes after that.
void TFormSendEmail::btnLoadConfigurationClick() {
    ToForm();
    std::string error;
    const bool ok = form.LoadConfiguration(error);
    FromForm();
    if (!ok) ShowError(error);
}

// Nothing is copied back here: a save takes the widgets' values and leaves them as they are.
void TFormSendEmail::btnSaveConfigurationClick() {
    ToForm();
    std::string error;
    if (!form.SaveConfiguration(error)) ShowError(error);
}

// The item's text is the data itself: ToForm copies the line as it stands, so
// "ATTACHMENTS=/tmp/a.pdf" has to keep its prefix. A file chosen twice is listed twice.
void TFormSendEmail::btnAttachmentClick() {
    for (const QString& p : chooseFiles(this)) lbAttachment->addItem("ATTACHMENTS=" + p);
}

void TFormSendEmail::btnInlineClick() {
    for (const QString& p : chooseFiles(this)) lbAttachment->addItem("INLINE=" + p);
}

// A row can be current without being selected, for instance after a deselecting click, and then
// nothing is removed.
void TFormSendEmail::Remover1Click() {
    const int row = lbAttachment->currentRow();
    if (row < 0 || !lbAttachment->currentItem() || !lbAttachment->currentItem()->isSelected()) return;
    // takeItem() hands the item over to the caller, so it has to be deleted here.
    delete lbAttachment->takeItem(row);
}

// The time is taken when the line is added. For a posted line that is when the window's thread
// gets to it, not when the worker wrote it.
void TFormSendEmail::AddLog(const std::string& text) {
    memoLog->appendPlainText(Q(MailLogLine(ClockNow(), text)));
}

// Sinks that touch the widgets at once, so they may be called in the window's thread only. They
// capture the window's pointer and must not be called after it is gone.
SendEmailForm::Sinks TFormSendEmail::DirectSinks() {
    SendEmailForm::Sinks k;
    k.log = [this](const std::string& t) { AddLog(t); };
    k.begin = [this](std::int64_t total) {
        // The bar counts in int while sizes are 64-bit: a total of 3000000000 becomes 2147483647.
        // The maximum is set before the value, which has to lie within it.
        ProgressBar->setMaximum(static_cast<int>(std::min<std::int64_t>(total, INT32_MAX)));
        ProgressBar->setValue(0);
        // A direct send keeps the event loop from running, so the bar has to be painted on the
        // spot to move at all.
        ProgressBar->repaint();
    };
    k.work = [this](std::int64_t done) {
        // Progress is cut at the maximum, because the bar ignores a value beyond it; after a cut
        // total it would otherwise stop short.
        ProgressBar->setValue(static_cast<int>(std::min<std::int64_t>(done, ProgressBar->maximum())));
        ProgressBar->repaint();
    };
    k.end = [this] {
        // Fills the bar even if the last progress report stayed below the total.
        ProgressBar->setValue(ProgressBar->maximum());
        ProgressBar->repaint();
    };
    return k;
}

// The same sinks handed over to this window's thread, in their order.
SendEmailForm::Sinks TFormSendEmail::PostedSinks() {
    // The worker's side only posts, and the direct sinks then run in the window's thread. Each
    // posted call has its own copy of them and of its text, since the worker's string may be gone
    // when the call runs.
    const SendEmailForm::Sinks direct = DirectSinks();
    auto post = [this](std::function<void()> fn) { QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection); };
    SendEmailForm::Sinks k;
    k.log = [post, direct](const std::string& t) { post([direct, t] { direct.log(t); }); };
    k.begin = [post, direct](std::int64_t n) { post([direct, n] { direct.begin(n); }); };
    k.work = [post, direct](std::int64_t n) { post([direct, n] { direct.work(n); }); };
    k.end = [post, direct] { post([direct] { direct.end(); }); };
    return k;
}

// Called in pairs around a send. The flag is kept beside the disabled buttons because the send
// handlers test it themselves, which also stops a call that does not come from a button.
void TFormSendEmail::SetSending(bool on) {
    sending_ = on;
    btnSend->setEnabled(!on);
    btnSendAsync->setEnabled(!on);
    maillistBtn->setEnabled(!on);
}

// The texts here are UTF-8 while the message boxes take the ANSI code page, hence the conversion.
// With no message boxes installed the text goes unconverted to stderr.
void TFormSendEmail::ShowError(const std::string& text) {
    if (MessageBoxes* boxes = InstalledMessageBoxes()) boxes->Show(MessageBoxKind::Error, Utf8ToAnsi(text));
    else std::fprintf(stderr, "%s\n", text.c_str());
}

// Sends in the window's thread and returns when the outcome is known. The log tab comes forward
// first, so the lines are in view as they are added.
void TFormSendEmail::btnSendClick() {
    if (sending_) return;
    PageControlSendEmail->setCurrentWidget(tabLog);
    ToForm();
    TSendEmail& s = TSendEmail::New();
    // The settings are taken from the form, so ToForm has to come before this and Send after it.
    form.LoadSettings(s, DirectSinks());
    SetSending(true);
    std::string error;
    const bool ok = s.Send(true, error);
    // The buttons are released before the error is shown, whichever way the send went.
    SetSending(false);
    if (!ok) ShowError(error);
}

// Starts a send and returns at once; the buttons stay disabled until the outcome arrives. The
// sinks must be the posted ones, because the widgets belong to the window's thread.
void TFormSendEmail::btnSendAsyncClick() {
    if (sending_) return;
    PageControlSendEmail->setCurrentWidget(tabLog);
    ToForm();
    TSendEmail& s = TSendEmail::New();
    form.LoadSettings(s, PostedSinks());
    SetSending(true);
    s.SendAsync(
        [this](bool error, const std::string& text) {
            // The outcome is queued like the log lines, so it runs in the window's thread and
            // after everything posted before it. error and text are copied, as the callback has
            // returned by then.
            QMetaObject::invokeMethod(
                this,
                [this, error, text] {
                    SetSending(false);
                    if (error) ShowError(text);
                    else if (MessageBoxes* boxes = InstalledMessageBoxes())
                        boxes->Show(MessageBoxKind::Info, "Message sent!");
                },
                Qt::QueuedConnection);
        },
        true);
}

// Mails the members picked from the open club, using the form's settings and message. It runs in
// the window's thread and so uses the direct sinks.
void TFormSendEmail::maillistBtnClick() {
    if (sending_) return;
    ClubData* club = InstalledClubData();
    // Tested before SetSending, so that this early return leaves the buttons enabled.
    if (!club) {
        ShowError("Ingen klubb är öppen");
        return;
    }
    ToForm();
    SetSending(true);
    std::string error;
    // The log tab is brought forward by the last argument, when the mailing calls it, and not up
    // front as in the other two sends.
    const MemberMailing r = MailPickedMembers(Handle(this), *club, form, TSendEmail::New(), DirectSinks(), error,
                                              [this] { PageControlSendEmail->setCurrentWidget(tabLog); });
    SetSending(false);
    // Only Failed shows a message; any other result ends quietly.
    if (r == MemberMailing::Failed) ShowError(error);
}

void TFormSendEmail::pnlInfoClick() { openLink(QString::fromLatin1(InfoLinkAddress)); }

// Waits for the worker and then runs the calls it queued, without returning to the event loop. In
// the other order, whatever the worker posted while being waited for would be left behind. The
// outcome's message box can therefore appear from here. New() is expected to give the same sender
// that the send was started on.
void TFormSendEmail::WaitForSend() {
    TSendEmail::New().Wait();
    // What the worker handed over, the outcome last.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

// The default handling ends in done(), which waits again; by then the queued calls have been run.
void TFormSendEmail::closeEvent(QCloseEvent* e) {
    WaitForSend();
    QDialog::closeEvent(e);
}

// accept() and reject() both come through here, so the wait takes place while the window is still
// open and its widgets can take the last log lines.
void TFormSendEmail::done(int r) {
    WaitForSend();
    QDialog::done(r);
}

// The keyring is installed before the window exists, so it is in place when a button loads or
// saves the configuration. exec() blocks until the window is closed, and the window is destroyed
// on return.
void ShowSendEmailForm(QWidget* owner) {
    InstallMailKeyring();
    TFormSendEmail dialog(owner);
    dialog.maillistBtn->setText("medlems-email-message");
    dialog.exec();
}
