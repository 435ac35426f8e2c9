// The printed reports on the full-size club: the member list of all 1599
// members (all fields) and the competitions report (invitations and entries)
// of a season of 199 competitions with their entries, each drawn on the
// recording canvas and each written as a PDF through the Qt canvas. Prints
// the fastest and the median of several runs and the pages.
//
//   report_bench [runs] [member|competitions]   (the second: only that report)
//
// With REPORT_BENCH_PDF_DIR set, each report's PDF is kept there as
// member.pdf and competitions.pdf (to compare the output of two builds).
#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_club.h"
#include "base/canvas_recording.h"
#include "base/config.h"
#include "base/messages.h"
#include "base/report.h"
#include "base/ui/qt_canvas.h"
#include "club/club_data.h"
#include "club/club_services.h"
#include "print/competition_reports.h"
#include "print/member_reports.h"
#include "registers/dialog_views.h"
#include "registers/filter_dialog.h"
#include "registers/pick.h"
#include "registers/sort_order_dialog.h"
#include "storage/file_layer.h"
#include "storage/isam.h"
#include "tests/club/club_generator.h"

namespace {

using Clock = std::chrono::steady_clock;
double Millis(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

class NoSyncLayer : public PosixFileLayer {
public:
    int Flush(int) override { return 0; }
    int SyncFolder(const std::string&) override { return 0; }
};

// A recording canvas that tells its page count when the job lets it go.
class CountingCanvas : public RecordingCanvas {
public:
    CountingCanvas(const RecordingCanvas& proto, int* pages) : RecordingCanvas(proto), pages_(pages) {}
    ~CountingCanvas() override {
        int p = 0;
        for (const CanvasOp& op : ops) p = std::max(p, op.page);
        *pages_ = p;
    }

private:
    int* pages_;
};

int PdfPages(const std::string& file) {
    const std::string cmd = "qpdf --show-npages '" + file + "' 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    int n = -1;
    if (std::fscanf(p, "%d", &n) != 1) n = -1;
    pclose(p);
    return n;
}

struct Figures {
    std::vector<double> ms;
    double Median() {
        std::sort(ms.begin(), ms.end());
        return ms[ms.size() / 2];
    }
    void Print(const char* name, int pages) {
        const double m = Median();
        std::printf("%-36s fastest %8.1f ms   median %8.1f ms   %4d pages   (%zu runs)\n", name, ms.front(), m,
                    pages, ms.size());
    }
};

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::string only = argc > 2 ? argv[2] : "";
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("report_bench." + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "data");
    NoSyncLayer layer;
    SetFileLayer(&layer);

    // Before the season, so that every competition is still to come.
    LocalClubServices svc = BenchClubServices((dir / "data").string(), ClockReading{2000, 1, 1, 12, 0, 0, 0, 6});
    auto club = std::make_unique<ClubData>(svc);
    if (!club->AllocateRecordBuffers()) return 1;
    clubgen::Options o;
    o.members = 1599;
    o.seasons = 1;
    o.competitions = 199;
    o.maxEntries = 200;
    o.holes = 0;
    o.selectedSeason = 1;
    clubgen::Generate(*club, o);
    InstallClubData(club.get());
    for (int k = 1; k <= 10; ++k) club->CurInfo->SortOrdn[k] = 0;
    club->CurInfo->SortOrdn[1] = 1;
    club->CurInfo->SortOrdn[2] = 2;
    for (int k = 1; k <= 5; ++k) club->CurInfo->xfilter[k] = false;
    // The footers' date and time too, so that two runs print the same.
    SetClock([] { return ClockReading{2000, 1, 1, 12, 0, 0, 0, 6}; });
    std::printf("club of %d members, season of %d competitions\n", UsedRecs(club->MedlFile),
                UsedRecs(club->AnmFile));
    std::printf("(the recording canvas measures with its fixed test metrics, not the printer's font:\n"
                " its page count is not the PDF's)\n");

    ConfigMainBlock mainBlock{};
    PrintSettingBlock setting{};
    PrintSettingDefaultsInto(1, setting, mainBlock);
    PrintConfig = &setting;
    int picked = 0;
    ScopedDialogView<PickDialogModel> pick([&](WindowHandle, PickDialogModel& m) {
        picked = m.Count();
        return m.AllButton(), true;
    });
    ScopedDialogView<FilterDialogModel> filter([](WindowHandle, FilterDialogModel& m) {
        // Every fee category: all members.
        m.choice = FilterChoice::Categories;
        m.categoryChecked.fill(true);
        return true;
    });
    ScopedDialogView<SortOrderModel> sort([](WindowHandle, SortOrderModel&) { return true; });

    struct Report {
        const char* key;
        const char* name;
        std::function<void()> run;
    } reports[] = {
        {"member", "member list, all fields", [] { MemberListReport(NoWindow, 1); }},
        {"competitions", "competitions report (entries)", [] { CompetitionReport(NoWindow, 1); }},
    };
    for (const Report& r : reports) {
        if (!only.empty() && only != r.key) continue;
        // The recording canvas: the layout and the engine without drawing.
        int pages = 0;
        InstallQtReportServices();
        ReportServices& s = CurrentReportServices();
        const RecordingCanvas proto(4960, 7016, 600);
        auto printerOf = s.printerFromBlock;
        s.makeCanvas = [&](const ReportPrinter&, const ReportJobInfo&) -> std::unique_ptr<PrintCanvas> {
            return std::make_unique<CountingCanvas>(proto, &pages);
        };
        Figures recording, pdf;
        for (int i = 0; i < runs; ++i) {
            const auto t = Clock::now();
            r.run();
            recording.ms.push_back(Millis(t));
        }
        std::printf("%s: %d picked\n", r.name, picked);
        std::string label = std::string(r.name) + ", recording";
        recording.Print(label.c_str(), pages);
        // The Qt canvas into a PDF.
        InstallQtReportServices();
        const std::string file = (dir / "report.pdf").string();
        SetReportPdfFile(QString::fromStdString(file));
        for (int i = 0; i < runs; ++i) {
            const auto t = Clock::now();
            r.run();
            pdf.ms.push_back(Millis(t));
        }
        SetReportPdfFile({});
        if (const char* keep = std::getenv("REPORT_BENCH_PDF_DIR"); keep && *keep)
            std::filesystem::copy_file(file, std::filesystem::path(keep) / (std::string(r.key) + ".pdf"),
                                       std::filesystem::copy_options::overwrite_existing);
        label = std::string(r.name) + ", PDF";
        pdf.Print(label.c_str(), PdfPages(file));
        std::printf("%-36s PDF / recording %.2f, PDF %lld bytes\n", "", pdf.Median() / recording.Median(),
                    static_cast<long long>(std::filesystem::file_size(file)));
    }
    InstallClubData(nullptr);
    club.reset();
    IsamCloseAtProgramEnd();
    SetFileLayer(nullptr);
    std::filesystem::remove_all(dir);
    return 0;
}
