// The main window as the program runs it: ProgramMain builds it with the
// Qt services installed, a test body drives its commands by object name
// inside the message loop and closes it, and the program's end runs. The
// message boxes, the folder chooser and the modal windows are scripted.
#include "shell/ui/main_form.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/ask_dialogs.h"
#include "base/codepage.h"
#include "base/config.h"
#include "base/ixport.h"
#include "base/messages.h"
#include "base/ui/dialog_runner.h"
#include "base/ui/kit.h"
#include "club/defaults.h"
#include "shell/instance_lock.h"
#include "shell/main_commands.h"
#include "shell/ui/main_menus.h"
#include "shell/ui/program_main.h"
#include "storage/file_block.h"
#include "storage/isam_status.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Answers every box as told and keeps what it showed; a question box may be
// made to fail by throwing (the failure escapes the command).
class Boxes : public MessageBoxes {
public:
    int Show(MessageBoxKind kind, std::string_view text) override {
        shown.emplace_back(std::string(MessageBoxCaption(kind)) + ": " + std::string(text));
        if (kind == MessageBoxKind::Question) {
            if (throwOnQuestion) throw std::runtime_error("kaputt");
            return answerYes ? MsgButtonYes : MsgButtonNo;
        }
        return MsgButtonOk;
    }
    std::vector<std::string> shown;
    bool answerYes = true;
    bool throwOnQuestion = false;
};

fs::path Home() { return fs::path(std::getenv("HOME")); }
fs::path ConfigFile() { return Home() / ".config" / "KanvoW64" / "KanvoW64.P64"; }
fs::path DefaultDataDir() { return Home() / "Documents" / "KanvoW64" / "data"; }

class MainFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Every test starts as a first start of the program.
        fs::remove_all(Home() / ".config" / "KanvoW64");
        fs::remove_all(Home() / "Documents" / "KanvoW64");
    }
    void TearDown() override {
        SetMessageBoxes(nullptr);
        SetAskDialogs(nullptr);
    }

    // Runs the program; body runs once the window is shown, then the window
    // is closed as by its close box. The exit code.
    int Run(const std::function<void(TMainForm&)>& body) {
        ProgramHooks hooks;
        hooks.servicesInstalled = [this] {
            SetMessageBoxes(&boxes);
            SetAskDialogs(&ask);
        };
        hooks.windowShown = [&body, this](TMainForm& w) {
            window = &w;
            QTimer::singleShot(0, &w, [&w, &body] {
                body(w);
                w.close();
            });
        };
        char name[] = "klubbregister";
        char* argv[] = {name, nullptr};
        const int code = ProgramMain(1, argv, hooks);
        window = nullptr;
        return code;
    }

    static std::string Status(TMainForm& w) {
        auto* bar = w.findChild<QWidget*>("datastatusbar");
        return FromQtLossy(bar->findChild<QLabel*>("value")->text());
    }
    static std::string Newest(TMainForm& w) { return std::string(w.history().text(0)); }
    static bool Enabled(TMainForm& w, const char* name) { return w.menus().Action(name)->isEnabled(); }

    // A club added through the club layer, as the club dialog adds one;
    // the club is left closed, as a later start would find it.
    static void AddClub(TMainForm& w, const std::string& name) {
        ClubData& club = w.club();
        club.CloseDatabaseFiles();
        club.NewInfoRec();
        club.CurInfo->Klubb = name;
        std::int32_t n = 0;
        club.WriteInfoRec(true, n);
        ASSERT_TRUE(IsamSuccess) << IsamError;
        club.CreateMemberFile();
        club.CloseDatabaseFiles();
        w.UpdateMenus();
    }

    Boxes boxes;
    ScriptedAskDialogs ask;
    TMainForm* window = nullptr;
};

