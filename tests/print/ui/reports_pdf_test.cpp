// Every printed report of a small club through the Qt canvas into a PDF in
// the default print setting (Arial), checked with qpdf and pdftotext. To look
// at them: REPORTS_PDF_DIR=/some/folder keeps a copy of each there.
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/codepage.h"
#include "base/config.h"
#include "base/report.h"
#include "base/text.h"
#include "base/ui/qt_canvas.h"
#include "print/competition_reports.h"
#include "print/member_reports.h"
#include "registers/dialog_views.h"
#include "registers/filter_dialog.h"
#include "registers/pick.h"
#include "registers/sort_order_dialog.h"
#include "tests/club/club_fixture.h"
#include "tests/support/pdf_tools.h"

namespace {

using testsupport::Squeezed;
using testsupport::Tool;
using testsupport::ToolRun;

// Fills the test club with five members and two competitions, runs the report functions one by
// one, each into its own PDF, and searches the text of each result for a few telling pieces. The
// reports fetch their data from the installed club and their layout from the global PrintConfig,
// so SetUp points both at the fixture's objects and TearDown undoes that. They also ask the user
// for a choice, a filter and an order; scoped views answer in place of those dialogs and must live
// until the last report has run.
class ReportsPdfTest : public clubtest::ClubTest {
protected:
    void SetUp() override {
        ClubTest::SetUp();
        InstallQtReportServices();
        CurrentReportServices().programName = [] { return std::string("KanvoW64"); };
        PrintSettingDefaultsInto(1, setting_, main_);
        // The previous pointer is kept because PrintConfig must not go on pointing at setting_
        // once the fixture is gone.
        saved_ = PrintConfig;
        PrintConfig = &setting_;
        MakeTestClub();
        SelectSeason(1);
        // Clears the ten sort keys left from the test club and then sets just the first, so the
        // order of the rows does not depend on them.
        for (int k = 1; k <= 10; ++k) club->CurInfo->SortOrdn[k] = 0;
        club->CurInfo->SortOrdn[1] = 1;
        // The name has 33 characters, and the letter is expected to show the first 30,
        // "Orienteringsklubben Skogsmulla".
        club->CurInfo->Klubb = Ansi("Orienteringsklubben Skogsmullarna");
        InstallClubData(club.get());
    }
    void TearDown() override {
        printerexit(true);
        SetReportPdfFile({});
        PrintConfig = saved_;
        InstallClubData(nullptr);
        ClubTest::TearDown();
    }
    // Adds one member and returns the record number, which the entries below need to refer to that
    // member. Address and telephone are the same for everybody.
    std::int32_t Member(const char* last, const char* first, const char* klass, const char* lnr, const char* persnr) {
        club->NewMedlRec();
        MedlRec& m = *club->CurMedl;
        m.lastname = Ansi(last);
        m.firstname = Ansi(first);
        m.aktiv = klass;
        m.Lnr = lnr;
        m.persnr = persnr;
        m.avgkod = "SE";
        m.adress = Ansi("Västra Långgatan 123 B");
        m.postnr = "123 45";
        m.ort = "Storstaden";
        m.tfn = "070-123 45 67";
        std::int32_t rec = 0;
        club->AddMember(true, rec);
        return rec;
    }

