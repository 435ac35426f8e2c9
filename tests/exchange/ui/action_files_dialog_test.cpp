// The chooser's window is wired to its controller: the lists show its state,
// ">" and "<" act on the selected rows, a refused file shows its message in
// the status bar, OK hands the chosen files to the callback.
#include "exchange/ui/action_files_dialog.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFileSystemModel>
#include <QTreeView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/codepage.h"
#include "base/ui/dialog_runner.h"
#include "base/ui/kit.h"
#include "exchange/import_lists.h"
#include "tests/support/temp_dir.h"

namespace {

using testsupport::WriteFileBytes;

void Select(QListWidget* list, const QString& text) {
    const auto items = list->findItems(text, Qt::MatchStartsWith);
    ASSERT_EQ(items.size(), 1) << text.toStdString();
    items.front()->setSelected(true);
}

TEST(ActionFilesDialog, ShowsAndChoosesFiles) {
    testsupport::TempDir dir;
    WriteFileBytes(dir.file("klubb.mdl"), "; KanvoW64\r\n*Bas\r\n");
    WriteFileBytes(dir.file("klubb kopia.mdl"), "*Bas\r\n");
    WriteFileBytes(dir.file("medlemmar.TXT"), "*Personer\r\n");
    WriteFileBytes(dir.file("tävlingar.mdl"), Ansi("*Tävling\r\n"));
    WriteFileBytes(dir.file("anteckningar.txt"), "inget\r\n");

    ActionFilesChooser chooser(ImportCaption, ImportNotAllowed, ImportSorter, ImportFilter, dir.str());
    ActionFilesDialog dialog(nullptr, chooser);
    EXPECT_EQ(dialog.folderEdit()->text().toStdString(), dir.str());
    EXPECT_EQ(dialog.fileList()->count(), 5);
    EXPECT_EQ(dialog.filterBox()->count(), 2);
    auto* include = dialog.findChild<QPushButton*>("IncludeBtn");
    auto* exclude = dialog.findChild<QPushButton*>("excludeBtn");
    ASSERT_TRUE(include && exclude);
    EXPECT_FALSE(exclude->isEnabled());

    dialog.fileList()->clearSelection();
    Select(dialog.fileList(), "medlemmar");
    Select(dialog.fileList(), "klubb.mdl");
    Select(dialog.fileList(), "anteckningar");
    include->click();
    ASSERT_EQ(dialog.chosenList()->count(), 3);
    EXPECT_EQ(dialog.chosenList()->item(0)->text(), QString("01 *Bas........ klubb.mdl"));
    EXPECT_EQ(dialog.chosenList()->item(1)->text(), QString("02 *Personer... medlemmar.TXT"));
    EXPECT_TRUE(exclude->isEnabled());

    // A second club file is refused with its message.
    dialog.fileList()->clearSelection();
    Select(dialog.fileList(), "klubb kopia");
    include->click();
    EXPECT_EQ(dialog.chosenList()->count(), 3);
    EXPECT_EQ(dialog.statusBar()->currentMessage(), ToQt(Ansi("endast en förekomst tillåten")));
    dialog.show();
    QApplication::processEvents();
    if (const char* shot = std::getenv("KLUBB_SHOT")) dialog.grab().save(QString::fromLocal8Bit(shot));

    // "<" takes the selected line out.
    dialog.chosenList()->clearSelection();
    dialog.chosenList()->item(2)->setSelected(true);
    exclude->click();
    EXPECT_EQ(dialog.chosenList()->count(), 2);

    dialog.fileList()->clearSelection();
    Select(dialog.fileList(), QString::fromUtf8("tävlingar"));
    include->click();
    EXPECT_EQ(dialog.chosenList()->item(2)->text(), QString::fromUtf8("05 *Tävling.... tävlingar.mdl"));
    ASSERT_EQ(dialog.chosenList()->count(), 3);

    // "<<" and a new folder empty the list.
    dialog.findChild<QPushButton*>("excludeAllBtn")->click();
    EXPECT_EQ(dialog.chosenList()->count(), 0);
}

// The tree opens on the starting folder, scrolled to it once the folders on
// the way down are read, and is wide enough for a folder name.
TEST(ActionFilesDialog, TheTreeOpensScrolledToTheStartingFolder) {
    testsupport::TempDir dir;
    // Many folders before the starting one, so that it lies far down the tree.
    for (int i = 0; i < 120; ++i) std::filesystem::create_directories(dir.path() / ("mapp" + std::to_string(1000 + i)));
    const std::filesystem::path start = dir.path() / "zz utbyte" / "import";
    std::filesystem::create_directories(start);
    ActionFilesChooser chooser(ImportCaption, ImportNotAllowed, ImportSorter, ImportFilter, start.string());
    ActionFilesDialog dialog(nullptr, chooser);
    dialog.show();
    QTreeView* tree = dialog.tree();
    auto* model = static_cast<QFileSystemModel*>(tree->model());
    const QModelIndex target = model->index(QString::fromStdString(start.string()));
    ASSERT_TRUE(target.isValid());
    EXPECT_EQ(tree->currentIndex(), target);
    auto inView = [&] {
        const QRect r = tree->visualRect(model->index(QString::fromStdString(start.string())));
        return r.isValid() && tree->viewport()->rect().contains(r.center());
    };
    QElapsedTimer clock;
    clock.start();
    while (!inView() && clock.elapsed() < 5000) QApplication::processEvents(QEventLoop::AllEvents, 20);
    // Reading goes on in the background: the row stays in view.
    for (int i = 0; i < 20; ++i) QApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(inView());
    EXPECT_GE(tree->width(), 280);
    EXPECT_EQ(dialog.folderEdit()->text().toStdString(), start.string());
    if (const char* shot = std::getenv("KLUBB_SHOT")) dialog.grab().save(QString::fromLocal8Bit(shot));
}

TEST(ActionFilesDialog, OkHandsTheFilesToTheCallback) {
    testsupport::TempDir dir;
    WriteFileBytes(dir.file("b.mdl"), "*Personer\r\n");
    WriteFileBytes(dir.file("a.mdl"), "*Bas\r\n");
    InstallActionFilesDialog();
    ScriptedDialogRunner runner;
    runner.Then([](QDialog& d) {
        auto& dialog = static_cast<ActionFilesDialog&>(d);
        dialog.fileList()->selectAll();
        dialog.findChild<QPushButton*>("IncludeBtn")->click();
        dialog.findChild<QPushButton*>("btnOK")->click();
    });
    TLongPathName folder{};
    folder.assign(dir.str());
    std::vector<std::string> names;
    EXPECT_TRUE(SelectActionFiles(NoWindow, ImportCaption, ImportNotAllowed, ImportSorter, ImportFilter, folder,
                                  [&](WindowHandle, const std::string& n, const std::string&, int, int) { names.push_back(n); }));
    EXPECT_EQ(names, (std::vector<std::string>{"a.mdl", "b.mdl"}));
    EXPECT_EQ(runner.titles.size(), 1);
    SetActionFilesRunner({});
}

} // namespace
