// The menu bar and toolbar built from the command table on a window: object
// names, captions and separators, the toolbar's buttons; UpdateMenus' states
// applied from a club in a temporary folder (club names as captions, an '&'
// in a name shown as itself); commands triggered by object name only while
// they and their menus are enabled.
#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "base/codepage.h"
#include "club/file_care.h"
#include "shell/club_commands.h"
#include "shell/ui/main_menus.h"
#include "tests/club/club_fixture.h"

namespace {

// Stands in for the file-care services that the menu commands are run with. The folder choice
// answers at once with an empty path, so a test never waits for a dialog.
class NoFolders : public FileCareServices {
public:
    std::string ChooseFolder(void*, std::string_view, const std::string&) override { return {}; }
    // Reports 4294967296 bytes (4 GiB). The 1 is widened first because shifting a 32-bit int by 32
    // is undefined.
    std::int64_t AvailVirtualMem() override { return std::int64_t(1) << 32; }
};

// Lists a menu's captions in order with separators as "-", so one comparison covers texts,
// mnemonic '&' marks and grouping.
QStringList Texts(QMenu* m) {
    QStringList r;
    for (QAction* a : m->actions()) r << (a->isSeparator() ? "-" : a->text());
    return r;
}

class MainMenusTest : public clubtest::ClubTest {
protected:
    void SetUp() override {
        ClubTest::SetUp();
        auto* toolBar = new QToolBar(&window);
        window.addToolBar(toolBar);
        // The handler runs only when a command is triggered, by which time menus is assigned and
        // Update() may use it. It notes the name first, so ran shows which commands got through.
        menus = std::make_unique<MainMenus>(window.menuBar(), toolBar, [this](const CommandRow& row) {
            ran.emplace_back(row.name);
            RunClubCommand(*club, row, care, nullptr);
            // The season choice is picked out by its op, so its check mark is refreshed too.
            if (row.then == Closing::UpdateMenus || row.then == Closing::Inside || row.op == MainOp::SelectSeason)
                Update();
        });
        toolbar = toolBar;
    }
    void TearDown() override {
        // The menus go first, while the window's bars and the club their handler uses still exist.
        menus.reset();
        ClubTest::TearDown();
    }
    // Needed after a test changes the club directly; only commands run through the handler refresh
    // by themselves.
    void Update() { menus->Apply(ComputeMenuUpdate(*club)); }