TEST_F(MainFormTest, CaptionMenusAndToolbarAsTheTableSays) {
    std::vector<std::string> bar, tools;
    std::string caption;
    EXPECT_EQ(Run([&](TMainForm& w) {
                  caption = FromQtLossy(w.windowTitle());
                  for (QAction* a : w.menuBar()->actions()) bar.push_back(a->objectName().toStdString());
                  for (QAction* a : w.toolBar()->actions())
                      if (!a->isSeparator()) tools.push_back(FromQtLossy(a->text()));
              }),
              0);
    EXPECT_EQ(caption, MainCaption());
    EXPECT_EQ(caption.rfind("KanvoW64.2024 240416", 0), 0u) << caption;
    EXPECT_LE(caption.size(), 20u + 47u);
    EXPECT_EQ(bar, (std::vector<std::string>{"arkiv", "register1", "visningar", "rapporter1", "xregister"}));
    EXPECT_EQ(tools, (std::vector<std::string>{"medl", "tvl", "brev", "kopi"}));
    EXPECT_EQ(IxportCaption(), MainCaption());
}

TEST_F(MainFormTest, NewClubFileClubAndSeasonFromTheMenus) {
    const fs::path data = DefaultDataDir();
    EXPECT_EQ(Run([&](TMainForm& w) {
                  EXPECT_EQ(Status(w), "<datafiler saknas>");
                  EXPECT_FALSE(w.Trigger("new"));  // no club file: only "skapa nya" and "avsluta"
                  EXPECT_FALSE(w.Trigger("tbKopiera"));
                  EXPECT_FALSE(w.registerMenu()->menuAction()->isEnabled());

                  ASSERT_TRUE(w.Trigger("skapanya1"));  // nothing at stake: not asked
                  EXPECT_TRUE(boxes.shown.empty());
                  EXPECT_TRUE(fs::exists(data / "MedlZelm.DAT"));
                  EXPECT_EQ(Status(w), Ansi("<förening ej vald/inmatad>"));
                  EXPECT_TRUE(w.registerMenu()->menuAction()->isEnabled());
                  EXPECT_TRUE(Enabled(w, "tbKopiera"));
                  EXPECT_FALSE(Enabled(w, "kopiera1"));

                  AddClub(w, "OK Sydost");
                  EXPECT_EQ(FromQtLossy(w.menus().Action("v00")->text()), "OK Sydost");
                  ASSERT_TRUE(w.Trigger("v00"));
                  EXPECT_TRUE(w.menus().Action("v00")->isChecked());
                  EXPECT_EQ(Status(w), Ansi("Klubb: OK Sydost Säsong: <ej vald/använt> <inga medlemmar inmatade>"));
                  EXPECT_FALSE(Enabled(w, "fanmrapport"));

                  ASSERT_TRUE(w.Trigger("s03"));
                  EXPECT_EQ(Status(w), Ansi("Klubb: OK Sydost Säsong:  3 <inga medlemmar inmatade>"));
                  EXPECT_TRUE(w.menus().Action("s03")->isChecked());
                  EXPECT_FALSE(w.menus().Action("s01")->isChecked());
                  if (const char* shots = std::getenv("KLUBB_SHOT_DIR"))
                      w.grab().save(QString::fromLocal8Bit(shots) + "/main_form.png");
                  // The competition register: off in the menu (no members yet), on in
                  // the toolbar, where it opens over the window and closes.
                  EXPECT_FALSE(Enabled(w, "mnuTavlingar"));
                  EXPECT_TRUE(Enabled(w, "tbmedl"));
                  EXPECT_TRUE(Enabled(w, "tbTavlingar"));
                  {
                      ScriptedDialogRunner registers;
                      registers.Then([](QDialog& d) { d.findChild<QPushButton*>("closebtn")->click(); });
                      ASSERT_TRUE(w.Trigger("tbTavlingar"));
                      EXPECT_EQ(registers.titles, QStringList{QString::fromUtf8("tävlingsregister")});
                      EXPECT_EQ(registers.pending(), 0u);
                  }
                  // The same season again changes nothing but the history.
                  MessageLine = "samma igen";
                  ASSERT_TRUE(w.Trigger("s03"));
                  EXPECT_EQ(Newest(w), "samma igen");
                  EXPECT_EQ(Status(w), Ansi("Klubb: OK Sydost Säsong:  3 <inga medlemmar inmatade>"));
              }),
              0);
    // Closing wrote the configuration; the next start reopens club and season.
    ASSERT_TRUE(fs::exists(ConfigFile()));
    EXPECT_EQ(fs::file_size(ConfigFile()), ConfigFileSize);
    std::string status;
    EXPECT_EQ(Run([&](TMainForm& w) { status = Status(w); }), 0);
    EXPECT_EQ(status, Ansi("Klubb: OK Sydost Säsong:  3 <inga medlemmar inmatade>"));
}

