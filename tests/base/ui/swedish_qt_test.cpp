// Qt's own words in the program's dialogs are Swedish: standard buttons,
// our OK/Avbryt pair, and the labels of the widget-based file dialog that the
// old Swedish Qt catalogue does not know.
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

#include <cstdlib>

#include "base/codepage.h"
#include "base/ixport.h"
#include "base/ui/dialog_parts.h"
#include "base/ui/efile.h"
#include "base/ui/kit.h"
#include "base/ui/swedish_qt.h"
#include "tests/support/temp_dir.h"

namespace {

class SwedishQt : public ::testing::Test {
protected:
    void SetUp() override { InstallKit(); }
};

TEST_F(SwedishQt, StandardButtonsOfAButtonBoxAreSwedish) {
    const std::pair<QDialogButtonBox::StandardButton, const char*> cases[] = {
        {QDialogButtonBox::Ok, "OK"},       {QDialogButtonBox::Cancel, "Avbryt"}, {QDialogButtonBox::Yes, "Ja"},
        {QDialogButtonBox::No, "Nej"},      {QDialogButtonBox::Close, "Stäng"},   {QDialogButtonBox::Save, "Spara"},
        {QDialogButtonBox::Open, "Öppna"},  {QDialogButtonBox::Retry, "Försök igen"},
    };
    for (const auto& [which, word] : cases) {
        QDialogButtonBox box(which);
        ASSERT_TRUE(box.button(which));
        EXPECT_EQ(box.button(which)->text().toStdString(), word);
        EXPECT_EQ(SwedishButtonText(which).toStdString(), word);
    }
}

TEST_F(SwedishQt, OurOkCancelPairSaysAvbryt) {
    QDialog dialog;
    QDialogButtonBox* buttons = OkCancelButtons(&dialog);
    auto* ok = buttons->findChild<QPushButton*>("ok");
    auto* cancel = buttons->findChild<QPushButton*>("cancel");
    ASSERT_TRUE(ok && cancel);
    EXPECT_EQ(ok->text(), "OK");
    EXPECT_EQ(cancel->text(), "Avbryt");
}

TEST_F(SwedishQt, TheFileDialogShowsSwedishLabelsAndButtons) {
    testsupport::TempDir dir;
    const FileDialogRequest r = MakeFileDialogRequest(NoWindow, true, false, dir.file("lista.txt"),
                                                      "import/export|*.txt", "Spara fil som...", "txt");
    auto dlg = MakeFileDialog(r);
    dlg->show();
    QApplication::processEvents();
    auto* lookIn = dlg->findChild<QLabel*>("lookInLabel");
    ASSERT_TRUE(lookIn);
    EXPECT_EQ(lookIn->text(), "Leta i:");
    auto* box = dlg->findChild<QDialogButtonBox*>("buttonBox");
    ASSERT_TRUE(box);
    QStringList words;
    for (QAbstractButton* b : box->buttons()) words << b->text();
    // "&Spara" comes from Qt's own catalogue, "Avbryt" from ours.
    EXPECT_TRUE(words.contains("&Spara")) << words.join('|').toStdString();
    EXPECT_TRUE(words.contains("Avbryt")) << words.join('|').toStdString();
    if (const char* shot = std::getenv("KLUBB_SHOT")) dlg->grab().save(QString::fromLocal8Bit(shot));
}

// Texts the catalogue does not hold stay as they were, for the other
// catalogues to answer.
TEST_F(SwedishQt, UnknownTextsPassThrough) {
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "no such text here"), "no such text here");
    EXPECT_EQ(QCoreApplication::translate("NoSuchContext", "Cancel"), "Cancel");
}

} // namespace
