/*
 * Joins the club data, the menus and the command functions of the other modules in one window. A
 * triggered action arrives in Dispatch, which passes through Guarded to RunCommandRow; there the
 * row's op picks the function to call and its then field the refresh that follows. The flags
 * started_ and destroyed_ make Dispatch and UpdateMenus do nothing while the club data is not
 * running. The data directory and info buttons do not come from the command table, but they use
 * the same Guarded wrapper.
 */
#include "shell/ui/main_form.h"

#include <QCloseEvent>
#include <QMenuBar>
#include <QString>
#include <QToolBar>

#include <exception>

#include "base/codepage.h"
#include "base/config.h"
#include "base/messages.h"
#include "base/ui/kit.h"
#include "exchange/mail_sender.h"
#include "exchange/ui/mail_dialog.h"
#include "print/batches.h"
#include "print/competition_reports.h"
#include "print/member_reports.h"
#include "print/screen_views.h"
#include "registers/ui/club_dialog_view.h"
#include "registers/ui/competition_register_window.h"
#include "registers/ui/member_register_window.h"
#include "shell/club_commands.h"
#include "shell/ui/artwork.h"
#include "shell/ui/main_menus.h"

namespace {

// The error box of a failure that escaped a command.
constexpr int ErrorBoxCode = 400;

// Accepts null, which is what the catch-all handler passes. A null or empty text becomes "okänt
// fel", so the box is not left blank.
void ShowFailure(const char* what) {
    std::string text = FromQtLossy(QString::fromLocal8Bit(what ? what : ""));
    if (text.empty()) text = Ansi("okänt fel");
    ShowMessagePlain(ErrorBoxCode, text);
}

} // namespace

TMainForm::TMainForm(QWidget* parent) : TZelmMainForm(parent) {
    setObjectName(QStringLiteral("MainForm"));
    CompanyFolderName = ProgramBaseName;
    setWindowTitle(ToQt(MainCaption()));
    setWindowIcon(QIcon(ProgramIconPicture(64)));

    // The menus come before the base window's merged "xregister" menu.
    menuBar()->setObjectName(QString::fromUtf8(MenuBarName.data(), static_cast<qsizetype>(MenuBarName.size())));
    toolBar_ = new QToolBar(this);
    toolBar_->setMovable(false);
    toolBar_->setFloatable(false);
    addToolBar(Qt::TopToolBarArea, toolBar_);
    // The handler exists before the club data does. A trigger that comes this early is dropped by
    // Dispatch, because started_ is still false.
    menus_ = new MainMenus(menuBar(), toolBar_, [this](const CommandRow& row) { Dispatch(row); }, this);

    ProgramInit(OwnAppSlot);
    club_ = std::make_unique<ClubData>(services_);
    // The installed pointer does not own the data; club_ does. FormDestroy has to take it out
    // again before club_ is destroyed.
    InstallClubData(club_.get());
    // A memory shortage ends the program in there (exit code 8); false
    // comes back only where the end is a test's.
    started_ = club_->StartClubData();
    if (started_) UpdateMenus();
    ZelmFormCreate();
    // The toolbar's pictures grow with the scale like its texts.
    toolBar_->setIconSize(toolBar_->iconSize() * (FormScalePercent / 100.0));
}

TMainForm::~TMainForm() { FormDestroy(); }

void TMainForm::FormDestroy() {
    if (destroyed_) return;
    // Set before the closing steps, so a command or menu update that arrives while they run is
    // turned away, and a second call, such as the destructor's, returns at once.
    destroyed_ = true;
    // A mail still being sent finishes before the files and settings close.
    TSendEmail::WaitForAll();
    club_->EndClubData();
    // Cleared only while it still points to this window's data; data that another owner has
    // installed since then stays in place.
    if (InstalledClubData() == club_.get()) InstallClubData(nullptr);
    ProgramExit();
    ZelmFormDestroy();
}

void TMainForm::UpdateMenus() {
    if (!started_ || destroyed_) return;
    // One computed result feeds the menus, the status line and the register menu, so the three
    // agree with each other.
    const MenuUpdate u = ComputeMenuUpdate(*club_);
    menus_->Apply(u);
    SetDataStatusText(u.dataStatusLine);
    SetRegisterMenuEnabled(u.xregisterEnabled);
    xMyMsgUpdate();
}

void TMainForm::closeEvent(QCloseEvent* event) {
    TZelmMainForm::closeEvent(event);
    // The base class may refuse the close. The signal goes out only for an accepted one, since it
    // ends the message loop.
    if (event->isAccepted()) emit closed();
}

bool TMainForm::Trigger(std::string_view name) { return menus_->Trigger(name); }

// Qt does not support exceptions that leave a slot, so both standard and other types are caught
// here. A piece that succeeds is expected to have done its own refresh; only a failure leads to
// the update below.
template <class F>
void TMainForm::Guarded(F&& f) {
    bool failed = false;
    try {
        f();
    } catch (const std::exception& e) {
        failed = true;
        ShowFailure(e.what());
    } catch (...) {
        failed = true;
        ShowFailure(nullptr);
    }
    if (!failed) return;
    // What the command left behind decides the menus from here on.
    try {
        // The failed command may have left data that makes this update throw as well. In that case
        // only the message line is refreshed, and no second error box appears.
        UpdateMenus();
    } catch (...) {
        xMyMsgUpdate();
    }
}

