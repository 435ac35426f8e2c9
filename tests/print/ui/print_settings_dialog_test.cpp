// The settings dialog offscreen on a temporary configuration file: its tabs
// and their colours, the font and printer dialogs through the dialog runner,
// Esc saving as OK does, and pictures of every page for looking at
// (KLUBB_SHOT_DIR=/tmp/x).
#include "print/ui/print_settings_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QMouseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "base/codepage.h"
#include "base/config.h"
#include "base/messages.h"
#include "base/ui/dialog_runner.h"
#include "base/ui/kit.h"
#include "base/ui/printer.h"
#include "base/ui/qt_canvas.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Works TEKonfigDlg through its widgets and compares the outcome with the widgets themselves, with
// the global MainConfig and PrintConfig, and with the bytes of the configuration file. The fixture
// deletes the old folder and has a new file made before each test, so the expected texts are the
// defaults. The dialog reads its setting from the file, so a test that prepares PrintConfig writes
// the slot before it builds the dialog. Answers to modal dialogs are queued in a
// ScriptedDialogRunner before the click that opens them. FormScalePercent is global too: it is set
// before the dialog is built and put back to 100 at the end.
const QColor kRed(255, 0, 0);

// Without the environment variable this does nothing. The result of save is not looked at, so the
// folder must already exist for a picture to appear.
void Shot(QWidget& w, const QString& name) {
    if (const char* dir = std::getenv("KLUBB_SHOT_DIR")) w.grab().save(QString::fromUtf8(dir) + "/" + name + ".png");
}

class KonfigDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        char buf[4096];
        // The working directory belongs to the whole process, so it is remembered here and
        // restored in TearDown.
        ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
        oldCwd_ = buf;
        CompanyFolderName = "KanvoW64";
        InstallQtConfigServices();
        // The message lines are global; clearing them keeps text from an earlier test out of this
        // one.
        MessageLine = "";
        LastMessageLine = "";
        // Must come before initdefprini, which would otherwise meet the file of the previous test
        // with its changed values.
        fs::remove_all(fs::path(ConfigHomeFolder()) / "KanvoW64");
        initdefprini(OwnAppSlot, true, "MEDL");
        // Read after initdefprini, when the name of the file in use is known; PrintSlot later
        // opens the file by this path.
        configPath_ = std::string(ConfigFileName.view());
        ASSERT_TRUE(fs::exists(configPath_));
    }
    void TearDown() override {
        // TearDown also runs when an ASSERT in SetUp has failed, and then there may be no
        // configuration to close.
        if (MainConfig) ExitConfig();
        SetPrinterSystem(nullptr);
        ASSERT_EQ(chdir(oldCwd_.c_str()), 0);
    }
    // Copies setting n, counted from 1, out of the file on disk. Going past PrintConfig shows
    // whether a value was really saved and not just changed in memory. The file must reach at
    // least to the slot's offset plus the block size. The block takes several thousand bytes,
    // hence the heap.
    std::unique_ptr<PrintSettingBlock> PrintSlot(int n) const {
        const std::string file = testsupport::ReadFileBytes(configPath_);
        auto b = std::make_unique<PrintSettingBlock>();
        std::memcpy(b.get(), file.data() + PrintSettingOffset(n), PrintSettingBlock::Size);
        return b;
    }
    std::string oldCwd_;
    fs::path configPath_;
};

// A control the user sees as one piece (not a container, not a part of one).
bool IsLeaf(const QWidget* w) {
    // Widgets on a tab page that is not current count as invisible, so a caller has to show a page
    // before it collects its controls.
    if (!w->isVisible()) return false;
    const QWidget* p = w->parentWidget();
    // The line edit inside a spin box or the scroll buttons of a tab bar would otherwise be
    // reported as overlapping their own parent.
    if (p && (p->inherits("QAbstractSpinBox") || p->inherits("QTabBar") || p->inherits("QTabWidget"))) return false;
    // The inherits test accepts derived classes, so QPushButton and QCheckBox both pass as
    // QAbstractButton.
    return w->inherits("QAbstractButton") || w->inherits("QLineEdit") || w->inherits("QAbstractSpinBox") ||
           w->inherits("QLabel");
}

