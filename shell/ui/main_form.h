#pragma once
// TMainForm: the program's main window. On the base main window it starts
// and ends the club data, offers every command through the menu bar and the
// toolbar built from the command table (shell/main_commands.h), keeps the
// enabled states and the data status line in step with the club data
// (UpdateMenus) and runs each command inside one catch: a failure that
// escapes a command ends that command with an error box and the program
// goes on.
//
// Start (constructor) and end (FormDestroy) in this order:
//   base name, caption, ProgramInit, the club data's start, UpdateMenus,
//   ZelmFormCreate;
//   the club data's end (club record written back, files closed, engine
//   stopped), ProgramExit (configuration written), ZelmFormDestroy.
// main() calls FormDestroy itself once the message loop has ended, while the
// engine and the configuration are live; the destructor only does it when
// that has not happened (tests).
//
// A command whose window is built later is enabled in the command table
// (OperationBuilt) and dispatched in RunCommandRow.
#include <memory>
#include <string_view>

#include "club/club_data.h"
#include "club/file_care.h"
#include "club/program_services.h"
#include "shell/main_commands.h"
#include "shell/ui/zelm_main_form.h"

class MainMenus;
class QToolBar;

class TMainForm : public TZelmMainForm {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // The end of the window's life while the engine and the configuration
    // are live; once only.
    void FormDestroy();

    // Menus, enabled states, data status line, then the message line.
    void UpdateMenus();
    // "&ny" (add) and "&ändra".
    void InputInfo(bool add);

    // Runs the command of an object name as a click would, when it and its
    // menus are enabled; false otherwise.
    bool Trigger(std::string_view name);

    ClubData& club() { return *club_; }
    MainMenus& menus() { return *menus_; }
    QToolBar* toolBar() const { return toolBar_; }
    // The club data started (false only after a memory shortage in tests).
    bool started() const { return started_; }

signals:
    // The window was closed (its quit command or close box): the program ends.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void buttonDataLibClick() override;
    void infobuttonClick() override;

private:
    void Dispatch(const CommandRow& row);
    void RunCommandRow(const CommandRow& row);
    // Runs a piece of a command; an escaping failure ends it with an error
    // box, and the menus are brought in step with what it left.
    template <class F>
    void Guarded(F&& f);

    ProgramClubServices services_;
    std::unique_ptr<ClubData> club_;
    PlainFileCareServices care_;
    MainMenus* menus_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    bool started_ = false;
    bool destroyed_ = false;
};
