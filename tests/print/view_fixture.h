/*
 * Builds a club on disk and runs the screen views against scripted answers, so that a test can
 * compare what a view shows as plain strings. SetUp swaps the hooks for viewer, pick, filter, sort
 * order and counter, and TearDown takes them out; the scripts point back to the fixture and must
 * not outlive it. A test adds members first, because their record numbers go into the entry rows,
 * then competitions, whose callback fills rows while the new competition is current. After the
 * view has run, the table and the caption are read from the one viewer it opened.
 */
#pragma once
// A small club on real files for the screen views: members, competitions
// with entries and team rows, the picks and the filter and sort-order
// dialogs answered by scripts (everything offered is picked), counters
// recorded, and the viewer replaced by a window double whose table is read
// back as texts.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/codepage.h"
#include "base/config.h"
#include "base/counter.h"
#include "print/grid_view.h"
#include "registers/dialog_views.h"
#include "registers/filter_dialog.h"
#include "registers/pick.h"
#include "registers/pick_lists.h"
#include "registers/sort_order_dialog.h"
#include "tests/club/club_fixture.h"
#include "tests/print/grid_fixture.h"

namespace viewtest {

using FakeViewer = gridtest::FakeWindow;

using Rows = std::vector<std::vector<std::string>>;

class ViewTest : public clubtest::ClubTest {
protected:
    void SetUp() override {
        ClubTest::SetUp();
        MakeTestClub();
        SelectSeason(1);
        ASSERT_TRUE(club->SeasonFilesOpen);
        for (int k = 1; k <= 10; ++k) club->CurInfo->SortOrdn[k] = 0;
        savedName = CompanyFolderName.str();
        CompanyFolderName = "KanvoW64";
        // The view gets a plain pointer while viewers keeps ownership, so the double can still be
        // read after the view is done. With refuseViewer set the view gets null and nothing is
        // added to viewers.
        SetGridWindowMaker([this](WindowHandle, std::string_view) -> GridWindow* {
            if (refuseViewer) return nullptr;
            viewers.push_back(std::make_unique<FakeViewer>());
            return viewers.back().get();
        });
        // Count and caption are noted before the cancel check, so a cancelled pick is recorded
        // too. False stands for Cancel.
        pick = std::make_unique<ScopedDialogView<PickDialogModel>>([this](WindowHandle, PickDialogModel& m) {
            ++picksShown;
            pickCaption = m.caption();
            if (cancelPick) return false;
            m.AllButton();
            return true;
        });
        filter = std::make_unique<ScopedDialogView<FilterDialogModel>>(
            [this](WindowHandle, FilterDialogModel&) { return ++filtersShown, true; });
        sort = std::make_unique<ScopedDialogView<SortOrderModel>>(
            [this](WindowHandle, SortOrderModel&) { return ++sortsShown, true; });
        counters = std::make_unique<ScopedCounterWindows>(&counterWindows);
    }
    void TearDown() override {
        counters.reset();
        pick.reset();
        filter.reset();
        sort.reset();
        SetGridWindowMaker({});
        CompanyFolderName = savedName;
        ClubTest::TearDown();
    }

    std::int32_t AddMember(const std::string& last, const std::string& first, const std::string& lnr,
                           const std::string& persnr = "850101-1234", const std::string& aktiv = "H21",
                           const std::function<void(MedlRec&)>& more = {}) {
        club->NewMedlRec();
        MedlRec& m = *club->CurMedl;
        m.lastname = Ansi(last);
        m.firstname = Ansi(first);
        m.Lnr = lnr;
        m.persnr = persnr;
        m.aktiv = aktiv;
        m.avgkod = "SE";
        // Runs last, so it can override the defaults above. Texts set in it are stored as given
        // and need Ansi() for Swedish letters.
        if (more) more(m);
        std::int32_t rec = 0;
        club->AddMember(true, rec);
        EXPECT_TRUE(IsamSuccess) << IsamError;
        return rec;
    }