    QMainWindow window;
    QToolBar* toolbar = nullptr;
    std::unique_ptr<MainMenus> menus;
    std::vector<std::string> ran;
    NoFolders care;
};

TEST_F(MainMenusTest, BuiltFromTheTable) {
    QStringList bar;
    for (QAction* a : window.menuBar()->actions()) bar << a->text();
    EXPECT_EQ(bar, (QStringList{"arkiv", "register", "visningar", "rapporter"}));
    EXPECT_EQ(Texts(menus->Menu("arkiv")),
              (QStringList{QString::fromUtf8("välj"), QString::fromUtf8("säsong"), "&ny", QString::fromUtf8("&ändra"),
                           "-", "importera", "-", "exportera", "-", QString::fromUtf8("filvård"), "-", "&radera", "-",
                           "avsluta"}));
    // The count includes separators, since Texts lists them as well.
    EXPECT_EQ(Texts(menus->Menu("rappmedlemmar1")).size(), 13);
    EXPECT_EQ(menus->Menu("arkiv")->menuAction()->statusTip(),
              QString::fromUtf8("databiblioteket för programmets filer och inställningar"));
    EXPECT_EQ(menus->Action("v03")->parent(), menus->Menu("select"));
    EXPECT_TRUE(menus->Action("s03")->isCheckable());
    EXPECT_EQ(window.findChild<QAction*>("raderaallamedl")->text(), "&radera alla medlemmar");

    QStringList buttons;
    // Qt's own extension button is also a QToolButton child of the toolbar; having no default
    // action, it is passed over.
    for (QToolButton* b : toolbar->findChildren<QToolButton*>())
        if (!b->objectName().isEmpty() && b->defaultAction()) buttons << b->objectName() + "=" + b->text();
    EXPECT_EQ(buttons, (QStringList{"tbmedl=medl", "tbTavlingar=tvl", "tbanmbrev=brev", "tbKopiera=kopi"}));
    auto* kopi = toolbar->findChild<QToolButton*>("tbKopiera");
    ASSERT_TRUE(kopi);
    EXPECT_GE(kopi->minimumWidth(), 62);
    EXPECT_EQ(kopi->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    EXPECT_EQ(kopi->toolTip(), QString::fromUtf8("säkerhetskopia"));
}

TEST_F(MainMenusTest, StatesFromTheClubAndCommandsByName) {
    // Without a club file the choices are disabled, so Trigger returns false and the handler is
    // not reached.
    club->OpenInfoFile();
    Update();
    EXPECT_FALSE(menus->Menu("select")->menuAction()->isEnabled());
    EXPECT_EQ(menus->Action("v00")->text(), "vakant");
    EXPECT_FALSE(menus->Trigger("v00"));
    EXPECT_FALSE(menus->Trigger("tbKopiera"));
    EXPECT_TRUE(ran.empty());

    // "skapa nya" then two clubs, one with an '&' in its name.
    EXPECT_TRUE(menus->Trigger("skapanya1"));
    EXPECT_TRUE(club->InfoFilePresent);
    AddClub("Berg & Dal OK");
    AddClub("OK Norra");
    // Leaves the clubs on file but none open, which sets the toolbar's copy command (on) apart
    // from the menu's (off).
    club->CloseDatabaseFiles();
    club->NewInfoRec();
    Update();
    // Qt reads a single '&' as a mnemonic mark, so the caption must double it to show one.
    EXPECT_EQ(menus->Action("v00")->text(), "Berg && Dal OK");
    EXPECT_TRUE(menus->Action("tbKopiera")->isEnabled());
    EXPECT_FALSE(menus->Action("kopiera1")->isEnabled());
    EXPECT_TRUE(menus->Action("new")->isEnabled());
    EXPECT_FALSE(menus->Trigger("datasql1"));  // never built

    // Club entries count from 0 and clubs from 1, so v01 selects club 2.
    EXPECT_TRUE(menus->Trigger("v01"));
    EXPECT_EQ(club->CurrentClub(), 2);
    EXPECT_TRUE(menus->Action("v01")->isChecked());
    EXPECT_FALSE(menus->Action("v00")->isChecked());
    EXPECT_TRUE(menus->Trigger("s03"));
    EXPECT_TRUE(club->SeasonFilesOpen);
    EXPECT_TRUE(menus->Action("s03")->isChecked());
    EXPECT_FALSE(menus->Action("s04")->isChecked());
    EXPECT_FALSE(menus->Action("mnuTavlingar")->isEnabled());  // no members
    // The refused triggers, datasql1 among them, left no entry.
    EXPECT_EQ(ran, (std::vector<std::string>{"skapanya1", "v01", "s03"}));

    // Pictures are saved only when the variable names a folder. popup() returns at once, unlike
    // exec(), so the open menus can be grabbed here.
    if (const char* shot = std::getenv("KLUBB_SHOT_DIR")) {
        window.resize(545, 200);
        window.show();
        window.grab().save(QString(shot) + "/main_menus.png");
        QMenu* arkiv = menus->Menu("arkiv");
        arkiv->popup(QPoint(0, 0));
        arkiv->grab().save(QString(shot) + "/arkiv.png");
        QMenu* select = menus->Menu("select");
        select->popup(QPoint(0, 0));
        select->grab().save(QString(shot) + "/select.png");
        select->close();
        arkiv->close();
    }
}

} // namespace
