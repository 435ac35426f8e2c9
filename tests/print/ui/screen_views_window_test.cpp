// The six screen views in the real viewer window offscreen: each opens a
// non-modal viewer on its owner with its caption, and no cell's text is
// wider than its column (so no column runs into the next), at the form
// scales 100 and 150. Each viewer is saved as /tmp/i30_view_NAME_SCALE.png
// to be looked at.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QTableView>

#include <functional>

#include "base/codepage.h"
#include "base/ui/kit.h"
#include "base/window_base.h"
#include "print/screen_views.h"
#include "print/ui/grid_viewer.h"
#include "tests/print/view_fixture.h"

namespace {

// Puts the real viewer window in place of the double that ViewTest provides, and keeps the club
// data and the scripted dialogs of that fixture. The views are given owner as their parent window.
class ViewWindowTest : public viewtest::ViewTest {
protected:
    void SetUp() override {
        // The base SetUp installs the maker of window doubles, so InstallGridViewer has to follow
        // it; called earlier, its choice of window would be overwritten and CheckViewer would find
        // no Tgridform.
        ViewTest::SetUp();
        InstallGridViewer();
        owner.resize(900, 700);
        owner.show();
    }
    void TearDown() override {
        SetGridWindowMaker({});
        ViewTest::TearDown();
    }

    // A season as a club has it: long names, Swedish letters, results,
    // lodging, team rows, a member gone from the file.
    void TypicalClub() {
        const std::int32_t asa = AddMember("Söderström-Lindqvist", "Åsa-Märta", "0012", "850101-1234", "D21",
                                           [](MedlRec& m) {
                                               m.adress = Ansi("Västra Långgatan 123 B");
                                               m.postnr = "123 45";
                                               m.ort = Ansi("Ränneslätt");
                                               m.tfn = "070-123 45 67";
                                               m.emailadr = "asa.soderstrom@example.se";
                                               m.bricknummersi = 123456;
                                               m.ranking = 12;
                                               m.rankingpoints = 1250;
                                           });
        const std::int32_t per = AddMember("Berg", "Per", "0003", "120101-1234", "H12");
        std::vector<std::int32_t> young;
        for (int i = 1; i <= 8; ++i) young.push_back(AddMember("Ek" + std::to_string(i), "Ola", "01", "130101", "H12"));
        AddComp("25-03-01", "OK Ränneslätt-Kalmar", [&] {
            persanmRec& e = Entry(1, asa, "Söderström-Lindqvist", "Åsa-Märta", "D21", 3);
            e.startande = 41;
            e.ltid = 3754;
            e.segrtid = 3300;
            e.bansize = 95;
            e.mark = bcGold;
            e.logi[1] = true;
            club->CurAnm->logi[1] = 150.0;
            Entry(2, per, "Berg", "Per", "H12", rcEjStartat).eavgflag = 1;
            for (int i = 0; i < 8; ++i) Entry(3 + i, young[i], "Ek" + std::to_string(i + 1), "Ola", "H12", rcGodkand).mark = bcYouthSilver;
            Entry(11, 1500, "Borta", "Bo", "H35", 7);
        });
        AddComp("25-04-07A", "Stafettklubben", [&] {
            // Team returns the row, so the time can be set on it at once; the second team gets a
            // result code where the first has its place, as both share plats.
            Team(1, "Lag 1/H21/Berg-Ek-Lind", 2).ltid = 7300;
            Team(2, "Lag 2/D21", rcFullfoljt);
        });
        AddComp("25-06-14", "Midsommarklubben", [&] {
            // Without a place or a result code plats stays 0, so this competition has entries but
            // no results. The start time is in seconds: 11:12 becomes 39600 + 720 = 40320.
            Entry(1, asa, "Söderström-Lindqvist", "Åsa-Märta", "D21").stid = 11 * 3600 + 12 * 60;
            for (int i = 0; i < 8; ++i) Entry(2 + i, young[i], "Ek" + std::to_string(i + 1), "Ola", "H12");
        });
    }

