// The channel's file dialogs on QFileDialog.
#include <QApplication>
#include <QEventLoop>
#include <QFileSystemModel>
#include <QTimer>
#include <gtest/gtest.h>

#include "base/codepage.h"
#include "base/ixport.h"
#include "base/ui/dialog_runner.h"
#include "base/ui/efile.h"
#include "base/ui/kit.h"
#include "tests/support/temp_dir.h"

namespace {

// Descriptions and pattern lists alternate between bars. A list's semicolons become blanks inside
// the parentheses Qt expects, and parentheses already in the description are not doubled.
TEST(EfileDialogs, FiltersBecomeQtNameFilters) {
    EXPECT_EQ(QtNameFilters("import/export|*.txt;*.exp;*.ixp"), QStringList{"import/export (*.txt *.exp *.ixp)"});
    // A description naming its patterns, with the extension of the start file appended.
    EXPECT_EQ(QtNameFilters("import/export (*.csv) |*.csv;*.CSV"), QStringList{"import/export (*.csv)"});
    // The extra parentheses keep the comma between the two list items from being taken as a
    // separator of macro arguments.
    EXPECT_EQ(QtNameFilters("html|*.htm;*.html|alla|*.*"), (QStringList{"html (*.htm *.html)", "alla (*.*)"}));
    EXPECT_TRUE(QtNameFilters("").isEmpty());
}

TEST(EfileDialogs, TheDialogStartsInTheFolderOfThePath) {
    testsupport::TempDir dir;
    // The start path names a file, but the dialog's directory must be its folder alone, here the
    // temporary folder without "lista.txt".
    const FileDialogRequest r = MakeFileDialogRequest(NoWindow, true, false, dir.file("lista.txt"),
                                                      "import/export|*.txt", "Spara fil som...", "txt");
    auto dlg = MakeFileDialog(r);
    EXPECT_EQ(dlg->windowTitle(), "Spara fil som...");
    EXPECT_EQ(dlg->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dlg->directory().absolutePath(), QString::fromStdString(dir.str()));
    EXPECT_EQ(dlg->defaultSuffix(), "txt");
    EXPECT_EQ(dlg->nameFilters(), QStringList{"import/export (*.txt)"});
    EXPECT_FALSE(dlg->filter() & QDir::CaseSensitive);

    // With the two flags swapped the request is for opening an existing file. The path is a folder
    // this time, and the caption goes in as Windows-1252 bytes and must come out as the same
    // Swedish text.
    const FileDialogRequest open = MakeFileDialogRequest(NoWindow, false, true, dir.str(), "", Ansi("Välj filnamn"), "");
    auto o = MakeFileDialog(open);
    EXPECT_EQ(o->fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(o->windowTitle(), QString::fromUtf8("Välj filnamn"));
}

TEST(EfileDialogs, PatternsMatchWithoutRegardToCase) {
    testsupport::TempDir dir;
    // The upper-case name must pass the lower-case pattern, and "c.doc" is there to prove that the
    // filter is applied at all.
    for (const char* name : {"A.TXT", "b.txt", "c.doc"}) testsupport::WriteFileBytes(dir.path() / name, "x");
    const FileDialogRequest r = MakeFileDialogRequest(NoWindow, false, true, dir.str(), "text|*.txt", "t", "");
    auto dlg = MakeFileDialog(r);
    auto* model = dlg->findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr);
    const QString folder = QString::fromStdString(dir.str());
    QEventLoop loop;
    // QFileSystemModel reads folders in a thread of its own, so the rows may come after show().
    // Connecting before show() makes sure that the signal is not missed.
    QObject::connect(model, &QFileSystemModel::directoryLoaded, &loop, [&](const QString& p) {
        if (p == folder) loop.quit();
    });
    // Bounds the wait: if the signal never comes, the test fails on its names after five seconds
    // instead of hanging.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    dlg->show();
    // Two files match, so the loop runs only while fewer than two rows are there.
    if (model->rowCount(model->index(folder)) < 2) loop.exec();
    QApplication::processEvents();
    QStringList shown;
    const QModelIndex root = model->index(folder);
    for (int i = 0; i < model->rowCount(root); ++i) shown << model->index(i, 0, root).data().toString();
    // Sorted, so the comparison doesn't depend on the order in which the model lists the files.
    shown.sort();
    EXPECT_EQ(shown, (QStringList{"A.TXT", "b.txt"}));
}

TEST(EfileDialogs, ChosenAndCancelledFilesComeBackAsPaths) {
    testsupport::TempDir dir;
    InstallFileDialogs();
    // A name with a letter Windows-1252 lacks comes back as the file system's bytes.
    const std::string file = dir.file("ut \xE2\x9C\x93.txt");
    {
        ScriptedDialogRunner runner;
        runner.Then([&](QDialog& d) {
            // The runner hands over a plain QDialog and the cast is unchecked: it holds only as
            // long as SelectFileToSave opens a QFileDialog.
            auto& fd = static_cast<QFileDialog&>(d);
            EXPECT_EQ(fd.directory().absolutePath(), QString::fromStdString(dir.str()));
            fd.selectFile(QString::fromUtf8("ut \u2713.txt"));
            d.accept();
        });
        TLongPathName path{};
        // The start name is given as UTF-8 bytes too, with a letter outside ASCII.
        path.assign(dir.file("start \xC3\xA5.txt"));
        EXPECT_TRUE(SelectFileToSave(NoWindow, path, "import/export|*.txt", "txt"));
        EXPECT_EQ(path.view(), file);
        EXPECT_EQ(runner.titles, QStringList{"Spara fil som..."});
    }
    {
        ScriptedDialogRunner runner;
        runner.Then([](QDialog& d) { d.reject(); });
        TLongPathName path{};
        path.assign(dir.file("start.txt"));
        // A cancelled dialog returns false and must leave the caller's path alone.
        EXPECT_FALSE(SelectFileToOpen(NoWindow, true, path, "import/export|*.txt", "txt"));
        EXPECT_EQ(path.view(), dir.file("start.txt"));  // the name the dialog started with
    }
    SetFileDialogRunner({});
}

}  // namespace
