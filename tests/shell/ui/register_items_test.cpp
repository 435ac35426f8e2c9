// The base main window's "xregister" items open their registers: the giro
// registers of the kinds plusgiro, postgiro and bankgiro and the label
// register, each on its file in the data directory of the club data.
#include <QAction>
#include <QDialog>
#include <QMenu>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/club/club_fixture.h"

#include "base/config.h"
#include "base/messages.h"
#include "base/ui/dialog_runner.h"
#include "shell/ui/zelm_main_form.h"

namespace fs = std::filesystem;

namespace {

// Triggers the menu items of a real main window while a script answers the dialogs they open. The
// form subclass runs the start and exit steps that a derived window adds around the base, and the
// fixture points the home folder and the club data at temporary folders. The fixture has to come
// first: ProgramInit in the form's constructor works with the configuration found through those
// folders.
class RegisterItemsForm : public TZelmMainForm {
public:
    RegisterItemsForm() {
        ProgramInit(OwnAppSlot);
        ZelmFormCreate();
    }
    ~RegisterItemsForm() override {
        ProgramExit();
        ZelmFormDestroy();
    }
};

class RegisterItems : public clubtest::ClubTest {
protected:
    void SetUp() override {
        ClubTest::SetUp();
        const fs::path home = home_.path();
        fs::create_directories(home / ".config");
        fs::create_directories(home / "Documents");
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
        setenv("XDG_DOCUMENTS_DIR", (home / "Documents").c_str(), 1);
        SetDocumentsFolder("");
        CompanyFolderName = "KanvoW64";
        club->CurrentDataDir = dir.str();
        // Only a borrowed pointer is installed, club stays owned by the fixture; TearDown
        // therefore clears it before the base fixture is taken down.
        InstallClubData(club.get());
    }
    void TearDown() override {
        InstallClubData(nullptr);
        ClubTest::TearDown();
    }
    testsupport::TempDir home_;
};

TEST_F(RegisterItems, EachItemOpensItsRegisterOnItsFile) {
    RegisterItemsForm form;
    form.SetRegisterMenuEnabled(true);
    ScriptedDialogRunner runner;
    struct Item {
        const char* name;
        const char* title;
        const char* file;
    } items[] = {
        {"plusgiroMenu", "giroregister", "giroP.DAT"},
        {"postgiroMenu", "giroregister", "giroP.DAT"},
        {"bankgiroMenu", "giroregister", "giroB.DAT"},
        {"etikettMenu", "etikettegister", "Etikett.DAT"},
    };
    for (const Item& item : items) {
        // findChild sees only actions parented below the menu; an action merely added to the menu
        // turns up in the search through actions().
        QAction* a = form.registerMenu()->findChild<QAction*>(QString::fromLatin1(item.name));
        if (!a)
            for (QAction* x : form.registerMenu()->actions())
                if (x->objectName() == QLatin1String(item.name)) a = x;
        ASSERT_NE(a, nullptr) << item.name;
        EXPECT_TRUE(a->isEnabled()) << item.name;
        // The answer is queued before the trigger, because the dialog opens and ends inside
        // trigger().
        runner.Then([](QDialog& d) { d.accept(); });
        a->trigger();
        ASSERT_FALSE(runner.titles.isEmpty()) << item.name;
        EXPECT_EQ(runner.titles.back(), QString::fromLatin1(item.title)) << item.name;
        EXPECT_TRUE(fs::exists(dir.file(item.file))) << item.file;
    }
    EXPECT_EQ(runner.unexpected + runner.unfinished, 0);
    form.SetRegisterMenuEnabled(false);
    // Separators are actions too and may count as enabled, so they are left out.
    for (QAction* a : form.registerMenu()->actions()) EXPECT_FALSE(a->isEnabled() && !a->isSeparator());
}

} // namespace
