#pragma once
// The label and giro batches on a club of their own: members and
// competitions with entries on real files, the pick, filter and sort-order
// dialogs answered by script, the questions answered by script, and every
// job drawn on a recording canvas at 254 dots per inch (one device unit is
// 0.1 mm). A label is one text box on the canvas, so the labels of a batch
// are its text boxes in order.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/canvas_recording.h"
#include "base/clock.h"
#include "base/codepage.h"
#include "base/config.h"
#include "base/messages.h"
#include "base/report.h"
#include "club/club_data.h"
#include "print/giro.h"
#include "registers/dialog_views.h"
#include "registers/filter_dialog.h"
#include "registers/pick.h"
#include "registers/pick_lists.h"
#include "registers/sort_order_dialog.h"
#include "tests/club/club_fixture.h"
#include "tests/support/kept_canvas.h"

namespace batchtest {

class ScriptedBoxes : public MessageBoxes {
public:
    int Show(MessageBoxKind, std::string_view text) override {
        shown.emplace_back(text);
        if (answers.empty()) return MsgButtonNo;
        const int b = answers.front();
        answers.erase(answers.begin());
        return b;
    }
    std::vector<std::string> shown;  // Windows-1252
    std::vector<int> answers;        // MsgButton...; No when none is left
};

// One entry row: the member, its fee and whether it was late.
struct Entry {
    std::int32_t member;
    double fee = 100;
    bool late = false;
};

class BatchTest : public clubtest::ClubTest {
protected:
    void SetUp() override {
        ClubTest::SetUp();
        MakeTestClub();
        SelectSeason(1);
        InstallClubData(club.get());
        InfoRec& info = *club->CurInfo;
        for (int k = 1; k <= 10; ++k) info.SortOrdn[k] = 0;
        info.EgetPG = "12345-6";
        info.EgetBG = "987-6543";
        SetClock([] { return ClockReading{2026, 12, 27, 10, 30, 0, 0, 7}; });
        SetMessageBoxes(&boxes);
        MessageLine = "";

        UseLabelSetting(1);
        proto = RecordingCanvas(2100, 2970, 254);
        ReportServices s;
        s.makeCanvas = [this](const ReportPrinter&, const ReportJobInfo&) -> std::unique_ptr<PrintCanvas> {
            ++jobs;
            return std::make_unique<testsupport::KeptCanvas>(proto, &drawn);
        };
        s.pageSettings = [] { return ReportPageSettings{}; };
        s.programName = [] { return std::string("KanvoW64"); };
        SetReportServices(std::move(s));

        // Every member of the two categories, in name order, unless a test says otherwise.
        filterView = std::make_unique<ScopedDialogView<FilterDialogModel>>([](WindowHandle, FilterDialogModel& m) {
            m.choice = FilterChoice::Categories;
            m.categoryChecked = {true, true, false, false, false};
            return true;
        });
        sortView = std::make_unique<ScopedDialogView<SortOrderModel>>([](WindowHandle, SortOrderModel&) { return true; });
        pickView = std::make_unique<ScopedDialogView<PickDialogModel>>([this](WindowHandle, PickDialogModel& m) {
            captions.push_back(m.caption());
            const bool members = m.caption() == Ansi("Välj medlem(mar)");
            const std::vector<int>& rows = members ? memberRows : competitionRows;
            if (rows.empty()) {
                m.AllButton();
            } else {
                for (int r : rows) m.SetSelected(r, true);
            }
            return members ? memberOk : competitionOk;
        });
    }
    void TearDown() override {
        pickView.reset();
        sortView.reset();
        filterView.reset();
        printerexit(true);
        MedlPick.reset();
        AnmPick.reset();
        SetReportServices({});
        SetMessageBoxes(nullptr);
        SetClock({});
        LabelConfig = savedLabelConfig_;
        InstallClubData(nullptr);
        ClubTest::TearDown();
    }

