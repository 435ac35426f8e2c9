#pragma once
// A small club with a season for the printed reports: the piece fixture's
// recording job, a print setting whose printer gives the fixture's fonts,
// and scripted pick, filter and sort-order dialogs (OK, everything chosen).
#include <memory>
#include <string>

#include "base/codepage.h"
#include "base/config.h"
#include "base/text.h"
#include "registers/dialog_views.h"
#include "registers/filter_dialog.h"
#include "registers/pick.h"
#include "registers/sort_order_dialog.h"
#include "tests/print/piece_fixture.h"

namespace reporttest {

class ReportTest;
// A recording canvas handed to the test's job list at the end of its job.
class JobCanvas : public RecordingCanvas {
public:
    JobCanvas(const RecordingCanvas& proto, ReportTest* test) : RecordingCanvas(proto), test_(test) {}
    ~JobCanvas() override;

private:
    ReportTest* test_;
};

class ReportTest : public piecetest::PieceTest {
    friend class JobCanvas;

protected:
    void SetUp() override {
        PieceTest::SetUp();
        MakeTestClub();
        SelectSeason(1);
        for (int k = 1; k <= 10; ++k) Info().SortOrdn[k] = 0;
        Info().SortOrdn[1] = 1;  // by last name
        Info().SortOrdn[2] = 2;
        PrintSettingDefaultsInto(1, setting_, main_);
        saved_ = PrintConfig;
        PrintConfig = &setting_;
        // Every job's canvas is kept, in order.
        CurrentReportServices().makeCanvas = [this](const ReportPrinter&,
                                                    const ReportJobInfo&) -> std::unique_ptr<PrintCanvas> {
            return std::make_unique<JobCanvas>(proto, this);
        };
        CurrentReportServices().printerFromBlock = [this](const PrinterInfoBlock&) { return printer; };
        pick_ = std::make_unique<ScopedDialogView<PickDialogModel>>([this](WindowHandle, PickDialogModel& m) {
            ++picksShown;
            if (!pickAnswer) return false;
            m.AllButton();
            return true;
        });
        filter_ = std::make_unique<ScopedDialogView<FilterDialogModel>>(
            [](WindowHandle, FilterDialogModel&) { return true; });
        sort_ = std::make_unique<ScopedDialogView<SortOrderModel>>([](WindowHandle, SortOrderModel&) { return true; });
    }
    void TearDown() override {
        sort_.reset();
        filter_.reset();
        pick_.reset();
        PrintConfig = saved_;
        PieceTest::TearDown();
    }

    std::int32_t AddMember(const char* last, const char* first, const char* lnr, const char* klass,
                           const char* persnr = "900101-1234") {
        club->NewMedlRec();
        Medl().lastname = Ansi(last);
        Medl().firstname = Ansi(first);
        Medl().Lnr = lnr;
        Medl().avgkod = "SE";
        Medl().aktiv = klass;
        Medl().persnr = persnr;
        std::int32_t rec = 0;
        club->AddMember(true, rec);
        EXPECT_TRUE(IsamSuccess) << IsamError;
        return rec;
    }
    // A competition in the fixture's season; rows are added with Entry
    // before Store.
    void NewCompetition(const char* tDatum, const char* arr, const char* iDatum, const char* eDatum) {
        club->NewAnmRec();
        Anm().tDatum = tDatum;
        Anm().Arr = Ansi(arr);
        Anm().Tvl = "Tavling";
        Anm().Dag = "Lordag";
        // Deadlines are a weekday of 8 characters and the date.
        Anm().iDatum = Ansi(std::string("Fredag  ") + iDatum);
        Anm().eDatum = Ansi(std::string("Fredag  ") + eDatum);
        Anm().aDatum = Ansi(std::string("Fredag  ") + eDatum);
        Anm().avgo = 100;
        Anm().avge = 120;
        Anm().avgu = 50;
        rows_ = 0;
    }
    persanmRec& Entry(std::int32_t member, const char* klass) {
        persanmRec& e = Anm().persAnm[++rows_];
        std::int32_t rec = member;
        bool found = false, end = false;
        club->FindMember(RcRtn, "", rec, found, end);
        e.prec = static_cast<std::int16_t>(member);
        e.lastname = UpCaseStr(Medl().lastname.view());
        e.firstname = UpCaseStr(Medl().firstname.view());
        e.klass = klass;
        return e;
    }
    std::int32_t Store() {
        Anm().Sum.no = rows_;
        std::int32_t rec = 0;
        club->AddCompetition(true, rec);
        EXPECT_TRUE(IsamSuccess) << IsamError;
        return rec;
    }
    // Every page of every job, as golden texts, jobs and pages in order.
    std::string AllPages() {
        std::string all;
        for (const RecordingCanvas& job : jobs)
            for (int p = 1; p <= Pages(job); ++p) all += piecetest::RenderPage(job, p).text + "=====\n";
        if (std::getenv("PIECE_SHOW")) std::fprintf(stderr, "%s", all.c_str());
        return all;
    }
    // Texts that run into each other on any page.
    std::vector<std::string> Overlaps() {
        std::vector<std::string> all;
        for (const RecordingCanvas& job : jobs)
            for (int p = 1; p <= Pages(job); ++p)
                for (auto& o : piecetest::RenderPage(job, p).overlaps) all.push_back(o);
        return all;
    }
    static int Pages(const RecordingCanvas& c) {
        int pages = 0;
        for (const CanvasOp& op : c.ops) pages = std::max(pages, op.page);
        return pages;
    }

    std::vector<RecordingCanvas> jobs;

    int picksShown = 0;
    bool pickAnswer = true;

private:
    PrintSettingBlock setting_{};
    ConfigMainBlock main_{};
    PrintSettingBlock* saved_ = nullptr;
    int rows_ = 0;
    std::unique_ptr<ScopedDialogView<PickDialogModel>> pick_;
    std::unique_ptr<ScopedDialogView<FilterDialogModel>> filter_;
    std::unique_ptr<ScopedDialogView<SortOrderModel>> sort_;
};

inline JobCanvas::~JobCanvas() { test_->jobs.push_back(*this); }

} // namespace reporttest