void TMainForm::Dispatch(const CommandRow& row) {
    if (destroyed_ || !started_) return;
    Guarded([&] { RunCommandRow(row); });
}

void TMainForm::RunCommandRow(const CommandRow& row) {
    // A command whose operation is not built is never enabled; a stray
    // trigger does nothing.
    if (!OperationBuilt(row.op)) return;
    // A case that breaks goes on to the closing step chosen by row.then. A case that returns skips
    // it: the season and info commands refresh for themselves, and closing the program asks for no
    // refresh.
    switch (row.op) {
        case MainOp::SelectSeason:
            // Only a change of season changes the menus; the history always.
            if (SelectSeason(*club_, row.arg)) UpdateMenus();
            xMyMsgUpdate();
            return;
        case MainOp::InputInfo:
            // Argument 1 means add; any other value means change.
            InputInfo(row.arg == 1);
            return;
        case MainOp::ShowMemberRegister:
            ShowMemberRegister(*club_, this);
            break;
        case MainOp::ShowCompetitionRegister:
            ShowCompetitionRegister(*club_, this);
            break;
        case MainOp::ShowSendEmailForm:
            ShowSendEmailForm(this);
            break;
        case MainOp::MemberListView: MemberListView(*club_, Handle(this)); break;
        case MainOp::ClassCheckView: ClassCheckView(*club_, Handle(this)); break;
        case MainOp::MemberEntriesView: MemberEntriesView(*club_, Handle(this)); break;
        case MainOp::BadgeView: BadgeView(*club_, Handle(this)); break;
        case MainOp::CompetitionView: CompetitionView(*club_, Handle(this), row.arg); break;
        case MainOp::ResultExchangeView: ResultExchangeView(*club_, Handle(this)); break;
        case MainOp::MemberLabels: MemberLabels(Handle(this)); break;
        case MainOp::MemberFeeGiroForms: MemberFeeGiroForms(Handle(this)); break;
        case MainOp::CompetitionLabels: CompetitionLabels(Handle(this)); break;
        case MainOp::CompetitionGiroForms: CompetitionGiroForms(Handle(this)); break;
        case MainOp::MemberCompetitionGiro: MemberCompetitionGiro(Handle(this)); break;
        case MainOp::CloseProgram:
            closeExecute();
            return;
        case MainOp::MemberListReport: MemberListReport(Handle(this), row.arg); break;
        case MainOp::ClassCheckReport: ClassCheckReport(Handle(this)); break;
        case MainOp::EntryFormReport: EntryFormReport(Handle(this)); break;
        case MainOp::RenumberEntryNumbers: RenumberEntryNumbers(Handle(this)); break;
        case MainOp::MemberEntriesReport: MemberEntriesReport(Handle(this), row.arg); break;
        case MainOp::BadgeReport: BadgeReport(Handle(this)); break;
        case MainOp::CompetitionReport: CompetitionReport(Handle(this), row.arg); break;
        case MainOp::EntryLetterReport: EntryLetterReport(Handle(this)); break;
        case MainOp::ResultExchangeReport: ResultExchangeReport(Handle(this)); break;
        default:
            // The operations not listed above go to RunClubCommand. When it returns false, the
            // row's closing step is skipped too.
            if (!RunClubCommand(*club_, row, care_, Handle(this).ptr)) return;
            break;
    }
    // UpdateMenus ends with the message line, so MyMsgUpdate is the smaller of the two refreshes.
    // Inside is handled here just like UpdateMenus.
    switch (row.then) {
        case Closing::UpdateMenus:
        case Closing::Inside: UpdateMenus(); break;
        case Closing::MyMsgUpdate: xMyMsgUpdate(); break;
        case Closing::None: break;
    }
}

void TMainForm::InputInfo(bool add) {
    // StartInputInfo decides whether a dialog is due, and its texts reach the status bar through
    // the callback. The menus are updated in all three outcomes, even when no dialog opens.
    switch (StartInputInfo(*club_, add, [this](std::string_view text) { doStatusBar(text); })) {
        case InputInfoStep::Nothing:
        case InputInfoStep::MaxReached: break;
        case InputInfoStep::OpenDialog: ShowInfoDialog(this, add); break;
    }
    UpdateMenus();
}

void TMainForm::buttonDataLibClick() {
    Guarded([this] {
        // The club record goes back into the club file it came from before
        // the directory changes.
        LeaveDataDir(*club_);
        xMyMsgUpdate();
        TZelmMainForm::buttonDataLibClick();
        // The directory is read only after the base class's handler has run, so a new choice is
        // seen. Without a configuration the club data's own current directory serves. This step
        // also follows when the directory stayed the same, because LeaveDataDir has already run.
        EnterDataDir(*club_, MainConfig ? MainConfig->currentDataDir() : club_->CurrentDataDir);
        UpdateMenus();
    });
}

void TMainForm::infobuttonClick() {
    Guarded([this] {
        TZelmMainForm::infobuttonClick();
        // Set after the base handler, so the record sizes replace a message left by it.
        MessageLine = RecordSizesLine();
        xMyMsgUpdate();
    });
}
