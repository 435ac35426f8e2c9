// The base main window offscreen: it builds, shows its bars and history,
// merges its menu behind a derived window's menus, runs its buttons and
// writes the configuration when the derived window ends.
#include "shell/ui/zelm_main_form.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "base/ask_dialogs.h"
#include "base/beep.h"
#include "base/config.h"
#include "base/messages.h"
#include "base/ui/dialog_runner.h"
#include "base/ui/kit.h"
#include "shell/launcher.h"
#include "shell/ui/about_boxes.h"
#include "shell/ui/zelm_main_form.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// What a derived main window does around the base.
class TestMainForm : public TZelmMainForm {
public:
    // The window's own menu exists before the base builds its parts, and ProgramInit comes before
    // ZelmFormCreate. Once the constructor is through, MainConfig and FormScalePercent hold what
    // the tests below read.
    TestMainForm() {
        menuBar()->addMenu(QStringLiteral("arkiv"));
        ProgramInit(OwnAppSlot);
        ZelmFormCreate();
    }
    // Both steps run while the base part of the object is still whole. The configuration file is
    // complete only after this, so a test that reads the file lets the form go out of scope first.
    ~TestMainForm() override {
        ProgramExit();
        ZelmFormDestroy();
    }
    // Counted in the override, so a click that reached only the base version would leave it at 0.
    int dataDirClicks = 0;
    using TZelmMainForm::editbuttonClick;

protected:
    void buttonDataLibClick() override {
        ++dataDirClicks;
        TZelmMainForm::buttonDataLibClick();
    }
};

class FakeLauncher : public ProgramLauncher {
public:
    // Records the path and reports success without starting anything, so the editor tests need no
    // real editor.
    int StartProgram(const std::string& path) override {
        started.push_back(path);
        return StartSucceeded;
    }
    bool OpenAddress(const std::string& address) override {
        opened.push_back(address);
        return openResult;
    }
    // Set to false by a test that wants the failure path of a link, where a beep is expected.
    bool openResult = true;
    std::vector<std::string> started, opened;
};

// Answers each message box with OK at once, so that no test stops to wait for a user.
class OkBoxes : public MessageBoxes {
public:
    int Show(MessageBoxKind, std::string_view) override { return MsgButtonOk; }
};