    // The viewer the last view left, looked at and checked.
    void CheckViewer(const char* name, const QString& captionStart) {
        // GridView hands back a general window; the cast gives null for a null pointer and for a
        // window that is not a Tgridform. The ASSERT then leaves just this function, so the test
        // goes on with the next view.
        Tgridform* v = dynamic_cast<Tgridform*>(GridView());
        ASSERT_NE(v, nullptr) << name;
        EXPECT_TRUE(v->isVisible()) << name;
        EXPECT_FALSE(v->isModal()) << name;
        EXPECT_EQ(v->parentWidget(), &owner) << name;
        EXPECT_TRUE(v->windowTitle().startsWith(captionStart)) << name << ": " << v->windowTitle().toStdString();
        const GridModel& m = v->Model();
        QTableView* grid = v->estringgrid;
        const QFontMetrics fm(grid->font());
        for (int r = 0; r < m.RowCount(); ++r)
            for (int c = 0; c < m.ColumnCount(); ++c) {
                // The framing blanks after the text are the room between columns.
                const QString text = QString::fromUtf8(AnsiToUtf8(m.Cell(c, r))).trimmed();
                if (text.isEmpty()) continue;
                // Equal widths pass: a text of 80 pixels fits a column of 80, one of 81 does not.
                // EXPECT lets the loop go on, so one run reports each cell that is too wide.
                EXPECT_LE(fm.horizontalAdvance(text), grid->horizontalHeader()->sectionSize(c))
                    << name << " row " << r << " column " << c << ": " << text.toStdString();
            }
        // Resized after the measuring, so the check has seen the column widths the viewer opened
        // with. The events are run to let the new size take effect before the picture is taken.
        v->resize(1100, 420);
        QApplication::processEvents();
        EXPECT_TRUE(v->grab().save(QString("/tmp/i30_view_%1.png").arg(name))) << name;
    }

    QWidget owner;
};

TEST_F(ViewWindowTest, EveryViewFillsAViewerWhoseColumnsHoldTheirTexts) {
    TypicalClub();
    const WindowHandle h = Handle(&owner);
    struct Case {
        const char* name;
        std::function<void()> run;
        const char* caption;
    };
    // Eight cases for six views, since CompetitionView has three modes, 0 to 2. The lambdas hold h
    // by reference and must not outlive this test.
    const Case cases[] = {
        {"medlemslista", [&] { MemberListView(*club, h); }, "KanvoW64: medlemsrapport: OK Test"},
        {"klasskontroll", [&] { ClassCheckView(*club, h); }, "KanvoW64: klasskontroll: OK Test"},
        {"anmalningsrapport", [&] { MemberEntriesView(*club, h); }, "KanvoW64: anmälningar: OK Test"},
        {"markestagning", [&] { BadgeView(*club, h); }, "KanvoW64: erövrade märken: OK Test"},
        {"inbjudningar", [&] { CompetitionView(*club, h, 0); }, "KanvoW64: aktuella tävlingsinbjudningar: OK Test"},
        {"anmalningar", [&] { CompetitionView(*club, h, 1); }, "KanvoW64: aktuella tävlingsinbjudningar och"},
        {"resultat", [&] { CompetitionView(*club, h, 2); }, "KanvoW64: tävlingsresultat: OK Test"},
        {"resultatbors", [&] { ResultExchangeView(*club, h); }, "KanvoW64: resultatbörs: OK Test"},
    };
    for (const int scale : {100, 150}) {
        // Set before the view runs, because the viewer is built during the run and takes its scale
        // from this program-wide value.
        FormScalePercent = static_cast<std::int16_t>(scale);
        for (const Case& c : cases) {
            c.run();
            CheckViewer((std::string(c.name) + "_" + std::to_string(scale)).c_str(), QString::fromUtf8(c.caption));
        }
    }
    // The scale outlives this test, so it goes back to 100 for the tests after it.
    FormScalePercent = 100;
}

} // namespace