TEST_F(MainFormTest, ClubDialogAndMemberRegisterFromTheWindow) {
    ScriptedDialogRunner runner;
    EXPECT_EQ(Run([&](TMainForm& w) {
                  ASSERT_TRUE(w.Trigger("skapanya1"));
                  runner.Then([](QDialog& d) {
                      d.findChild<QLineEdit*>("edklubb")->setText("OK Sydost");
                      d.findChild<QPushButton*>("ok")->click();
                  });
                  ASSERT_TRUE(w.Trigger("new"));
                  EXPECT_EQ(Status(w), Ansi("Klubb: OK Sydost Säsong: <ej vald/använt> <inga medlemmar inmatade>"));
                  EXPECT_TRUE(fs::exists(DefaultDataDir() / "Medl01.DAT"));

                  // The member register opens over the window and closes.
                  runner.Then([](QDialog& d) { d.findChild<QPushButton*>("closebtn")->click(); });
                  ASSERT_TRUE(w.Trigger("tbmedl"));
                  EXPECT_EQ(runner.titles.size(), 2);
                  EXPECT_EQ(runner.pending(), 0u);

                  // "&ändra" cancelled keeps the club.
                  runner.Then([](QDialog& d) {
                      d.findChild<QLineEdit*>("edklubb")->setText("annat namn");
                      d.findChild<QPushButton*>("cancel")->click();
                  });
                  ASSERT_TRUE(w.Trigger("change"));
                  EXPECT_EQ(Status(w), Ansi("Klubb: OK Sydost Säsong: <ej vald/använt> <inga medlemmar inmatade>"));

                  // A ninth club is refused before any dialog opens.
                  for (int k = 2; k <= MaxClubs; ++k) AddClub(w, "Klubb " + std::to_string(k));
                  ASSERT_TRUE(w.Trigger("new"));
                  EXPECT_EQ(Newest(w), Ansi("Max antal föreningar uppnått!"));
                  EXPECT_EQ(runner.unexpected, 0);
                  EXPECT_EQ(runner.titles.size(), 3);
              }),
              0);
}

TEST_F(MainFormTest, InfoPutsTheRecordSizesIntoTheHistory) {
    ScriptedDialogRunner runner;
    std::string newest;
    EXPECT_EQ(Run([&](TMainForm& w) {
                  runner.Then([](QDialog& d) { d.reject(); });
                  w.findChild<QPushButton*>("infobutton")->click();
                  newest = Newest(w);
              }),
              0);
    EXPECT_EQ(runner.titles.size(), 1);
    EXPECT_EQ(newest, "1=9220 2=1124 3=46611 4=1453 a=1600 b=200 c=200 d= 20");
}

