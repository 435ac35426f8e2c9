// A sheet of labels and one form of each giro kind printed through the Qt
// canvas into PDF files, checked with qpdf and poppler. To look at them:
// LABEL_PDF_DIR=/some/folder keeps a copy of each file there.
#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "base/codepage.h"
#include "base/config.h"
#include "base/report.h"
#include "base/ui/qt_canvas.h"
#include "print/giro.h"
#include "print/label_sheet.h"
#include "tests/support/pdf_tools.h"
#include "tests/support/temp_dir.h"

namespace {

using testsupport::Squeezed;
using testsupport::Tool;
using testsupport::ToolRun;

// The text without any blank: pdftotext spaces the boxes of one field freely.
std::string NoBlanks(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != ' ' && c != '\n') out += c;
    return out;
}

class LabelPdfTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallQtReportServices();
        CurrentReportServices().programName = [] { return std::string("KanvoW64"); };
        savedLabelConfig_ = LabelConfig;
        LabelConfig = &setting_;
    }
    void TearDown() override {
        printerexit(true);
        SetReportPdfFile({});
        LabelConfig = savedLabelConfig_;
    }

    // The setting of slot n, printing to the PDF file `name` in the temporary folder.
    QString Setting(int n, const std::string& name) {
        LabelSettingDefaultsInto(n, setting_, main_);
        const QString pdf = QString::fromStdString(dir.file(name));
        SetReportPdfFile(pdf);
        return pdf;
    }

    // Checks the file and gives its text.
    std::string Checked(const QString& pdf, int pages) {
        EXPECT_TRUE(QFile::exists(pdf)) << pdf.toStdString();
        const ToolRun check = Tool("/usr/bin/qpdf", {"--check", pdf});
        EXPECT_EQ(check.exitCode, 0) << check.out;
        const ToolRun info = Tool("/usr/bin/pdfinfo", {pdf});
        EXPECT_NE(Squeezed(info.out).find("Pages: " + std::to_string(pages) + "\n"), std::string::npos) << info.out;
        if (const char* keep = std::getenv("LABEL_PDF_DIR"))
            QFile::copy(pdf, QString::fromLocal8Bit(keep) + "/" + QFileInfo(pdf).fileName());
        const ToolRun text = Tool("/usr/bin/pdftotext", {"-layout", pdf, "-"});
        EXPECT_EQ(text.exitCode, 0) << text.out;
        return text.out;
    }

    testsupport::TempDir dir;
    ConfigMainBlock main_{};
    LabelSettingBlock setting_{};

private:
    LabelSettingBlock* savedLabelConfig_ = nullptr;
};

TEST_F(LabelPdfTest, ASheetOfLabelsWithAddressesAWrappedTextAndAPicture) {
    const QString pdf = Setting(1, "etiketter.pdf");  // "Laser 3x8"
    QImage logo(240, 120, QImage::Format_RGB32);
    logo.fill(QColor(255, 220, 0));
    {
        QPainter p(&logo);
        p.fillRect(20, 20, 200, 80, QColor(0, 90, 160));
    }
    const std::string logoFile = dir.file(AnsiToUtf8("m\xE4rke.png"));
    ASSERT_TRUE(logo.save(QString::fromStdString(logoFile)));

    const std::string labels[] = {
        Ansi("Orienteringsklubben Skogen\r\nBox 123\r\n123 45 Byn\r\n"),
        Ansi("Anna Andersson\rStorgatan 1\r123 45 Byn"),  // an address label: lone CRs
        Ansi("Välkommen till klubbens årsmöte i klubbstugan torsdagen den 12 mars klockan 19.00!\r\n"),
        "BITMAP" + Utf8ToAnsi(logoFile) + "\r\n",
        "Kort",
    };
    ASSERT_TRUE(StartLabelSheet("etiketter", NoWindow));
    for (const std::string& l : labels) RunLabelSheet(PrintLabel, const_cast<std::string*>(&l), "", 0);
    StopLabelSheet();
    EXPECT_EQ(LabelJob().labelCount, 5);

    const std::string text = Checked(pdf, 1);
    // The club's name is wider than the label in the big font: it wraps.
    for (const char* piece : {"Orienteringsklubben", "Skogen", "Box 123", "Anna Andersson", "Storgatan 1",
                              "årsmöte", "Kort"})
        EXPECT_NE(text.find(piece), std::string::npos) << piece << "\n" << text;
    const ToolRun images = Tool("/usr/bin/pdfimages", {"-list", pdf});
    EXPECT_NE(images.out.find("\n   1 "), std::string::npos) << images.out;  // the picture on page 1
}

TEST_F(LabelPdfTest, OneFormOfEachGiroKind) {
    struct Kind {
        Tgirotyp kind;
        const char* file;
        std::string amount;  // as the form shows it, blanks left out
        bool reference;
    } kinds[] = {
        {plusgiro, "plusgiro.pdf", "125.00", false},
        {postgiro, "postgiro.pdf", "12500", true},
        {postgiro1, "postgiro1.pdf", "125", false},
        {bankgiro, "bankgiro.pdf", "125", false},
        {bankgiro1, "bankgiro1.pdf", "125", false},
    };
    for (const Kind& k : kinds) {
        const QString pdf = Setting(10, k.file);  // "Giroblanketter"
        std::memset(&CurGiro, 0, sizeof CurGiro);
        CurGiro.setMessage(Ansi("Medlemsavgift 2026\r\nSenior, betalas senast 31 januari"));
        CurGiro.setPayer(Ansi("Anna Andersson\r\nStorgatan 1\r\n123 45 Byn"));
        CurGiro.TillG = "123456-7";
        CurGiro.EgetKonto = "9876-5";
        CurGiro.AttBetala = "125";
        CurGiro.Mottagare = Ansi("OK Skogen Kansliet");
        CurGiro.Referens = "4711";
        ASSERT_TRUE(StartGiroPrint("giro", NoWindow)) << k.file;
        PrintGiroSlip(k.kind);
        StopGiroPrint();
        const std::string text = Checked(pdf, 1);
        const std::string flat = NoBlanks(text);
        for (const char* piece : {"Medlemsavgift2026", "AnnaAndersson", "Storgatan1", "OKSkogenKansliet", "9876-5"})
            EXPECT_NE(flat.find(piece), std::string::npos) << k.file << ": " << piece << "\n" << text;
        EXPECT_NE(flat.find(k.amount), std::string::npos) << k.file << "\n" << text;
        EXPECT_NE(flat.find("123456-7"), std::string::npos) << k.file << "\n" << text;
        EXPECT_EQ(flat.find("4711") != std::string::npos, k.reference) << k.file << "\n" << text;
    }
}

} // namespace