// Searches the children at any depth, so controls on either page are found, shown or not. An
// unknown name is reported and gives null, and callers use the result at once, so the name must
// match an object name in the dialog.
template <class W>
W* Find(QWidget& d, const char* name) {
    W* w = d.findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

TEST_F(KonfigDialogTest, TabsShowTheSettingNamesWithTheActiveOneRed) {
    // Settings count from 1 and tabs from 0, so setting 3 is tab(2). It has to be selected before
    // the dialog is built.
    MainConfig->setSelectedPrintSetting(3);
    TEKonfigDlg dialog(nullptr);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("inställningar"));
    SettingTabRow* tabs = dialog.reportTabs();
    EXPECT_EQ(tabs->tab(2)->text(), QString::fromUtf8("Courier.stående"));
    EXPECT_EQ(tabs->tab(2)->textColour(), kRed);
    EXPECT_NE(tabs->tab(0)->textColour(), kRed);
    EXPECT_EQ(dialog.labelTabs()->tab(0)->textColour(), kRed);
    EXPECT_EQ(dialog.pageTabColour(0), kRed);
    EXPECT_NE(dialog.pageTabColour(1), kRed);

    // A click on tab 5 saves setting 3 and shows setting 5.
    Find<QLineEdit>(dialog, "fottext")->setText(QStringLiteral("tredje"));
    tabs->tab(4)->click();
    EXPECT_EQ(tabs->tab(4)->textColour(), kRed);
    EXPECT_NE(tabs->tab(2)->textColour(), kRed);
    // Read from the file while the dialog is still open, which proves that changing tabs saves,
    // without waiting for accept.
    EXPECT_EQ(PrintSlot(3)->fottext(), "tredje");
    EXPECT_EQ(Find<QLineEdit>(dialog, "rapportnamn")->text(), QString::fromUtf8("Arial.stående"));
    EXPECT_EQ(MainConfig->selectedPrintSetting(), 5);

    dialog.pageControl()->setCurrentIndex(1);
    EXPECT_EQ(dialog.pageTabColour(1), kRed);
    EXPECT_NE(dialog.pageTabColour(0), kRed);

    // Sizes stored unsigned start at 0, the margins may go below.
    EXPECT_EQ(Find<QSpinBox>(dialog, "EtYh")->minimum(), 0);
    EXPECT_EQ(Find<QSpinBox>(dialog, "EtXdeln")->minimum(), 0);
    EXPECT_EQ(Find<QSpinBox>(dialog, "EtYmarg")->minimum(), -999);
    EXPECT_FALSE(Find<QPushButton>(dialog, "RapportDlgButton1")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>(dialog, "etikettDlgBtn1")->isEnabled());
    dialog.accept();
}

// A setting name longer than its tab ends in "…" instead of being cut at the
// tab's edge; a name that fits shows whole.
TEST_F(KonfigDialogTest, ALongSettingNameEndsInAnEllipsisOnItsTab) {
    for (int scale : {100, 150}) {
        SCOPED_TRACE(scale);
        FormScalePercent = static_cast<std::int16_t>(scale);
        TEKonfigDlg dialog(nullptr);
        dialog.show();
        // Lets the pending layout and resize events run, so that the tab's width below is its
        // final one.
        QApplication::processEvents();
        SettingTab* tab = dialog.reportTabs()->tab(6);
        tab->setText(QStringLiteral("Proprinter.A3.40,36 tecken per rad liggande"));
        const int room = tab->width() - 7;
        // Guards the test itself: if the name fitted at this scale, the checks for the ellipsis
        // would say nothing.
        ASSERT_GT(tab->fontMetrics().horizontalAdvance(tab->text()), room);
        EXPECT_TRUE(tab->shownText().endsWith(QChar(0x2026))) << tab->shownText().toStdString();
        EXPECT_LE(tab->fontMetrics().horizontalAdvance(tab->shownText()), room);
        // A short name on the same row is the counter-check that shortening happens just where it
        // is needed.
        EXPECT_EQ(dialog.reportTabs()->tab(2)->shownText(), QString::fromUtf8("Courier.stående"));
        dialog.accept();
    }
    FormScalePercent = 100;
}