TEST_F(MainFormTest, DataDirectoryChangedWithAClubOpen) {
    testsupport::TempDir a, b;
    ask.folders = {a.str(), b.str(), a.str()};
    EXPECT_EQ(Run([&](TMainForm& w) {
                  auto* dataDir = w.findChild<QPushButton*>("buttonDataLib");
                  // Folder B: a club file of its own with club 1 "IK Berga".
                  dataDir->click();
                  dataDir->click();
                  ASSERT_EQ(w.club().CurrentDataDir, b.str());
                  ASSERT_TRUE(w.Trigger("skapanya1"));
                  AddClub(w, "IK Berga");
                  // Folder A: club 1 "OK Sydost", opened with season 4.
                  dataDir->click();
                  ASSERT_EQ(w.club().CurrentDataDir, a.str());
                  ASSERT_TRUE(w.Trigger("skapanya1"));
                  AddClub(w, "OK Sydost");
                  ASSERT_TRUE(w.Trigger("v00"));
                  ASSERT_TRUE(w.Trigger("s04"));
                  // To B with the club open: its record goes back into A's club file.
                  ask.folders = {b.str(), a.str()};
                  dataDir->click();
                  EXPECT_EQ(Status(w), Ansi("<förening ej vald/inmatad>"));
                  // Closed in A before the choice, then B's club file opened.
                  EXPECT_EQ(std::string(w.history().text(1)), Ansi("Filerna stängda.."));
                  EXPECT_EQ(Newest(w), Ansi("Filerna öppna...."));
                  ASSERT_TRUE(w.Trigger("v00"));
                  EXPECT_EQ(Status(w), Ansi("Klubb: IK Berga Säsong: <ej vald/använt> <inga medlemmar inmatade>"));
                  // Back in A the club kept its season.
                  dataDir->click();
                  ASSERT_TRUE(w.Trigger("v00"));
                  EXPECT_EQ(Status(w), Ansi("Klubb: OK Sydost Säsong:  4 <inga medlemmar inmatade>"));
              }),
              0);
    EXPECT_EQ(ask.unanswered, 0);
    // The end stored the folder in use.
    std::string dir;
    EXPECT_EQ(Run([&](TMainForm& w) { dir = w.club().CurrentDataDir; }), 0);
    EXPECT_EQ(dir, a.str());
}

TEST_F(MainFormTest, AFailureEndsOnlyTheCommand) {
    EXPECT_EQ(Run([&](TMainForm& w) {
                  ASSERT_TRUE(w.Trigger("skapanya1"));
                  AddClub(w, "OK Sydost");
                  // The question of "skapa nya" fails unexpectedly.
                  boxes.throwOnQuestion = true;
                  ASSERT_TRUE(w.Trigger("skapanya1"));
                  ASSERT_FALSE(boxes.shown.empty());
                  EXPECT_EQ(boxes.shown.back(), "error: kaputt");
                  boxes.throwOnQuestion = false;
                  // The data are untouched and the window goes on.
                  ASSERT_TRUE(w.Trigger("v00"));
                  EXPECT_EQ(Status(w), Ansi("Klubb: OK Sydost Säsong: <ej vald/använt> <inga medlemmar inmatade>"));
                  // "skapa nya" answered No keeps the club as well.
                  boxes.answerYes = false;
                  ASSERT_TRUE(w.Trigger("skapanya1"));
                  EXPECT_EQ(Status(w), Ansi("Klubb: OK Sydost Säsong: <ej vald/använt> <inga medlemmar inmatade>"));
              }),
              0);
    EXPECT_TRUE(window == nullptr);
}