    // The label setting of slot n (1 address labels, 10 giro forms), one copy.
    void UseLabelSetting(int n) {
        if (!savedLabelConfig_) savedLabelConfig_ = LabelConfig;
        setting_ = std::make_unique<LabelSettingBlock>();
        LabelSettingDefaultsInto(n, *setting_, main_);
        setting_->setEtcopies(1);
        LabelConfig = setting_.get();
    }

    std::int32_t AddMember(const char* last, const char* first, const char* adress, const char* ort,
                           const char* code = "SE") {
        club->NewMedlRec();
        MedlRec& m = *club->CurMedl;
        m.lastname = Ansi(last);
        m.firstname = Ansi(first);
        m.adress = Ansi(adress);
        m.postnr = "123 45";
        m.ort = Ansi(ort);
        m.avgkod = code;
        m.aktiv = "H21";
        std::int32_t rec = 0;
        club->AddMember(true, rec);
        EXPECT_TRUE(IsamSuccess) << IsamError;
        return rec;
    }

    // A competition of the season with the members entered in rows 1, 2, ...
    std::int32_t AddCompetition(const char* tDatum, const char* arr, const std::vector<Entry>& entries) {
        club->NewAnmRec();
        AnmRec& a = *club->CurAnm;
        a.tDatum = tDatum;
        a.Arr = Ansi(arr);
        a.adress[1] = Ansi("Skogsvägen 1");
        a.adress[2] = "111 22 Byn";
        a.avge = 120;
        a.avgu = 35;
        a.avgo = 80;
        int row = 0;
        for (const Entry& e : entries) {
            persanmRec& r = a.persAnm[++row];
            std::int32_t rec = e.member;
            bool found = false, fileEnd = false;
            club->FindMember(RcRtn, "", rec, found, fileEnd);
            EXPECT_TRUE(found);
            r.prec = static_cast<std::int16_t>(e.member);
            r.lastname = club->CurMedl->lastname;
            r.firstname = club->CurMedl->firstname;
            r.klass = "H21";
            r.avgift = e.fee;
            r.eavgflag = e.late ? 1 : 0;
            r.avgflag = 3;
        }
        a.Sum.no = static_cast<std::int16_t>(row);
        std::int32_t rec = 0;
        club->AddCompetition(true, rec);
        EXPECT_TRUE(IsamSuccess) << IsamError;
        return rec;
    }

    // The texts of the text boxes drawn, UTF-8, each line break (CR, LF or CR LF) shown as '|'.
    std::vector<std::string> Boxes() const {
        std::vector<std::string> out;
        for (const CanvasOp& op : drawn.ops) {
            if (op.kind != CanvasOp::TextBox) continue;
            std::string t = AnsiToUtf8(op.text);
            std::string shown;
            for (std::size_t i = 0; i < t.size(); ++i) {
                if (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n') ++i;
                shown += t[i] == '\r' || t[i] == '\n' ? '|' : t[i];
            }
            t = shown;
            out.push_back(t);
        }
        return out;
    }
    // The text boxes drawn whose text is exactly t (UTF-8).
    std::vector<const CanvasOp*> BoxesOf(const std::string& t) const {
        std::vector<const CanvasOp*> out;
        for (const CanvasOp& op : drawn.ops)
            if (op.kind == CanvasOp::TextBox && AnsiToUtf8(op.text) == t) out.push_back(&op);
        return out;
    }

    RecordingCanvas proto, drawn;
    ScriptedBoxes boxes;
    int jobs = 0;
    std::vector<std::string> captions;
    // The rows of the pick dialogs to choose (none: "Alla"), and their answer.
    std::vector<int> memberRows, competitionRows;
    bool memberOk = true, competitionOk = true;
    std::unique_ptr<ScopedDialogView<FilterDialogModel>> filterView;
    std::unique_ptr<ScopedDialogView<SortOrderModel>> sortView;
    std::unique_ptr<ScopedDialogView<PickDialogModel>> pickView;

private:
    ConfigMainBlock main_{};
    std::unique_ptr<LabelSettingBlock> setting_;
    LabelSettingBlock* savedLabelConfig_ = nullptr;
};

} // namespace batchtest