    testsupport::TempDir pdfDir;
    ConfigMainBlock main_{};
    PrintSettingBlock setting_{};
    PrintSettingBlock* saved_ = nullptr;
};

TEST_F(ReportsPdfTest, EveryReportWritesACleanPdf) {
    // The pick view presses the button for all and then confirms; the comma makes true the result.
    // The other two confirm their models unchanged.
    ScopedDialogView<PickDialogModel> pick([](WindowHandle, PickDialogModel& m) { return m.AllButton(), true; });
    ScopedDialogView<FilterDialogModel> filter([](WindowHandle, FilterDialogModel&) { return true; });
    ScopedDialogView<SortOrderModel> sort([](WindowHandle, SortOrderModel&) { return true; });
    // The people are chosen for the class check: Öberg, born in 2000, is 25 in 2025 but stands in
    // H16, and the number "x1" of Berg has a character that is not a digit.
    struct Person {
        const char *last, *first, *klass, *persnr;
    } people[] = {
        {"Wallströmsson-Åkerlund", "Maximilian", "H21", "650102-1234"},
        {"Ek", "Li", "D10", "160304-2222"},
        {"Andersson", "Anna-Karin", "D45", "790506-3333"},
        {"Öberg", "Östen", "H16", "000101-4444"},
        {"Berg", "Kim", "H21", "x1"},
    };
    std::vector<std::int32_t> recs;
    for (int i = 0; i < 5; ++i)
        recs.push_back(Member(people[i].last, people[i].first, people[i].klass, std::to_string(i + 1).c_str(),
                              people[i].persnr));
    // Two competitions with entries, placings and badges: one past, one to
    // come (the club's clock says 2025-04-07).
    for (int c = 0; c < 2; ++c) {
        club->NewAnmRec();
        AnmRec& anm = *club->CurAnm;
        anm.Tvl = Ansi(c == 0 ? "Smålandskavlen, långdistans" : "Vårsprinten");
        anm.Arr = Ansi(c == 0 ? "IK Hällbergets Orienterare" : "OK Ravinen");
        anm.Dag = Ansi("Lördag");
        anm.tDatum = c == 0 ? "25-03-15" : "25-05-22";
        anm.aDatum = Ansi("Måndag  2025-03-03");
        anm.iDatum = Ansi(c == 0 ? "Onsdag  2025-02-26" : "Onsdag  2025-03-05");
        anm.eDatum = "Torsdag 2025-03-06";
        anm.avgo = 100;
        anm.avge = 140;
        anm.avgu = 60;
        for (int k = 0; k < 5; ++k) {
            persanmRec& e = anm.persAnm[k + 1];
            e.prec = static_cast<std::int16_t>(recs[k]);
            // Entries hold the names in capitals, while "Li Ek" is expected in the badge report,
            // in the spelling of the member register.
            e.lastname = UpCaseStr(Ansi(people[k].last));
            e.firstname = UpCaseStr(Ansi(people[k].first));
            e.klass = people[k].klass;
            e.plats = static_cast<std::int16_t>(k + 1 + c);
            // Spreads the badges over the values 0 to 3: the first competition gets 0, 1, 2, 3, 0
            // and the second 1, 2, 3, 0, 1.
            e.mark = static_cast<std::uint8_t>((k + c) % 4);
            // The fees run 100, 110, 120, 130, 140 and add up to the 600 entered in Sum.o below.
            // Two such competitions give the 1200.00 expected in antal.pdf.
            e.avgift = 100 + 10 * k;
        }
        anm.Sum.no = 5;
        anm.Sum.o = 600;  // the totals the competition register keeps
        std::int32_t rec = 0;
        club->AddCompetition(true, rec);
        // The outcome is in a global, so it is checked before another register call can change it.
        ASSERT_TRUE(IsamSuccess) << IsamError;
    }

    struct Case {
        const char* file;
        std::function<void()> run;
        std::vector<const char*> texts;
    };
    // Each case pairs the call of one report with texts that depend on the data above, so a change
    // to the people, fees or dates has to be followed up here.
    const std::vector<Case> cases = {
        {"medlemslista.pdf", [] { MemberListReport(NoWindow, 1); },
         {"medlemsrapport", "Wallströmsson-Åkerlund", "Antal utskrivna medlemmar: 5"}},
        {"viktiga.pdf", [] { MemberListReport(NoWindow, 2); }, {"Antal utskrivna medlemmar: 5"}},
        {"klasskontroll.pdf", [] { ClassCheckReport(NoWindow); },
         {"klasskontroll 20", "\"Fel tecken i personnumret, endast numerer tillåtna\"", "Öberg H16 000101-4444", "Antal: 3 [ 5]"}},
        {"blankett.pdf", [] { EntryFormReport(NoWindow); }, {"Tävling: ....", "Antal aktiva medlemmar: 5"}},
        {"antal.pdf", [] { MemberEntriesReport(NoWindow, 3); }, {"Antal tävlingsanmälningar", "1200.00", "Antal anmälda medlemmar"}},
        {"marken.pdf", [] { BadgeReport(NoWindow); }, {"erövrade märken", "Brons", "ungdomens Mästar", "Li Ek"}},
        {"inbjudningar.pdf", [] { CompetitionReport(NoWindow, 1); }, {"tävlingsinbjudningar och anmälningar", "Vårsprinten"}},
        {"resultat.pdf", [] { CompetitionReport(NoWindow, 2); }, {"tävlingsresultat", "IK Hällbergets Orienterare"}},
        {"brev.pdf", [] { EntryLetterReport(NoWindow); }, {"Anmälan: \"Orienteringsklubben Skogsmulla\"", "SLUT", "Övriga 5 600.00"}},
        {"resultatbors.pdf", [] { ResultExchangeReport(NoWindow); }, {"resultatbörs 2025-04-07", "Maximilian"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString pdf = QString::fromStdString(pdfDir.file(c.file));
        // Set anew for each report, or the next one would write to the previous file. The report
        // functions start and end their print jobs themselves, so printerinit is not called here.
        SetReportPdfFile(pdf);
        c.run();
        // A missing file ends the whole test, since nothing after it could be checked; a complaint
        // from qpdf is noted and the text is still examined.
        ASSERT_TRUE(QFile::exists(pdf));
        const ToolRun check = Tool("/usr/bin/qpdf", {"--check", pdf});
        EXPECT_EQ(check.exitCode, 0) << check.out;
        if (const char* keep = std::getenv("REPORTS_PDF_DIR"))
            QFile::copy(pdf, QString::fromLocal8Bit(keep) + "/" + QFileInfo(pdf).fileName());
        const ToolRun text = Tool("/usr/bin/pdftotext", {"-layout", pdf, "-"});
        ASSERT_EQ(text.exitCode, 0) << text.out;
        const std::string flat = Squeezed(text.out);
        // The piece is squeezed in the same way as the page, so differences in blanks alone cannot
        // make the search fail.
        for (const char* piece : c.texts) EXPECT_NE(flat.find(Squeezed(piece)), std::string::npos) << piece << "\n" << flat;
    }
}

} // namespace