TEST_F(MainFormTest, AViewCommandPicksAndLeavesAViewerOverTheWindow) {
    ScriptedDialogRunner runner;
    EXPECT_EQ(Run([&](TMainForm& w) {
                  ASSERT_TRUE(w.Trigger("skapanya1"));
                  AddClub(w, "OK Sydost");
                  ASSERT_TRUE(w.Trigger("v00"));
                  ClubData& club = w.club();
                  club.NewMedlRec();
                  club.CurMedl->lastname = "Berg";
                  club.CurMedl->firstname = "Per";
                  club.CurMedl->aktiv = "H21";
                  club.CurMedl->persnr = "";
                  std::int32_t rec = 0;
                  club.AddMember(true, rec);
                  ASSERT_TRUE(IsamSuccess) << IsamError;
                  w.UpdateMenus();
                  runner.Then([](QDialog& d) {
                      d.findChild<QPushButton*>("allbtn")->click();
                      d.findChild<QPushButton*>("okBtn")->click();
                  });
                  ASSERT_TRUE(w.Trigger("klasskontroll2"));
                  EXPECT_EQ(runner.pending(), 0u);
                  QWidget* viewer = nullptr;
                  for (QWidget* c : w.findChildren<QWidget*>())
                      if (c->isWindow() && c->windowTitle().contains("klasskontroll")) viewer = c;
                  ASSERT_NE(viewer, nullptr);
                  EXPECT_TRUE(viewer->isVisible());
                  EXPECT_TRUE(viewer->windowTitle().startsWith(QString::fromUtf8("KanvoW64: klasskontroll: OK Sydost ")));
              }),
              0);
}

TEST_F(MainFormTest, CommandsWithoutTheirWindowsStayOff) {
    EXPECT_EQ(Run([&](TMainForm& w) {
                  ASSERT_TRUE(w.Trigger("skapanya1"));
                  AddClub(w, "OK Sydost");
                  ASSERT_TRUE(w.Trigger("v00"));
                  for (const CommandRow& row : MainCommandRows()) {
                      if (row.kind == EntryKind::SubMenu || row.kind == EntryKind::Separator) continue;
                      if (!OperationBuilt(row.op)) {
                          EXPECT_FALSE(w.menus().Action(row.name)->isEnabled()) << row.name;
                      }
                  }
              }),
              0);
}

TEST_F(MainFormTest, TheMemberLabelsStartFromTheReportsMenu) {
    ScriptedDialogRunner runner;
    EXPECT_EQ(Run([&](TMainForm& w) {
                  ASSERT_TRUE(w.Trigger("skapanya1"));
                  AddClub(w, "OK Sydost");
                  ASSERT_TRUE(w.Trigger("v00"));
                  EXPECT_FALSE(Enabled(w, "etiketter1")) << "no members yet";
                  ClubData& club = w.club();
                  club.NewMedlRec();
                  club.CurMedl->lastname = "Berg";
                  std::int32_t rec = 0;
                  club.AddMember(true, rec);
                  ASSERT_TRUE(IsamSuccess) << IsamError;
                  w.UpdateMenus();
                  // The batch asks for the member filter first; cancelled, nothing is printed.
                  runner.Then([](QDialog& d) { d.reject(); });
                  ASSERT_TRUE(w.Trigger("etiketter1"));
                  EXPECT_EQ(runner.titles.size(), 1);
                  EXPECT_EQ(runner.pending(), 0u);
                  EXPECT_EQ(runner.unexpected, 0);
              }),
              0);
}

TEST_F(MainFormTest, ASecondCopyIsRefusedAndCreatesNothing) {
    InstanceLock other(InstanceLockName);
    other.Acquire();
    ASSERT_TRUE(other.Held());
    bool shown = false;
    ProgramHooks hooks;
    hooks.servicesInstalled = [this] { SetMessageBoxes(&boxes); };
    hooks.windowShown = [&](TMainForm& w) {
        shown = true;
        QTimer::singleShot(0, &w, [&w] { w.close(); });
    };
    char name[] = "klubbregister";
    char* argv[] = {name, nullptr};
    EXPECT_EQ(ProgramMain(1, argv, hooks), 0);
    EXPECT_FALSE(shown);
    EXPECT_EQ(boxes.shown, std::vector<std::string>{"info: " + Ansi("medlzelm körs redan")});
    EXPECT_FALSE(fs::exists(Home() / ".config" / "KanvoW64"));
    EXPECT_FALSE(fs::exists(Home() / "Documents" / "KanvoW64"));
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
    EXPECT_TRUE(other.Held());
}