    // An entry row of the competition being made, in the member's names.
    persanmRec& Entry(int row, std::int32_t prec, const std::string& last, const std::string& first,
                      const std::string& klass, int plats = 0) {
        // Rows start at 1, the range AddComp counts. The row is returned so that a test can add to
        // it or change the fee of 100.
        persanmRec& e = club->CurAnm->persAnm[row];
        e.prec = static_cast<std::int16_t>(prec);
        e.lastname = Ansi(last);
        e.firstname = Ansi(first);
        e.klass = klass;
        e.plats = static_cast<std::int16_t>(plats);
        e.avgift = 100.0;
        return e;
    }
    laganmRec& Team(int row, const std::string& namn, int plats) {
        laganmRec& t = club->CurLag->L[row];
        t.antal = 1;
        t.namn = namn;
        t.plats = static_cast<std::int16_t>(plats);
        return t;
    }

    // A competition of the season; fill sets its entries and team rows.
    std::int32_t AddComp(const std::string& tDatum, const std::string& arr, const std::function<void()>& fill = {},
                         const std::string& eDatum = "Onsdag  2025-04-02") {
        club->NewAnmRec();
        AnmRec& a = *club->CurAnm;
        a.tDatum = tDatum;
        a.Arr = Ansi(arr);
        a.Tvl = Ansi("Tävling " + arr);
        a.Dag = Ansi("Lördag");
        a.eDatum = eDatum;
        a.iDatum = "Fredag  2025-03-28";
        a.aDatum = "Torsdag 2025-04-03";
        a.avgo = 120.0;
        if (fill) fill();
        int n = 0;
        // Counts the rows that have a last name, so gaps between rows do no harm: names in rows 1,
        // 2 and 5 give 3.
        for (int r = 1; r <= MaxEntries; ++r) n += a.persAnm[r].lastname.size() > 0 ? 1 : 0;
        a.Sum.no = static_cast<std::int16_t>(n);
        club->RecountTeamTotals();
        std::int32_t rec = 0;
        club->AddCompetition(true, rec);
        EXPECT_TRUE(IsamSuccess) << IsamError;
        return rec;
    }

    const FakeViewer& Viewer() {
        EXPECT_EQ(viewers.size(), 1u);
        EXPECT_EQ(viewers.back()->shown, 1);
        return *viewers.back();
    }
    // The table as texts (without the blanks the viewer frames a cell
    // with), each row up to its last cell that holds something.
    Rows Table() {
        const GridModel& g = Viewer().model;
        Rows rows;
        for (int r = 0; r < g.RowCount(); ++r) {
            std::vector<std::string> row;
            for (int c = 0; c < g.ColumnCount(); ++c) {
                std::string s = g.Cell(c, r);
                // A cell is framed by one blank before and three after: the 8 characters of " Berg
                // " give substr(1, 4), which is Berg. Shorter than 4 means no framed text and
                // counts as empty.
                row.push_back(s.size() >= 4 ? AnsiToUtf8(s.substr(1, s.size() - 4)) : std::string());
            }
            while (!row.empty() && row.back().empty()) row.pop_back();
            // Empty rows in the middle are kept, so row numbers match the grid's; just those at
            // the end are dropped below.
            rows.push_back(row);
        }
        while (!rows.empty() && rows.back().empty()) rows.pop_back();
        return rows;
    }
    std::string Caption() { return AnsiToUtf8(Viewer().model.caption); }

    std::vector<std::unique_ptr<FakeViewer>> viewers;
    bool refuseViewer = false, cancelPick = false;
    int picksShown = 0, filtersShown = 0, sortsShown = 0;
    std::string pickCaption, savedName;
    // Declared before counters, which holds its address, so it is destroyed after it.
    RecordingCounterWindows counterWindows;
    std::unique_ptr<ScopedCounterWindows> counters;
    std::unique_ptr<ScopedDialogView<PickDialogModel>> pick;
    std::unique_ptr<ScopedDialogView<FilterDialogModel>> filter;
    std::unique_ptr<ScopedDialogView<SortOrderModel>> sort;
};

using Row = std::vector<std::string>;

} // namespace viewtest