TEST_F(KonfigDialogTest, AFontChosenKeepsWhenThePageIsLeftAndShownAgain) {
    TEKonfigDlg dialog(nullptr);
    dialog.show();
    QLineEdit* big = Find<QLineEdit>(dialog, "RaEditStorFont");
    EXPECT_EQ(big->text(), QStringLiteral("(14) \"Arial\""));
    // The field is written in the chosen face but stays at 12 points, whether the font is 14 or 20
    // points; the real size stands in the text.
    EXPECT_EQ(big->font().pointSize(), 12);
    {
        ScriptedDialogRunner runner;
        // The step is queued first because the click does not return until the modal font dialog
        // has closed. A pending count of 0 afterwards proves that the dialog did open.
        runner.Then([](QDialog& d) {
            QFont f(QStringLiteral("Liberation Mono"));
            f.setPointSize(20);
            static_cast<QFontDialog&>(d).setCurrentFont(f);
            d.accept();
        });
        Find<QPushButton>(dialog, "RaBitBtnStorFont")->click();
        EXPECT_EQ(runner.pending(), 0u);
    }
    EXPECT_EQ(big->text(), QStringLiteral("(20) \"Liberation Mono\""));
    EXPECT_EQ(big->font().family(), QStringLiteral("Liberation Mono"));
    EXPECT_EQ(big->font().pointSize(), 12);
    dialog.pageControl()->setCurrentIndex(1);
    dialog.pageControl()->setCurrentIndex(0);
    EXPECT_EQ(big->text(), QStringLiteral("(20) \"Liberation Mono\""));
    // Checked before accept, so the font must have reached slot 1 in the file by the time the page
    // has been left.
    EXPECT_EQ(PrintSlot(1)->printer.bigFont().faceName(), "Liberation Mono");
    dialog.accept();
}

// The print dialog accepted as it opens: the block's description is written
// anew and every other byte stays.
TEST_F(KonfigDialogTest, PrinterRoundTripKeepsTheOtherBytesOfTheBlock) {
    PrinterInfoBlock& rec = PrintConfig->printer;
    rec.setOrientation(2);
    rec.setColumnCount(3);
    // Marks single bytes inside the ranges compared below: 243 and 548 lie in 243 to 551, and 9597
    // lies in 9592 to 9599. A block rebuilt from defaults would lose them.
    rec.bytes()[243] = 0x5A;
    rec.bytes()[548] = 0x33;
    rec.bytes()[9597] = 0x44;
    rec.bigFont().setFaceName("Liberation Serif");
    struct Case {
        const char* device;  // stored before
        bool driverBytesStay;
    };
    // Asks the printer system for its default, which is what the dialog returns when accepted
    // untouched. The string is kept in a variable because the first case points into it.
    const std::string chosenDevice = ReadPrinterDescription([] {
        PrinterInfoBlock b{};
        InstalledPrinterSystem()->DescribeDefault(b);
        return b;
    }()).device;
    for (const Case& c : {Case{chosenDevice.c_str(), true}, Case{"Gammal skrivare", false}}) {
        PrinterDescription d = ReadPrinterDescription(rec);
        d.device = c.device;
        WritePrinterDescription(d, rec);
        // Driver bytes make sense just for the printer they came from. Each round stores five
        // recognisable ones, to see whether they outlive the dialog.
        rec.setDriverExtra(5);
        std::memcpy(rec.bytes() + PrinterInfoBlock::DriverDataAt, "\x01\x02\x03\x04\x05", 5);
        // A copy and not a reference, since the dialog changes the block that it is compared with.
        auto before = std::make_unique<PrinterInfoBlock>(rec);
        ASSERT_TRUE(OpenConfigFile());  // the dialog reads the setting from its slot
        WritePrintSetting(1);
        CloseConfigFile();

        TEKonfigDlg dialog(nullptr);
        dialog.show();
        ScriptedDialogRunner runner;
        runner.Then([](QDialog& d) {
            EXPECT_NE(qobject_cast<QPrintDialog*>(&d), nullptr);
            // Shown and laid out before the picture is taken, as the step runs before accept
            // closes the dialog.
            d.show();
            QApplication::processEvents();
            Shot(d, QStringLiteral("konfig_skrivare"));
            d.accept();
        });
        Find<QPushButton>(dialog, "RapportDlgButton2")->click();
        EXPECT_EQ(runner.pending(), 0u);
        dialog.accept();

        const PrinterInfoBlock& after = PrintConfig->printer;
        EXPECT_EQ(after.deviceName(), chosenDevice) << c.device;
        EXPECT_EQ(after.orientation(), 2);
        EXPECT_EQ(after.columnCount(), 3);
        EXPECT_TRUE(after.stored());
        // 552 - 243 = 309 bytes are compared, which takes in the font descriptions and two of the
        // marked bytes.
        EXPECT_EQ(std::memcmp(after.bytes() + 243, before->bytes() + 243, 552 - 243), 0) << c.device;  // fonts too
        EXPECT_EQ(std::memcmp(after.bytes() + 8965, before->bytes() + 8965, 3), 0);
        EXPECT_EQ(std::memcmp(after.bytes() + 9592, before->bytes() + 9592, 8), 0);
        // Compared through the reader and not byte by byte, because the description itself is
        // written anew.
        EXPECT_EQ(ReadPrinterDescription(after).marginLeft, ReadPrinterDescription(*before).marginLeft);
        // With the same device the length 5 and the bytes remain. After "Gammal skrivare" the
        // length must be 0 and the old data cleared as well, so that no printer gets another one's
        // driver bytes.
        if (c.driverBytesStay) {
            EXPECT_EQ(after.driverExtra(), 5u);
            EXPECT_EQ(std::memcmp(after.bytes() + PrinterInfoBlock::DriverDataAt, "\x01\x02\x03\x04\x05", 5), 0);
        } else {
            EXPECT_EQ(after.driverExtra(), 0u);
            EXPECT_EQ(after.bytes()[PrinterInfoBlock::DriverDataAt], 0);
        }
        // The page shows the printer of the device mode.
        EXPECT_EQ(PrintSlot(1)->printer.deviceName(), chosenDevice);
    }
}