// A press and release of the left button at a point of the widget.
void Click(QWidget* w, QPoint at = QPoint(-1, -1)) {
    // A fatal assertion in a helper returns from the helper only: a missing widget is recorded as
    // a failure, no event is sent, and the calling test goes on.
    ASSERT_NE(w, nullptr);
    // A negative x, as in the default point, stands for the centre of the widget.
    if (at.x() < 0) at = w->rect().center();
    const QPointF local(at), global(w->mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    // The left button caused the event but is no longer held, hence NoButton as the state of the
    // buttons; the press above has LeftButton in both places.
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

// Saves a picture only when KLUBB_SHOT_DIR is set; an ordinary run writes nothing.
void Shot(QWidget& w, const char* name) {
    if (const char* dir = std::getenv("KLUBB_SHOT_DIR")) w.grab().save(QString::fromUtf8(dir) + "/" + name + ".png");
}

class ZelmMainFormTest : public ::testing::Test {
protected:
    // Home, configuration and documents all move below tmp_ before a form is built, so each test
    // starts without a stored configuration and leaves the user's own files alone.
    void SetUp() override {
        char buf[4096];
        ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
        oldCwd_ = buf;
        const fs::path home = tmp_.path() / "home";
        fs::create_directories(home / ".config");
        fs::create_directories(home / "Documents");
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
        setenv("XDG_DOCUMENTS_DIR", (home / "Documents").c_str(), 1);
        SetDocumentsFolder("");
        CompanyFolderName = "KanvoW64";
        configPath_ = home / ".config" / "KanvoW64" / "KanvoW64.P64";
        SetProgramLauncher(&launcher_);
        SetMessageBoxes(&boxes_);
        MessageLine = "";
        LastMessageLine = "";
        SetRandomPick({});
    }
    // launcher_ and boxes_ are members installed as plain pointers, so they are taken out here,
    // before the fixture object is destroyed. The working directory goes back to the one noted in
    // SetUp while tmp_ still exists.
    void TearDown() override {
        SetProgramLauncher(nullptr);
        SetMessageBoxes(nullptr);
        SetAskDialogs(nullptr);
        SetRandomPick({});
        ASSERT_EQ(chdir(oldCwd_.c_str()), 0);
    }
    // Reads n bytes at offset off of the configuration file as a number. A missing or partly
    // written file fails the size check and gives -1, which none of the expected values equals.
    long At(std::size_t off, int n) const {
        const std::string f = testsupport::ReadFileBytes(configPath_);
        if (f.size() != ConfigFileSize) return -1;
        long v = 0;
        // Little-endian: the loop starts at the highest byte. For the scale 150 the bytes are 96
        // 00 in hex, so v goes 0x00, then 0x0096, which is 150.
        for (int i = n - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(f[off + i]);
        return v;
    }

    testsupport::TempDir tmp_;
    std::string oldCwd_;
    fs::path configPath_;
    FakeLauncher launcher_;
    OkBoxes boxes_;
};

// The name must be the object name of an InfoBar inside the form, since the pointer found is used
// unchecked.
QString Value(QWidget& form, const char* bar) {
    return form.findChild<InfoBar*>(QString::fromLatin1(bar))->value();
}

// Two forms run one after the other in scopes of their own. The first writes the configuration
// when it is destroyed, the checks between the scopes read the file, and the second form starts
// from it.
TEST_F(ZelmMainFormTest, BuildsShowsBarsAndWritesTheConfigurationOnClose) {
    {
        TestMainForm form;
        form.show();
        EXPECT_EQ(FormScalePercent, 100);  // the offscreen screen is small
        // One owner handle is held while the form lives; the matching 0 after the scope shows that
        // the form gave it back.
        EXPECT_EQ(OwnerHandleDepth(), 1);
        EXPECT_EQ(Value(form, "datadirstatusbar"), QString::fromStdString(MainConfig->currentDataDir()));
        EXPECT_FALSE(Value(form, "PrEnvStatusbar").isEmpty());
        EXPECT_FALSE(Value(form, "etikettenvstatusbar").isEmpty());
        form.SetDataStatusText("<datafiler saknas>");
        EXPECT_EQ(Value(form, "datastatusbar"), QStringLiteral("<datafiler saknas>"));
        // The build text reached the history at start.
        EXPECT_TRUE(form.findChild<QLabel*>("panel1")->text().contains(QStringLiteral("medlemszelm")));

        // The register menu follows the window's own menus, once.
        form.menuBar()->addMenu(QStringLiteral("rapporter"));
        // Called twice on purpose: the second update must not add the register menu again. The
        // three entries are then arkiv, rapporter and the register menu, which comes last although
        // rapporter was added after the form was built.
        form.xMyMsgUpdate();
        form.xMyMsgUpdate();
        const QList<QAction*> top = form.menuBar()->actions();
        ASSERT_EQ(top.size(), 3);
        EXPECT_EQ(top[1]->text(), QStringLiteral("rapporter"));
        EXPECT_EQ(top[2], form.registerMenu()->menuAction());
        form.SetRegisterMenuEnabled(true);
        EXPECT_TRUE(form.registerMenu()->menuAction()->isEnabled());
        form.registerMenu()->adjustSize();
        Shot(*form.registerMenu(), "xregister_menu");
        for (QAction* a : form.registerMenu()->actions())
            if (!a->isSeparator()) {
                EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
            }
        form.SetRegisterMenuEnabled(false);
        EXPECT_FALSE(form.registerMenu()->menuAction()->isEnabled());
        // "konfig" opens the settings dialog; a report setting renamed there
        // shows in its bar afterwards.
        {
            ScriptedDialogRunner runner;
            // The script has to be queued before the click. The settings dialog runs inside the
            // click, so its title and the new bar text can be checked as soon as Click returns.
            runner.Then([](QDialog& d) {
                d.findChild<QLineEdit*>("rapportnamn")->setText(QStringLiteral("egen rapport"));
                d.accept();
            });
            ASSERT_TRUE(form.findChild<QPushButton*>("buttonKonfig")->isEnabled());
            Click(form.findChild<QPushButton*>("buttonKonfig"));
            EXPECT_EQ(runner.titles, QStringList{QString::fromUtf8("inställningar")});
            EXPECT_EQ(Value(form, "PrEnvStatusbar"), QStringLiteral("egen rapport"));
        }

        // Controls inside the window and not over each other.
        QWidget* client = form.centralWidget();
        std::vector<QWidget*> row;
        for (const char* n : {"buttonDataLib", "buttonKonfig", "editbutton", "infobutton", "EditFormScale", "quitbutton"})
            row.push_back(form.findChild<QWidget*>(n));
        for (std::size_t i = 0; i < row.size(); ++i) {
            EXPECT_TRUE(client->rect().contains(row[i]->geometry())) << i;
            if (i) {
                // right() of a QRect is left + width - 1, so a control at 0 with width 10 ends at
                // 9 and its neighbour may start at 10. Touching is allowed, sharing a pixel is
                // not.
                EXPECT_LT(row[i - 1]->geometry().right(), row[i]->geometry().left()) << i;
            }
        }
        EXPECT_LT(row[0]->geometry().bottom(), form.messageBar()->geometry().top());
        Shot(form, "zelm_main_100");

        form.move(33, 44);
        // The new scale is only stored, the running window keeps its size. That is why the file
        // holds scale 150 together with the width 545 of a window at 100 %.
        form.findChild<QSpinBox*>("EditFormScale")->setValue(150);
        form.close();
    }
    EXPECT_EQ(OwnerHandleDepth(), 0);
    // The configuration is gone with the form, so from here on the values can come only from the
    // file.
    EXPECT_EQ(MainConfig, nullptr);
    EXPECT_EQ(At(60224, 2), 150);
    EXPECT_EQ(At(60236, 4), 545);
    EXPECT_GT(At(60240, 4), 312);  // the client and the menu bar
    EXPECT_EQ(At(60228, 4) == 33 && At(60232, 4) == 44, true);

    // The stored scale rules the next start.
    {
        TestMainForm form;
        form.show();
        EXPECT_EQ(FormScalePercent, 150);
        // 545 at 150 % is 817.5, which rounds to 818.
        EXPECT_EQ(form.centralWidget()->width(), 818);
        EXPECT_EQ(form.findChild<QSpinBox*>("EditFormScale")->value(), 150);
        EXPECT_EQ(form.findChild<InfoBar*>("datadirstatusbar")->geometry(), QRect(0, 96, 818, 33));
        const QRect quit = form.findChild<QWidget*>("quitbutton")->geometry();
        EXPECT_EQ(quit.left(), 675);
        EXPECT_LE(quit.right(), form.centralWidget()->width());
        Shot(form, "zelm_main_150");
        // Resizing keeps the anchors: the quit button stays at the right edge.
        form.resize(form.width() + 100, form.height() + 40);
        // Lets pending resize and layout events run before the geometry is read. The window grew
        // by 100, so the quit button moves from 675 to 775 and the bar widens from 818 to 918.
        QApplication::processEvents();
        EXPECT_EQ(form.findChild<QWidget*>("quitbutton")->geometry().left(), 775);
        EXPECT_EQ(form.findChild<InfoBar*>("datadirstatusbar")->width(), 918);
        form.findChild<QSpinBox*>("EditFormScale")->setValue(100);
    }
    // A global that outlives the form; it is put back so that code running later does not start
    // from 150.
    FormScalePercent = 100;
}

// The build line pushed behind a short message shows whole in the second
// panel, at 100 % and 150 %, and every panel's tooltip holds its text; a
// long control hint shows whole in the first panel while it lasts.
TEST_F(ZelmMainFormTest, TheBuildLineShowsWholeBehindAShortMessageAndAHint) {
    // The scale is the stored one: each form stores the next one's.
    for (const int scale : {100, 150}) {
        TestMainForm form;
        form.show();
        EXPECT_EQ(FormScalePercent, scale);
        // The arguments have the form of the __DATE__ and __TIME__ macros; fixed values keep the
        // length of the text the same in every run.
        const std::string build = BuildIdentText("Dec 27 2026", "03:05:00");
        // The build line goes first, so that the short message pushes it into the second panel.
        form.doStatusBar(build);
        form.doStatusBar("Filerna sparade");
        QApplication::processEvents();
        auto sum = [&] {
            int w = 0;
            for (int i = 1; i <= MessageHistory::Panels; ++i)
                w += form.findChild<QLabel*>(QStringLiteral("panel%1").arg(i))->width();
            return w;
        };
        // Compares the text with the contents rectangle and not the whole label, because a frame
        // or margins take room that the text cannot use.
        auto whole = [](const QLabel* p) {
            return p->contentsRect().width() >= p->fontMetrics().horizontalAdvance(p->text());
        };
        auto* first = form.findChild<QLabel*>("panel1");
        auto* second = form.findChild<QLabel*>("panel2");
        ASSERT_TRUE(first && second);
        EXPECT_EQ(second->text(), ToQt(build));
        EXPECT_TRUE(whole(second)) << scale;
        EXPECT_EQ(second->toolTip(), ToQt(build));
        EXPECT_LE(sum(), form.messageBar()->width()) << scale;
        Shot(form, scale == 100 ? "history_100" : "history_150");

        // A long control hint takes the room it needs in the first panel; one
        // longer than the bar ends in "…" with the whole hint in the tooltip;
        // leaving the control brings the build line back whole.

        const QString hint = form.findChild<QSpinBox*>("EditFormScale")->statusTip();
        // A precondition of what follows: a hint that already fitted its usual share would not
        // show that the panel grows.
        ASSERT_GT(first->fontMetrics().horizontalAdvance(hint), first->width()) << "longer than the panel's share";
        QStatusTipEvent tip(hint);
        // Sends the event straight to the form, as if the pointer had entered the control.
        // sendEvent returns after the handling; processEvents then lets the new panel widths take
        // effect.
        QApplication::sendEvent(&form, &tip);
        QApplication::processEvents();
        EXPECT_EQ(first->text(), hint) << scale;
        EXPECT_TRUE(whole(first)) << scale;
        EXPECT_EQ(first->toolTip(), hint);
        EXPECT_LE(sum(), form.messageBar()->width()) << scale;
        Shot(form, scale == 100 ? "hint_100" : "hint_150");

        const QString longer = hint + QStringLiteral(" ") + hint + QStringLiteral(" ") + hint;
        QStatusTipEvent longTip(longer);
        QApplication::sendEvent(&form, &longTip);
        QApplication::processEvents();
        // U+2026 is the ellipsis character, a single character and not three dots. The shortened
        // text itself must still fit, which the next check covers.
        EXPECT_TRUE(first->text().endsWith(QChar(0x2026))) << first->text().toStdString();
        EXPECT_TRUE(whole(first)) << scale;
        EXPECT_EQ(first->toolTip(), longer);
        EXPECT_LE(sum(), form.messageBar()->width()) << scale;

        // An empty tip is what Qt sends when the pointer leaves. The braces matter: with round
        // brackets the line would declare a function and not an object.
        QStatusTipEvent none{QString()};
        QApplication::sendEvent(&form, &none);
        QApplication::processEvents();
        EXPECT_EQ(first->text(), QStringLiteral("Filerna sparade"));
        EXPECT_EQ(second->text(), ToQt(build));
        EXPECT_TRUE(whole(second)) << scale;
        EXPECT_LE(sum(), form.messageBar()->width()) << scale;
        // Stored when the form ends: the first pass leaves 150 for the second, and the second
        // leaves 100.
        form.findChild<QSpinBox*>("EditFormScale")->setValue(scale == 100 ? 150 : 100);
        form.close();
    }
    FormScalePercent = 100;
}

TEST_F(ZelmMainFormTest, HistoryAndHints) {
    TestMainForm form;
    form.show();
    form.doStatusBar("ett");
    form.doStatusBar("två");
    // An empty message is ignored; had it been pushed, "två" would end up in panel 3 and "ett"
    // would be gone.
    form.doStatusBar("");
    MessageLine = "tre";
    form.xMyMsgUpdate();
    // MessageLine still holds the message taken by the first call, so this call must not add "tre"
    // again.
    form.xMyMsgUpdate();
    auto panel = [&](int i) { return form.findChild<QLabel*>(QStringLiteral("panel%1").arg(i))->text(); };
    EXPECT_EQ(panel(1), QStringLiteral("tre"));
    EXPECT_EQ(panel(2), ToQt("två"));
    EXPECT_EQ(panel(3), QStringLiteral("ett"));
    const int w = form.messageBar()->width();
    // The quarter is taken first, as a whole number, and then doubled. A bar of 545 gives 545 / 4
    // = 136 and so 272 for the newest message.
    EXPECT_EQ(form.findChild<QLabel*>("panel1")->width(), 2 * (w / 4));
    EXPECT_EQ(form.messageBar()->toolTip(), QStringLiteral("tre"));

    // A control's hint shows in the first panel; leaving it brings the message back.
    QStatusTipEvent tip(QStringLiteral("avluta programmet"));
    QApplication::sendEvent(&form, &tip);
    EXPECT_EQ(panel(1), QStringLiteral("avluta programmet"));
    QStatusTipEvent none{QString()};
    QApplication::sendEvent(&form, &none);
    EXPECT_EQ(panel(1), QStringLiteral("tre"));
    // MessageLine is global; emptied so that the message does not turn up in the next form.
    MessageLine = "";
}

TEST_F(ZelmMainFormTest, ButtonsAndLinks) {
    TestMainForm form;
    form.show();
    CountingBeeper beeper;
    ScopedBeeper scoped(&beeper);

    // datadir: the chooser's folder, one trailing '/' less, into the bar.
    const fs::path folder = tmp_.path() / "klubb";
    fs::create_directories(folder);
    ScriptedAskDialogs dialogs;
    SetAskDialogs(&dialogs);
    // One answer for each click on the button: a folder with a trailing '/', then an empty string,
    // which stands for a cancelled chooser.
    dialogs.folders = {folder.string() + "/", ""};
    Click(form.findChild<QPushButton*>("buttonDataLib"));
    EXPECT_EQ(form.dataDirClicks, 1);
    EXPECT_EQ(MainConfig->currentDataDir(), folder.string());
    EXPECT_EQ(Value(form, "datadirstatusbar"), QString::fromStdString(folder.string()));
    Click(form.findChild<QPushButton*>("buttonDataLib"));
    EXPECT_EQ(MainConfig->currentDataDir(), folder.string());  // cancelled

    // editor: no "editzelm" beside the test, so the stand-in on the search
    // path, by absolute path; nothing shown on success. Without any editor
    // the failure goes into the history.
    const fs::path editors = tmp_.path() / "editors";
    fs::create_directories(editors);
    testsupport::WriteFileBytes(editors / "mousepad", "#!/bin/sh\n");
    // The file only has to exist and be executable to be found; FakeLauncher records its path and
    // never runs it.
    fs::permissions(editors / "mousepad", fs::perms::owner_all);
    // Copied into a string, because setenv below may make the pointer from getenv invalid. The
    // null check is needed, since a string cannot be built from a null pointer.
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    // With this one folder as the whole search path, editors installed on the machine cannot be
    // picked.
    setenv("PATH", editors.c_str(), 1);
    const QString before = form.findChild<QLabel*>("panel1")->text();
    form.editbuttonClick();
    ASSERT_EQ(launcher_.started.size(), 1u);
    EXPECT_EQ(launcher_.started.back(), (editors / "mousepad").string());
    EXPECT_EQ(form.findChild<QLabel*>("panel1")->text(), before);
    // A folder that was never created, so the search finds no editor.
    setenv("PATH", (tmp_.path() / "none").c_str(), 1);
    form.editbuttonClick();
    EXPECT_TRUE(form.findChild<QLabel*>("panel1")->text().startsWith(QStringLiteral("winexecfel: ")));
    EXPECT_EQ(beeper.count, 1);
    // Back to zero, so that the checks below count only beeps from the links.
    beeper.count = 0;
    setenv("PATH", oldPath.c_str(), 1);

    // links: the addresses, and only a beep when the desktop cannot open one.
    Click(form.findChild<QLabel*>("Label1"));
    Click(form.findChild<QLabel*>("Label2"));
    ASSERT_EQ(launcher_.opened.size(), 2u);
    EXPECT_EQ(launcher_.opened[0], WebLinkAddress());
    EXPECT_EQ(launcher_.opened[1], MailLinkAddress("KanvoW64"));
    EXPECT_EQ(beeper.count, 0);
    launcher_.openResult = false;
    Click(form.findChild<QLabel*>("Label5"));
    EXPECT_EQ(launcher_.opened.back(), ManualLinkAddress());
    EXPECT_EQ(beeper.count, 1);
}

TEST_F(ZelmMainFormTest, InfoShowsEitherAboutBox) {
    TestMainForm form;
    form.show();
    ScriptedDialogRunner runner;
    // A fixed pick in place of a random one: 0 leads to AboutBox, and 1 further down to AboutBoxX.
    SetRandomPick([](int) { return 0; });
    runner.Then([](QDialog& d) {
        EXPECT_EQ(d.objectName(), QStringLiteral("AboutBox"));
        EXPECT_EQ(d.windowTitle(), QStringLiteral("medlemszelm w64"));
        EXPECT_EQ(d.findChild<QLabel*>("Version")->text(), QStringLiteral("ver  2024"));
        EXPECT_EQ(d.findChild<QLabel*>("ProductName")->text(), QStringLiteral("KanvoW64"));
        // Four line breaks mean five lines of text.
        EXPECT_EQ(d.findChild<QLabel*>("Comments")->text().count('\n'), 4);
        Shot(d, "about_plain");
        Click(d.findChild<QPushButton*>("OKButton"));
    });
    Click(form.findChild<QPushButton*>("infobutton"));

    SetRandomPick([](int) { return 1; });
    runner.Then([](QDialog& d) {
        EXPECT_EQ(d.objectName(), QStringLiteral("AboutBoxX"));
        const QList<QRadioButton*> rows = d.findChildren<QRadioButton*>();
        ASSERT_GE(rows.size(), 2);
        EXPECT_TRUE(rows[1]->isChecked());
        Shot(d, "about_family");
        // A click on a control leaves it open, one on the background closes it.
        Click(rows[3]);
        EXPECT_TRUE(d.isVisible());
        // The point has to hit bare background, since a click on a control leaves the box open.
        // This click is what ends the dialog and lets the outer click on infobutton return.
        Click(&d, QPoint(232, 200));
    });
    Click(form.findChild<QPushButton*>("infobutton"));
    // Both scripts ended their dialog themselves, and no dialog came up without a script.
    EXPECT_EQ(runner.unfinished, 0);
    EXPECT_EQ(runner.unexpected, 0);
    EXPECT_EQ(runner.titles.size(), 2);
}

} // namespace