// Menus and tool tips are windows of their own and take no font from the main
// window: at 150 % every drop-down menu and submenu, its items, the tool tips,
// the menu bar, the toolbar (texts and pictures) and the message bar grow by
// the scale, and at 100 % the menus keep the look of Qt's own menu font.
TEST_F(MainFormTest, MenusToolTipsAndToolbarGrowWithTheScale) {
    struct Look {
        qreal size = 0;  // pixels or points, whichever the font is given in
        int height = 0;  // of a line of text
        int textWidth = 0;  // of the widest item text
        QSize item;         // the widest item's place in its menu
    };
    auto look = [](const QFont& f, const QMenu* m = nullptr) {
        Look l;
        l.size = f.pixelSize() > 0 ? f.pixelSize() : f.pointSizeF();
        l.height = QFontMetrics(f).height();
        if (m)
            for (QAction* a : m->actions()) {
                if (a->isSeparator()) continue;
                const int width = QFontMetrics(f).horizontalAdvance(a->text().remove('&'));
                if (width < l.textWidth) continue;
                l.textWidth = width;
                l.item = m->actionGeometry(a).size();
            }
        return l;
    };
    struct Seen {
        std::map<std::string, Look> menus;
        Look bar, tools, messages, tip;
        QSize icons;
    };
    auto see = [&](TMainForm& w, Seen& s) {
        for (const CommandRow& row : MainCommandRows())
            if (row.kind == EntryKind::SubMenu) {
                QMenu* m = w.menus().Menu(row.name);
                ASSERT_NE(m, nullptr) << row.name;
                s.menus[std::string(row.name)] = look(m->font(), m);
            }
        s.menus["xregister"] = look(w.registerMenu()->font(), w.registerMenu());
        s.bar = look(w.menuBar()->font());
        s.tools = look(w.toolBar()->findChild<QToolButton*>("tbmedl")->font());
        s.messages = look(w.messageBar()->findChild<QLabel*>("panel1")->font());
        s.tip = look(QToolTip::font());
        s.icons = w.toolBar()->iconSize();
    };
    Seen at100, at150;
    EXPECT_EQ(Run([&](TMainForm& w) {
                  EXPECT_EQ(FormScalePercent, 100);
                  see(w, at100);
                  w.findChild<QSpinBox*>("EditFormScale")->setValue(150);
              }),
              0);
    // At 100 % the menus show Qt's own menu font, as ever.
    QMenu plain;
    EXPECT_EQ(at100.menus.at("arkiv").size, look(plain.font()).size);
    EXPECT_EQ(Run([&](TMainForm& w) {
                  EXPECT_EQ(FormScalePercent, 150);
                  see(w, at150);
                  w.findChild<QSpinBox*>("EditFormScale")->setValue(100);
              }),
              0);
    ScalePopupFonts(100);
    FormScalePercent = 100;

    // A size given in pixels is rounded to a whole pixel.
    auto grown = [](const Look& a, const Look& b, const std::string& what) {
        EXPECT_NEAR(b.size, a.size * 1.5, 0.5) << what;
        EXPECT_GE(b.height, a.height * 1.5 - 1) << what;
    };
    ASSERT_EQ(at100.menus.size(), at150.menus.size());
    EXPECT_GE(at100.menus.size(), 12u);
    for (const auto& [name, small] : at100.menus) {
        const Look& big = at150.menus.at(name);
        grown(small, big, name);
        // The items grow by what their line grew and hold their texts whole.
        EXPECT_GE(big.item.height() - small.item.height(), big.height - small.height) << name;
        EXPECT_GT(big.item.width(), big.textWidth) << name;
        EXPECT_GT(big.textWidth, small.textWidth * 1.3) << name;
    }
    grown(at100.bar, at150.bar, "menu bar");
    grown(at100.tools, at150.tools, "toolbar");
    grown(at100.messages, at150.messages, "message bar");
    grown(at100.tip, at150.tip, "tool tip");
    EXPECT_EQ(at150.icons, at100.icons * 1.5);
}

} // namespace