TEST_F(KonfigDialogTest, EscSavesAsOkDoes) {
    TEKonfigDlg dialog(nullptr);
    dialog.show();
    dialog.pageControl()->setCurrentIndex(1);
    Find<QLineEdit>(dialog, "datornamn")->setText(QStringLiteral("kansliet"));
    Find<QSpinBox>(dialog, "Etcopies")->setValue(4);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent delivers the key directly, so the dialog has already handled it when the next line
    // runs.
    QApplication::sendEvent(&dialog, &esc);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(MainConfig->computerName(), "kansliet");
    // The page is stored counting from 1: tab index 1 is saved as 2 and comes back as index 1 in
    // the next dialog.
    EXPECT_EQ(MainConfig->settingsPage(), 2);
    const std::string file = testsupport::ReadFileBytes(configPath_);
    LabelSettingBlock slot;
    std::memcpy(&slot, file.data() + LabelSettingOffset(1), LabelSettingBlock::Size);
    EXPECT_EQ(slot.Etcopies(), 4);

    // The next opening starts on the label page.
    TEKonfigDlg next(nullptr);
    EXPECT_EQ(next.pageControl()->currentIndex(), 1);
    EXPECT_EQ(Find<QLineEdit>(next, "datornamn")->text(), QStringLiteral("kansliet"));
    next.accept();
}

TEST_F(KonfigDialogTest, EndPicturesLoadTheirFileOrTellItInTheStatusBar) {
    const fs::path dir = fs::path(ConfigHomeFolder()) / "bilder";
    fs::create_directories(dir);
    const fs::path bad = dir / "trasig.png";
    // The file exists but holds plain text, so it is the decoding that fails and not the search
    // for the file.
    testsupport::WriteFileBytes(bad, "ingen bild");
    QImage green(40, 30, QImage::Format_RGB32);
    green.fill(Qt::green);
    // The letter ö in the name tests the path on its way through Qt and the block; BMP keeps the
    // pixels exact for the colour check.
    const fs::path good = dir / "grön.bmp";
    ASSERT_TRUE(green.save(QString::fromStdString(good.string()), "BMP"));
    PrintConfig->setPictureFile(1, bad.string());
    ASSERT_TRUE(OpenConfigFile());
    WritePrintSetting(1);
    CloseConfigFile();

    TEKonfigDlg dialog(nullptr);
    dialog.show();
    EXPECT_EQ(Find<QStatusBar>(dialog, "StatusBarEKonfig")->currentMessage(),
              QStringLiteral("kan ej ladda filen \"%1\"").arg(QString::fromStdString(bad.string())));
    PictureBox* box = Find<PictureBox>(dialog, "PrBild2");
    // Picture 2 has no file yet and so shows the built-in one, untouched by the failure of picture
    // 1.
    EXPECT_EQ(box->image(), ReportPictureResource(2));

    ScriptedDialogRunner runner;
    runner.Then([&](QDialog& d) {
        static_cast<QFileDialog&>(d).selectFile(QString::fromStdString(good.string()));
        d.accept();
    });
    // A press and a release at the same point make up a click. On release no button is held any
    // more, hence NoButton in the last place.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), box->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), box->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(box, &press);
    QApplication::sendEvent(box, &release);
    EXPECT_EQ(runner.pending(), 0u);
    EXPECT_EQ(PrintConfig->pictureFile(2), good.string());  // the file system's bytes
    EXPECT_EQ(box->image().pixelColor(0, 0), QColor(Qt::green));
    dialog.accept();
}

