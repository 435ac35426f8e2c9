// The report headings and print pieces through the Qt canvas into a PDF in
// the default print setting (Arial), checked with qpdf and pdftotext. To look
// at it: PIECES_PDF_DIR=/some/folder keeps a copy there.
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "base/codepage.h"
#include "base/config.h"
#include "base/report.h"
#include "base/ui/qt_canvas.h"
#include "print/competition_pieces.h"
#include "print/member_pieces.h"
#include "print/print_pieces.h"
#include "print/report_headings.h"
#include "tests/club/club_fixture.h"
#include "tests/support/pdf_tools.h"

namespace {

using testsupport::Squeezed;
using testsupport::Tool;
using testsupport::ToolRun;

// Puts a club with three members and one competition into memory, prints the pieces one after
// another into a single PDF job, and then searches the text read back from it. The pieces mostly
// take no member or competition as argument; they work on the club given to InstallClubData and on
// its current records, so a record has to be loaded before its row is printed. Long names and
// large numbers stand beside very short ones to strain the columns. TearDown calls printerexit
// again, because a failed ASSERT leaves the test before its own call.
class PiecesPdfTest : public clubtest::ClubTest {
protected:
    void SetUp() override {
        ClubTest::SetUp();
        InstallQtReportServices();
        CurrentReportServices().programName = [] { return std::string("KanvoW64"); };
        PrintSettingDefaultsInto(1, setting_, main_);
        MakeClubFile();
        AddClub(Ansi("Orienteringsklubben Skogsmullarna"));
        InstallClubData(club.get());
        InfoRec& i = *club->CurInfo;
        i.Lnr = "01";
        const char* klubb[4] = {"OK Skogsmullarna", "Box 1234", "123 45 Storstaden", "kansli@skogen.se"};
        for (int l = 1; l <= 4; ++l) {
            i.adress[l] = klubb[l - 1];
            i.adressS[l] = Ansi(l == 1 ? "Karin Åkesson-Lindgren" : klubb[l - 1]);
            i.adressR[l] = Ansi(l == 1 ? "Östen Wallströmsson" : klubb[l - 1]);
        }
    }
    void TearDown() override {
        printerexit(true);
        SetReportPdfFile({});
        // The installed pointer is the fixture's own club, so it is withdrawn before the base
        // class tears down.
        InstallClubData(nullptr);
        ClubTest::TearDown();
    }

    // Fills the current member record, adds it to the register and returns the record number that
    // AddMember puts into rec. Texts with Swedish letters go through Ansi, since the literals here
    // are not in the register's code page.
    std::int32_t Member(const char* last, const char* first, const char* klass, const char* lnr, int si, int em,
                        int ranking) {
        club->NewMedlRec();
        MedlRec& m = *club->CurMedl;
        m.lastname = Ansi(last);
        m.firstname = Ansi(first);
        m.aktiv = klass;
        m.Lnr = lnr;
        m.adress = Ansi("Västra Långgatan 123 B");
        m.postnr = "123 45";
        m.ort = "Storstaden";
        m.tfn = "070-123 45 67";
        m.persnr = "650102-1234";
        m.Utdkod = "UT";
        m.avgkod = "ZZ";
        m.funkt = "TRAINER";
        m.bricknummersi = si;
        m.bricknummerem = em;
        m.ranking = ranking;
        std::int32_t rec = 0;
        club->AddMember(true, rec);
        return rec;
    }

