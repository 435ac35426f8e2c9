// The label and giro batches printed through the Qt canvas into PDF files,
// checked with qpdf and poppler. To look at them: BATCH_PDF_DIR=/some/folder
// keeps a copy of each file there.
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "base/codepage.h"
#include "base/report.h"
#include "base/ui/qt_canvas.h"
#include "print/batches.h"
#include "tests/print/batch_fixture.h"
#include "tests/support/pdf_tools.h"

namespace {

using testsupport::Squeezed;
using testsupport::Tool;
using testsupport::ToolRun;

// Runs the batches on the real Qt canvas. A test calls Pdf() first to direct the output, then
// prints, then passes the path to Checked().
class BatchPdfTest : public batchtest::BatchTest {
protected:
    void SetUp() override {
        BatchTest::SetUp();
        InstallQtReportServices();
        // This must follow InstallQtReportServices(), since it changes the services that are in
        // force after that call.
        CurrentReportServices().programName = [] { return std::string("KanvoW64"); };
        // Olle and Anna share surname and address, which makes them one household for the label
        // test; Eva lives alone.
        const std::int32_t olle = AddMember("Berg", "Olle", "Storgatan 1", "Byn");
        const std::int32_t anna = AddMember("Berg", "Anna", "Storgatan 1", "Byn");
        const std::int32_t eva = AddMember("Ek", "Eva", "Lillgatan 2", "Älvstaden");
        AddCompetition("26-05-01", "OK Norr", {{olle, 120}, {anna, 35}});
        AddCompetition("26-06-01", "OK Syd", {{eva, 80}, {olle, 0, true}});
    }
    void TearDown() override {
        // The PDF target is cleared so that a later test does not print into this one's file.
        SetReportPdfFile({});
        BatchTest::TearDown();
    }

    QString Pdf(const std::string& name) {
        const QString pdf = QString::fromStdString(dir.file(name));
        SetReportPdfFile(pdf);
        return pdf;
    }

    // Checks the file and gives its text, runs of blanks as one.
    std::string Checked(const QString& pdf) {
        EXPECT_TRUE(QFile::exists(pdf)) << pdf.toStdString();
        const ToolRun check = Tool("/usr/bin/qpdf", {"--check", pdf});
        EXPECT_EQ(check.exitCode, 0) << check.out;
        // QFile::copy does not overwrite, so a copy kept from an earlier run stays; empty the
        // folder to see new output.
        if (const char* keep = std::getenv("BATCH_PDF_DIR"))
            QFile::copy(pdf, QString::fromLocal8Bit(keep) + "/" + QFileInfo(pdf).fileName());
        // The "-" sends the text to standard output, where ToolRun collects it.
        const ToolRun text = Tool("/usr/bin/pdftotext", {"-layout", pdf, "-"});
        EXPECT_EQ(text.exitCode, 0) << text.out;
        return Squeezed(text.out);
    }
};

TEST_F(BatchPdfTest, CompetitionLabelsOnALabelSheet) {
    const QString pdf = Pdf("anm_etiketter.pdf");  // "Laser 3x8"
    CompetitionLabels(NoWindow);
    const std::string text = Checked(pdf);
    for (const char* piece : {"Adresser. ..", "Anmälning", "OK Norr 26-05-01", "OK Syd 26-06-01", "Berg Olle",
                              "Ek Eva", "123 45 Älvstaden", "Skogsvägen 1"})
        EXPECT_NE(text.find(piece), std::string::npos) << piece << "\n" << text;
    EXPECT_EQ(text.find("Berg Anna"), std::string::npos) << "one label per household\n" << text;
}

TEST_F(BatchPdfTest, MemberTotalsOnBankgiroFormsEndWithSammanlagt) {
    // The giro form setting and the payment mode must both be in place before the batch is
    // printed.
    UseLabelSetting(10);  // "Giroblanketter"
    club->CurInfo->postgiromode = bankgiro;
    const QString pdf = Pdf("giro_medlem.pdf");
    MemberCompetitionGiro(NoWindow);
    const std::string text = Checked(pdf);
    // Olle's two entries make 240.00. With Anna's 35 and Eva's 80 the final form shows 4 entries
    // and 355.00.
    for (const char* piece : {"Olle Berg", "Anna Berg", "Eva Ek", "Sammanlagt", "987-6543", "OK Test",
                              "anmälningar 2 240.00", "anmälningar 4 355.00"})
        EXPECT_NE(text.find(piece), std::string::npos) << piece << "\n" << text;
    // Four pages: one for each of the three members and one for the total.
    const ToolRun info = Tool("/usr/bin/pdfinfo", {pdf});
    EXPECT_NE(Squeezed(info.out).find("Pages: 4\n"), std::string::npos) << info.out;
}

} // namespace