// Pictures of every page and picture tab at 100 % and 150 %: no control may
// lie outside its page or over another.
TEST_F(KonfigDialogTest, PagesLookRight) {
    for (int scale : {100, 150}) {
        FormScalePercent = static_cast<std::int16_t>(scale);
        TEKonfigDlg dialog(nullptr);
        dialog.show();
        QApplication::processEvents();
        QTabWidget* pictures = Find<QTabWidget>(dialog, "PrBildPageControl");
        for (int page = 0; page < 2; ++page) {
            dialog.pageControl()->setCurrentIndex(page);
            QWidget* sheet = dialog.pageControl()->currentWidget();
            // The controls of the new page must be visible and laid out before IsLeaf and the
            // rectangles are asked for.
            QApplication::processEvents();
            std::vector<QWidget*> leaves;
            for (QWidget* w : sheet->findChildren<QWidget*>()) {
                if (!IsLeaf(w)) continue;
                // Controls can sit in nested containers, so positions are converted to the page's
                // coordinates before they are compared.
                const QRect r(w->mapTo(sheet, QPoint(0, 0)), w->size());
                EXPECT_TRUE(sheet->rect().contains(r)) << scale << " " << w->objectName().toStdString();
                leaves.push_back(w);
            }
            // Starting j after i takes each pair once and no control with itself: 10 controls give
            // 45 pairs.
            for (std::size_t i = 0; i < leaves.size(); ++i)
                for (std::size_t j = i + 1; j < leaves.size(); ++j) {
                    if (leaves[i]->isAncestorOf(leaves[j]) || leaves[j]->isAncestorOf(leaves[i])) continue;
                    const QRect a(leaves[i]->mapTo(sheet, QPoint(0, 0)), leaves[i]->size());
                    const QRect b(leaves[j]->mapTo(sheet, QPoint(0, 0)), leaves[j]->size());
                    // Neighbours that merely touch pass: a control at x 0 with width 10 covers 0
                    // to 9 and does not meet one that starts at 10.
                    EXPECT_FALSE(a.intersects(b)) << scale << " " << leaves[i]->objectName().toStdString() << " / "
                                                  << leaves[j]->objectName().toStdString();
                }
            if (page == 0) {
                for (int k = 0; k < 5; ++k) {
                    pictures->setCurrentIndex(k);
                    QApplication::processEvents();
                    Shot(dialog, QStringLiteral("konfig_%1_rapporter_bild%2").arg(scale).arg(k));
                }
                pictures->setCurrentIndex(0);
            } else {
                Shot(dialog, QStringLiteral("konfig_%1_etiketter").arg(scale));
            }
        }
        // Every button shows its caption whole, and OK grows with the scale.
        for (const char* name : {"RapportDlgButton1", "RapportDlgButton2", "etikettDlgBtn1", "etikettDlgBtn2", "BitBtn1"}) {
            QPushButton* b = Find<QPushButton>(dialog, name);
            // The 8 pixels leave some room for the button's frame beside the caption.
            EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(b->text()) + 8) << scale << " " << name;
        }
        // Integer division rounds the limits down: at 150 % OK must be at least 112 wide and 37
        // high.
        EXPECT_GE(Find<QPushButton>(dialog, "BitBtn1")->width(), 75 * scale / 100) << scale;
        EXPECT_GE(Find<QPushButton>(dialog, "BitBtn1")->height(), 25 * scale / 100) << scale;
        // The font descriptions are read whole.
        for (const char* name : {"RaEditStorFont", "EtEditLitenFont"}) {
            QLineEdit* e = Find<QLineEdit>(dialog, name);
            EXPECT_GE(e->width(), e->fontMetrics().horizontalAdvance(e->text())) << name;
        }
        dialog.accept();
    }
    FormScalePercent = 100;
}

} // namespace