    testsupport::TempDir pdfDir;
    ConfigMainBlock main_{};
    PrintSettingBlock setting_{};
};

TEST_F(PiecesPdfTest, MemberListLetterAndResultsStayInTheirColumns) {
    const std::int32_t a = Member("Wallströmsson-Åkerlund", "Maximilian", "H21", "7", 2123456, 7654321, 12345);
    const std::int32_t b = Member("Ek", "Li", "D10", "998", 0, 0, 0);
    const std::int32_t c = Member("Andersson", "Anna-Karin", "D45", "123", 412345, 0, 87);

    AnmRec& anm = *club->CurAnm;
    // The reference anm was bound before this call, so the lines below rely on CurAnm still being
    // the same record afterwards.
    club->NewAnmRec();
    anm.Tvl = Ansi("Smålandskavlen, långdistans");
    anm.Arr = Ansi("IK Hällbergets Orienterare");
    anm.Dag = Ansi("Lördag");
    anm.tDatum = "26-05-16";
    anm.aDatum = Ansi("Måndag  2026-05-04");
    anm.iDatum = "Onsdag  2026-04-29";
    anm.eDatum = "Torsdag 2026-05-07";
    anm.adress[1] = Ansi("Tina Bergström");
    anm.adress[2] = Ansi("Bergsvägen 12");
    anm.adress[3] = "456 78 Berga";
    anm.adress[4] = "0470-12 34 56";
    anm.logi[1] = 150.0;
    anm.logi[3] = 45.5;
    anm.vakthund = true;
    anm.postgiromode = bankgiro;
    anm.bgiro = "5555-1234";
    // The totals are entered by hand, because this competition is filled in memory and not added
    // to the register.
    anm.Sum.ne = 1;
    anm.Sum.e = 160.0;
    anm.Sum.nee = 1;
    anm.Sum.ee = 240.0;
    anm.Sum.no = 1;
    anm.Sum.o = 90.0;
    struct Row {
        std::int32_t rec;
        const char* last;
        const char* first;
        const char* klass;
        int plats;
        std::int32_t ltid, segrtid;
    } rows[] = {
        {a, "Wallströmsson-Åkerlund", "Maximilian", "H21E", 12, 5432, 4980},
        {b, "Ek", "Li", "D10PRE", 3, 1530, 1200},
        {c, "Andersson", "Anna-Karin", "D45", -1, 0, 0},
    };
    for (int k = 0; k < 3; ++k) {
        persanmRec& e = anm.persAnm[k + 1];
        // prec ties the entry to its member by record number; the cast narrows it to 16 bits,
        // which a club of three members fits easily.
        e.prec = static_cast<std::int16_t>(rows[k].rec);
        e.lastname = Ansi(rows[k].last);
        e.firstname = Ansi(rows[k].first);
        e.klass = rows[k].klass;
        e.plats = static_cast<std::int16_t>(rows[k].plats);
        e.startande = 45;
        e.ltid = rows[k].ltid;
        e.segrtid = rows[k].segrtid;
        e.bansize = 7400;
        // The start time counts in seconds: 10:37 becomes 36000 + 2220 = 38220.
        e.stid = 10 * 3600 + 37 * 60;
        // The first entrant takes lodging 1, the second none and the third both 1 and 3, so the
        // rows differ in this too.
        e.logi[1] = k != 1;
        e.logi[3] = k == 2;
        e.eavgflag = k == 0 ? 1 : 0;
    }

    const QString pdf = QString::fromStdString(pdfDir.file("bitar.pdf"));
    // The target is set before printerinit starts the job that writes to it.
    SetReportPdfFile(pdf);
    ASSERT_TRUE(printerinit(0, "bitar", setting_.printer, NoWindow));
    PrintMemberListHeads(1);
    for (std::int32_t r : {a, b, c}) {
        std::int32_t rec = r;
        bool found = false, fileEnd = false;
        // PrintMemberRow is not told which member to print, so FindMember first makes this one
        // current.
        club->FindMember(RcRtn, "", rec, found, fileEnd);
        ASSERT_TRUE(found);
        PrintMemberRow(1);
    }
    PrintMemberListHeads(2);
    PrintMemberRow(2);
    PrintMemberCard();

    PrintLetterEntrantHeads();
    // The flag goes along with the rows and then to the summary. H21E and D10PRE are not the
    // members' own H21 and D10, which is what the expected footnote beginning with "*" is about.
    bool differs = false;
    for (int k = 1; k <= 3; ++k) {
        LoadEntrantMember(*club, anm.persAnm[k]);
        PrintLetterEntrantRow(anm.persAnm[k], 160.0, differs);
    }
    PrintLetterSummaryByCategory({2, 0, 1}, differs);

    PrintCompetitionHeads();
    Strng18 previous = "xyz";
    PrintCompetition(2, previous, "2026-05-16");
    PrintCompetition(1, previous, "2026-05-16");

    PrintEntryListHeads();
    PushFont('S');
    LoadEntrantMember(*club, anm.persAnm[1]);
    NeedLines("", 1);
    PrintEntryFormRow(1);
    LoadEntrantMember(*club, anm.persAnm[3]);
    PrintEntryFormRow(2);
    PrintLine("");
    PrintRule();
    PopFont();

    anm.licens = true;
    PrintLetterEntrantHeads();
    LoadEntrantMember(*club, anm.persAnm[1]);
    PrintLetterEntrantRow(anm.persAnm[1], 160.0, differs);
    double extra = 0;
    bool late = false, notStarted = false;
    // Entrant 1 is loaded by now, so this card accounts for the expected "Bricknummersi :
    // 2123456"; the earlier card followed Andersson, whose number is 412345.
    PrintMemberCard();
    FormatEntrantResult(1, anm.persAnm[1], 160.0, extra, late, notStarted);
    // The job has to end before the file is examined, as a PDF is complete only once its closing
    // tables are written.
    printerexit(false);

    ASSERT_TRUE(QFile::exists(pdf));
    const ToolRun check = Tool("/usr/bin/qpdf", {"--check", pdf});
    EXPECT_EQ(check.exitCode, 0) << check.out;
    // Copied before the text checks, so a run that fails there still leaves a PDF to look at.
    // QFile::copy does not overwrite, so an older copy of the same name stays.
    if (const char* keep = std::getenv("PIECES_PDF_DIR"))
        QFile::copy(pdf, QString::fromLocal8Bit(keep) + "/" + QFileInfo(pdf).fileName());
    const ToolRun text = Tool("/usr/bin/pdftotext", {"-layout", pdf, "-"});
    ASSERT_EQ(text.exitCode, 0) << text.out;
    // The -layout option pads columns with blanks. Squeezing them lets one search text such as
    // "S.I. Emit Ranking" span several column heads.
    const std::string flat = Squeezed(text.out);
    for (const char* piece : {"Efternamn", "Wallströmsson-Åkerlund", "Anmärkningar", "S.I. Emit Ranking",
                              "Avgiften betalas till bankgiro \"5555-1234\"", "Anmälda:", "SLUT",
                              "* klassbeteckningen annan än enl. soft-listan", "felstämplat", "Rnr..",
                              "Bricknummersi : 2123456"})
        EXPECT_NE(flat.find(piece), std::string::npos) << piece << "\n" << text.out;
}

} // namespace
