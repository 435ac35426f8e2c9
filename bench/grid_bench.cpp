// The grid viewer with the full-size club: 1599 members in ten columns of the
// member list filled into the viewer (offscreen) through the report
// interface, then exported as HTML, XML with its stylesheet, and PDF (with two
// end pictures) by the viewer's own commands. Prints the fastest and the
// median of several runs of each.
//
//   grid_bench [runs]
#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/ixport.h"
#include "bench/bench_club.h"
#include "base/messages.h"
#include "base/report.h"
#include "base/text.h"
#include "base/ui/kit.h"
#include "club/club_data.h"
#include "club/club_services.h"
#include "print/grid_export.h"
#include "print/grid_pdf.h"
#include "print/ui/grid_viewer.h"
#include "storage/file_layer.h"
#include "storage/isam.h"
#include "tests/club/club_generator.h"

namespace {

using Clock = std::chrono::steady_clock;
// Measures how long the grid viewer takes to fill and to export to three formats. main generates a
// club in a temporary folder, copies its members into plain rows and closes the database, so no
// storage work falls within the timings. Each round then fills a new viewer through the report
// calls, runs the three exports on its model and deletes it. The exports get their file names from
// a dialog runner that answers with `target`, which must be set before each call.
double Millis(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// Building the club need not be safe against a power cut.
class NoSyncLayer : public PosixFileLayer {
public:
    // Answers 0 for success without syncing anything, which speeds up the building of data that is
    // thrown away at the end.
    int Flush(int) override { return 0; }
    int SyncFolder(const std::string&) override { return 0; }
};

struct Row {
    std::vector<std::string> cells;
};

// The members in name order, as the member list's first ten columns.
std::vector<Row> MemberRows(ClubData& club) {
    std::vector<Row> rows;
    std::int32_t rec = 0;
    bool found = false, end = false;
    // Sets the position before the first member; the NextRtn calls in the loop then step from
    // there.
    club.FindMember(ClearRtn, "", rec, found, end);
    for (;;) {
        club.FindMember(NextRtn, "", rec, found, end);
        if (!found || end) break;
        const MedlRec& m = *club.CurMedl;
        // The cells are copied out as strings because CurMedl points at the club's current record,
        // which the next FindMember replaces, and because the rows are used after the club is
        // gone.
        rows.push_back(Row{{m.Lnr.str(), m.lastname.str(), m.firstname.str(), m.adress.str(), m.postnr.str(),
                            m.ort.str(), m.tfn.str(), m.emailadr.str(), m.persnr.str(), m.avgkod.str()}});
    }
    return rows;
}

void Fill(QWidget* owner, const std::vector<Row>& rows) {
    OpenGridView(Handle(owner), Ansi("medlemsrapport: OK Ränneslätt"));
    for (const char* h : {"Lnr", "Efternamn", "Förnamn", "Adress", "Postnr", "Adrort", "Telefon", "Email", "Persnr", "Av"})
        GridWriteCell(Ansi(h));
    GridEndLine("");
    for (const Row& r : rows) {
        for (const std::string& c : r.cells) GridWriteCell(c);
        GridEndLine("");
    }
    GridStatus(std::to_string(rows.size()) + " medlemmar");
    GridShow();
}

struct Figures {
    std::vector<double> ms;
    void Print(const char* name) {
        // Sorted so that the fastest is in front and the median in the middle: with 7 runs that is
        // index 3, the fourth. With an even number it is the upper of the two middle values. At
        // least one run is needed.
        std::sort(ms.begin(), ms.end());
        std::printf("%-28s fastest %8.1f ms   median %8.1f ms   (%zu runs)\n", name, ms.front(), ms[ms.size() / 2],
                    ms.size());
    }
};

} // namespace

int main(int argc, char** argv) {
    // Zero, a negative number or text that is no number becomes 1 run, so the Figures are never
    // empty.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    // Qt reads this when the application object is built, so it must be set before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InstallGridViewer();

    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("grid_bench." + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "data");

    NoSyncLayer layer;
    SetFileLayer(&layer);
    std::vector<Row> rows;
    {
        LocalClubServices svc = BenchClubServices((dir / "data").string(), ClockReading{2025, 4, 7, 12, 0, 0, 0, 1});
        auto club = std::make_unique<ClubData>(svc);
        if (!club->AllocateRecordBuffers()) return 1;
        clubgen::Options o;
        o.members = 1599;
        o.seasons = 0;
        o.competitions = 0;
        o.holes = 0;
        o.selectedSeason = 1;
        clubgen::Generate(*club, o);
        rows = MemberRows(*club);
        // The club goes before the engine closes down, and both happen while NoSyncLayer is still
        // installed.
        club.reset();
        IsamCloseAtProgramEnd();
    }
    SetFileLayer(nullptr);
    std::printf("grid of %zu member rows, 10 columns\n", rows.size());

    ReportServices services;
    services.pageSettings = [] {
        ReportPageSettings s;
        s.pictures[0] = ReportPicture{"", true, 4};
        s.pictures[1] = ReportPicture{"", true, 4};
        return s;
    };
    SetReportServices(std::move(services));
    std::string target;
    // Stands in for the user: returns true, as if a file had been chosen, with the name `target`
    // holds at that moment. It captures by reference, so it is removed before main returns.
    SetFileDialogRunner([&](const FileDialogRequest&, std::string& chosen) {
        chosen = target;
        return true;
    });

    QWidget owner;
    Figures fill, html, xml, pdf;
    for (int i = 0; i < runs; ++i) {
        auto t = Clock::now();
        Fill(&owner, rows);
        fill.ms.push_back(Millis(t));
        // Refers to the open viewer's model, so it must not be used after the delete at the end of
        // the round.
        const GridModel& g = GridView()->Model();

        target = (dir / "medlemmar.htm").string();
        t = Clock::now();
        ExportGridHtml(g, NoWindow);
        html.ms.push_back(Millis(t));

        target = (dir / "medlemmar.xml").string();
        t = Clock::now();
        ExportGridXml(g, NoWindow);
        xml.ms.push_back(Millis(t));

        target = (dir / "medlemmar.pdf").string();
        t = Clock::now();
        ExportGridPdf(g, NoWindow);
        pdf.ms.push_back(Millis(t));
        // Removes the viewer outside the timings, so that each round fills a new one.
        delete dynamic_cast<Tgridform*>(GridView());
    }
    fill.Print("fill the viewer");
    html.Print("HTML export");
    xml.Print("XML + XSL export");
    pdf.Print("PDF export (2 end pictures)");
    // Four files from three exports: the XML export also writes the stylesheet. file_size throws
    // if one of them is missing.
    for (const char* f : {"medlemmar.htm", "medlemmar.xml", "medlemmar.xsl", "medlemmar.pdf"})
        std::printf("  %-16s %9ju bytes\n", f, static_cast<std::uintmax_t>(std::filesystem::file_size(dir / f)));

    SetFileDialogRunner({});
    SetReportServices({});
    std::filesystem::remove_all(dir);
    return 0;
}
