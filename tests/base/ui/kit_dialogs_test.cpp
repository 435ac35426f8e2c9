// The folder chooser and the number question, driven through the dialog runner.
#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeView>
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "base/ask_dialogs.h"
#include "base/codepage.h"
#include "base/messages.h"
#include "base/sort.h"
#include "base/ui/ask_number.h"
#include "base/ui/dialog_runner.h"
#include "base/ui/folder_chooser.h"
#include "base/ui/kit.h"
#include "base/ui/message_boxes_qt.h"
#include "tests/support/temp_dir.h"

namespace {

// Installs the whole kit before each test and takes its process-wide hooks out afterwards, so a
// test that runs later starts without boxes or a sort hook bound to this one.
class KitDialogs : public ::testing::Test {
protected:
    void SetUp() override { InstallKit(); }
    void TearDown() override {
        SetAskDialogs(nullptr);
        SetMessageBoxes(nullptr);
        SetSortEventHook({});
    }
    // Serves each dialog a call opens with the next queued step, in order. A dialog without a step
    // counts as unexpected, and a step that leaves its dialog open counts as unfinished.
    ScriptedDialogRunner runner;
};

// The name is the button's Qt object name and must exist in the dialog, since the result of the
// search is used at once.
void Click(QDialog& d, const char* name) { d.findChild<QPushButton*>(name)->click(); }

TEST_F(KitDialogs, FolderChooserCancelGivesAnEmptyText) {
    testsupport::TempDir tmp;
    QString title;
    // The step runs inside GetDataDir, while the chooser is open, so the window title has to be
    // copied out here.
    runner.Then([&](QDialog& d) {
        title = d.windowTitle();
        Click(d, "cancel");
    });
    // The text goes in as the start folder and comes back as the choice, so Cancel has to empty it
    // as well as the return value.
    std::string dir = tmp.str();
    EXPECT_EQ(GetDataDir(NoWindow, Ansi("välj bibliotek"), dir), "");
    EXPECT_EQ(dir, "");
    EXPECT_EQ(title, QString::fromUtf8("välj bibliotek"));
    EXPECT_EQ(runner.unexpected + runner.unfinished, 0);
}

TEST_F(KitDialogs, FolderChooserOkGivesTheFolderShownOrChosen) {
    testsupport::TempDir tmp;
    std::filesystem::create_directory(tmp.path() / "klubb");
    const std::string sub = (tmp.path() / "klubb").string();
    // One step for each of the two calls below: the first accepts the start folder untouched, the
    // second selects the subfolder in the tree before OK.
    runner.Then([](QDialog& d) { Click(d, "ok"); })
        .Then([&](QDialog& d) {
            auto* chooser = static_cast<FolderChooser*>(&d);
            auto* model = static_cast<QFileSystemModel*>(chooser->tree()->model());
            chooser->tree()->setCurrentIndex(model->index(QString::fromStdString(sub)));
            Click(d, "ok");
        });
    std::string dir = tmp.str();
    EXPECT_EQ(GetDataDir(NoWindow, "", dir), tmp.str());
    EXPECT_EQ(GetDataDir(NoWindow, "", dir), sub);
    EXPECT_EQ(dir, sub);
}

TEST_F(KitDialogs, FolderChooserStartingAtAMissingFolderKeepsItsOwnStart) {
    runner.Then([](QDialog& d) { Click(d, "ok"); });
    std::string dir = "C:";  // a data folder written on another system
    // "C:" names no folder here, so OK without a choice gives the current folder instead of the
    // text passed in.
    EXPECT_EQ(GetDataDir(NoWindow, "", dir), QDir::currentPath().toStdString());
}

TEST_F(KitDialogs, FolderThatCannotBeReadIsNamedOnTheMessageLine) {
    // The permission bits don't stop root, so the read below would succeed and leave nothing to
    // report.
    if (geteuid() == 0) GTEST_SKIP() << "root reads every folder";
    testsupport::TempDir tmp;
    const auto locked = tmp.path() / "locked";
    std::filesystem::create_directory(locked);
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    MessageLine = "";
    FolderChooser chooser(nullptr, "", locked.string());
    // The folder is read in the constructor, so the rights can come back now; the checks need only
    // MessageLine.
    std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
    EXPECT_NE(MessageLine.str().find("\"" + locked.string() + "\""), std::string::npos) << MessageLine.str();
    // The quote must stand at position 2 or later. A missing quote would also pass here, but the
    // check above has ruled that out.
    EXPECT_GT(MessageLine.str().find('"'), 1u) << "the error's description comes first";
}

TEST_F(KitDialogs, FolderChooserShowsItsHintInItsStatusBar) {
    FolderChooser chooser(nullptr, "", "");
    chooser.show();
    // An enter event sent by hand stands in for the mouse, which the hint waits for.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(&chooser, &enter);
    EXPECT_EQ(chooser.statusBar()->currentMessage(), QString::fromUtf8("väljer biblioteket som  är öppnat"));
}

TEST_F(KitDialogs, AskNumberReturnsTheTypedNumber) {
    QString prompt, shown;
    runner.Then([&](QDialog& d) {
        prompt = d.findChild<QLabel*>("prompt")->text();
        auto* edit = d.findChild<QLineEdit*>("number");
        shown = edit->text();
        edit->setText("42");
        // Return in the edit works as OK, so this step needs no button click.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(edit, &enter);
    });
    EXPECT_EQ(AskNumber(NoWindow, 1, "Antal kopior:"), 42);
    EXPECT_EQ(prompt, "Antal kopior:");
    EXPECT_EQ(shown, "1");
    EXPECT_EQ(runner.unexpected + runner.unfinished, 0);
}

// An untouched field gives back the default itself. Text cut to 5 characters would turn -123456
// into "-1234", so parsing the field couldn't be relied on for wide numbers.
TEST_F(KitDialogs, AskNumberOkWithoutTypingGivesTheDefaultEvenAWideOne) {
    int maxLength = 0;
    runner.Then([&](QDialog& d) {
              maxLength = d.findChild<QLineEdit*>("number")->maxLength();
              Click(d, "ok");
          })
        .Then([](QDialog& d) { Click(d, "ok"); });
    EXPECT_EQ(AskNumber(NoWindow, 10001, ""), 10001);
    EXPECT_EQ(maxLength, 5);
    EXPECT_EQ(AskNumber(NoWindow, -123456, ""), -123456);
}

TEST_F(KitDialogs, AskNumberEscapeGivesTheDefaultAndNonsenseGivesZero) {
    QString prompt;
    QLineEdit* edit = nullptr;
    runner
        .Then([&](QDialog& d) {
            prompt = d.findChild<QLabel*>("prompt")->text();
            edit = d.findChild<QLineEdit*>("number");
            // Escape has to drop what was typed: the result is the default 5, not a number made
            // from this text.
            edit->setText("123456");
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(&d, &esc);
        })
        .Then([](QDialog& d) {
            // Text that is no whole number gives 0, neither the leading 12 nor the default 5.
            d.findChild<QLineEdit*>("number")->setText("12a");
            Click(d, "ok");
        });
    EXPECT_EQ(AskNumber(NoWindow, 5, ""), 5);
    // An empty prompt is replaced by the standard one.
    EXPECT_EQ(prompt, "Ange ett tal:");
    EXPECT_EQ(AskNumber(NoWindow, 5, ""), 0);
}

TEST_F(KitDialogs, InstallKitBringsTheMessageBoxesAndKeepsWindowsAliveDuringSorts) {
    // Without Qt boxes every question would count as not answered.
    EXPECT_NE(dynamic_cast<QtMessageBoxes*>(InstalledMessageBoxes()), nullptr);

    bool handled = false;
    // A queued call waits for event processing. Nothing before DoSort is meant to run events, so
    // the flag shows that the sort does.
    QMetaObject::invokeMethod(qApp, [&handled] { handled = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(StartSort(100));
    for (int r = 1; r <= 100; ++r) {
        SortItem item;
        item.ref = r;
        // The keys run from 999 down to 900. They arrive in falling order, so the sort has real
        // work to do.
        item.key = std::to_string(1000 - r);
        SortAddItem(item);
    }
    DoSort();
    EXPECT_TRUE(handled) << "pending events run while the sort works";
    EndSort();
}

// Blanks around the number and a single sign are accepted. Everything else gives 0, so a caller
// can't tell a typed 0 from an empty or faulty text.
TEST(NumberOfText, WholeNumbersOnly) {
    struct Case {
        const char* text;
        int number;
    } cases[] = {{"42", 42}, {" 7 ", 7}, {"-12", -12}, {"+3", 3}, {"", 0}, {"12a", 0}, {"1.5", 0}, {"+-1", 0}};
    for (const Case& c : cases) EXPECT_EQ(NumberOfText(c.text), c.number) << c.text;
}

} // namespace
