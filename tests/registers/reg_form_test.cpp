// The generic register's commands on an in-memory record file: a map of
// records with a key index, and an edit dialog that runs a script.
#include "registers/reg_form.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/beep.h"
#include "base/canvas_recording.h"
#include "base/codepage.h"
#include "base/messages.h"
#include "base/report.h"

namespace {

struct Rec {
    std::string name;
    std::string klass;
    bool operator==(const Rec&) const = default;
};

using KeyPairs = std::set<std::pair<std::string, std::int32_t>>;

// A record file with one key path (the upper-cased name), its current
// record buffer and scripted failures.
class MemoryBinding : public RegBinding {
public:
    // Keyed by record number, while the list order comes from the index below. Comparing this map
    // whole shows that a command left every record as it was.
    std::map<std::int32_t, Rec> records;
    // The record number is part of each entry, so two records with equal names keep separate
    // entries, ordered by number within the key.
    KeyPairs index;
    // Reads fill this, the script edits it and the writes store it, so a test can follow a record
    // through a command by looking here.
    Rec buffer;
    // Starts at 1 and is used by both Store and AddRecSelect. No record has number 0, which lets 0
    // mean that nothing has been read.
    std::int32_t nextRec = 1;

    // Holds record numbers, not line positions, so it stays valid when lines move.
    std::set<std::int32_t> veto;        // CheckBeforeDeleting refuses these
    std::set<std::int32_t> failDelete;  // freeing these fails
    std::set<std::int32_t> failTakeOut; // taking out their keys fails
    // Returned by CheckBeforeAdding, where true means that the add is refused.
    bool full = false;
    // Makes AddRecSelect fail before it takes a number or touches the maps. Both new records and
    // changed ones are affected.
    bool failAdd = false;
    // The edit dialog: changes the buffer and returns the modal result.
    std::function<int(Rec&)> script;
    // Counts calls of DoTheDialog, also those where the script never got to run.
    int dialogs = 0;
    std::string messageLine;

    // Puts a record and its key straight into the maps, past the form and the buffer. Numbers
    // follow the calls: the first stored record is 1, the second 2.
    std::int32_t Store(const std::string& name, const std::string& klass = "") {
        const std::int32_t rec = nextRec++;
        records[rec] = {name, klass};
        index.insert({Key(records[rec]), rec});
        return rec;
    }
    static std::string Key(const Rec& r) {
        std::string k;
        // Only a to z are raised, by 32, so "berg" becomes "BERG". Bytes outside that range, such
        // as the Swedish letters, go into the key unchanged.
        for (char c : r.name) k += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
        return k;
    }

    // Acts as a cursor over the index: ClearRtn rewinds, NextRtn steps one entry and RcRtn reads
    // the record whose number the caller passes in rc. A successful read loads the buffer. At the
    // end, exists is false and fileEnd true.
    void FixtSelect(FixtRtnTypes rtn, std::string_view, std::int32_t& rc, bool& exists, bool& fileEnd) override {
        exists = false;
        fileEnd = false;
        switch (rtn) {
            // The empty pair is {"", 0}. As stored numbers start at 1, it sorts before every
            // entry, even one with an empty name.
            case ClearRtn: pos_ = {}; return;
            case NextRtn: {
                // Searches for the first pair strictly after the last one delivered. That works
                // also when the delivered entry has been erased in the meantime, which a kept
                // iterator would not survive.
                const auto it = index.upper_bound(pos_);
                if (it == index.end()) {
                    fileEnd = true;
                    return;
                }
                pos_ = *it;
                rc = it->second;
                break;
            }
            // The cursor stays where it was, so reading by number does not disturb a pass through
            // the index.
            case RcRtn: break;
            default: fileEnd = true; return;
        }
        const auto r = records.find(rc);
        exists = r != records.end();
        if (exists) {
            buffer = r->second;
            // CheckBeforeDeleting gets no record number, so the latest successful read has to be
            // remembered for it.
            lastRead_ = rc;
        }
        // A number without a record is reported as the end, and the buffer keeps what it held.
        fileEnd = !exists;
    }
    // With recs true the buffer becomes a new record and rec returns its number. With recs false
    // it is stored under the number passed in, so a changed record can get its new key without
    // changing number.
    bool AddRecSelect(bool recs, std::int32_t& rec) override {
        if (failAdd) return false;
        if (recs) rec = nextRec++;
        records[rec] = buffer;
        index.insert({Key(buffer), rec});
        return true;
    }
    // With recs false only the key is taken out and the record stays. With recs true both go.
    bool DelRecSelect(FixtRtnTypes, std::string_view, std::int32_t rec, bool recs) override {
        const auto r = records.find(rec);
        if (r == records.end()) return false;
        if (recs && failDelete.count(rec)) return false;
        if (!recs && failTakeOut.count(rec)) return false;
        // The key is built from the stored record and not from the buffer, so an edited buffer
        // cannot make it miss the old entry.
        index.erase({Key(r->second), rec});
        if (recs) {
            records.erase(r);
            // Set only when a record is really deleted; a refused one leaves the earlier message
            // standing.
            messageLine = "raderad " + std::to_string(rec);
        }
        return true;
    }
    // Rewrites the record alone. The index is left as it is, so a changed name needs its key
    // handled separately.
    bool PutRecSelect(std::int32_t rec) override {
        records[rec] = buffer;
        return true;
    }
    // The blank is there also when the class is empty, which is why the expected line texts below
    // look like "Berg ".
    std::string FormRegStr() override { return buffer.name + " " + buffer.klass; }
    // Empties the buffer before the add dialog, so that nothing of the last read record is offered
    // as a start.
    bool CheckBeforeAdding() override {
        buffer = {};
        return full;
    }
    // True allows the deletion. The answer is about the record read last, so the record must be
    // read before this is asked.
    bool CheckBeforeDeleting() override { return !veto.count(lastRead_); }
    int DoTheDialog(TERegFormDlg& form, bool add, int ix, std::int32_t rec) override {
        ++dialogs;
        // Built before RunEditDialog is called, so its copy holds the buffer as it was when the
        // dialog was asked for.
        ScriptDialog dialog(*this);
        return form.RunEditDialog(add, ix, rec, dialog);
    }
    std::string MessageLineText() override { return messageLine; }

    std::vector<std::string> Texts(const TERegFormDlg& form) const {
        std::vector<std::string> t;
        for (const RegLine& l : form.Lines()) t.push_back(l.text);
        return t;
    }

private:
    class ScriptDialog : public RegEditDialog {
    public:
        // Copies the buffer at once; the reference requires the binding to outlive the dialog.
        explicit ScriptDialog(MemoryBinding& b) : b_(b), copy_(b.buffer) {}
        int Run() override {
            // Without a script the dialog answers Cancel, so a test that sets none cannot store
            // anything.
            const int ret = b_.script ? b_.script(b_.buffer) : RegDialogCancel;
            // A script that throws never reaches this line. The buffer is then only put back if
            // RestoreBuffer is called from outside.
            if (ret != RegDialogOk) RestoreBuffer();  // the dialog's Cancel
            return ret;
        }
        void RestoreBuffer() override { b_.buffer = copy_; }

    private:
        MemoryBinding& b_;
        Rec copy_;
    };
    // The entry NextRtn delivered last, used as the place to continue from.
    std::pair<std::string, std::int32_t> pos_;
    // Zero until a read succeeds, and no stored record has that number.
    std::int32_t lastRead_ = 0;
};

class RegForm : public ::testing::Test {
protected:
    void SetUp() override {
        // The beeper is set for the whole program, so the count in the fixture starts from zero
        // with each test's own object.
        SetBeeper(&beeper);
        // This text lives outside the fixture, so a message from an earlier test could otherwise
        // show up in a status check.
        LastMessageLine.clear();
    }
    // The counting beeper dies with the fixture, so the pointer to it must be taken away first.
    void TearDown() override { SetBeeper(nullptr); }

    std::vector<std::string> Selected(const TERegFormDlg& form) const {
        std::vector<std::string> s;
        for (const RegLine& l : form.Lines())
            if (l.selected) s.push_back(l.text);
        return s;
    }
    int LineOf(const TERegFormDlg& form, const std::string& name) const {
        for (int i = 0; i < form.Count(); ++i)
            if (form.Line(i).text.rfind(name + " ", 0) == 0) return i;
        return -1;
    }

    CountingBeeper beeper;
    MemoryBinding file;
    // Must be declared after file: members are constructed in order and destroyed in reverse, so
    // the binding exists for as long as the form does.
    TERegFormDlg form{file, "register"};
};

TEST_F(RegForm, EmptyFileGivesAnEmptyListAndCommandsDoNothing) {
    form.FormCreate();
    EXPECT_TRUE(form.multi);
    EXPECT_EQ(form.Count(), 0);
    form.EditEntry(false);
    // The result 2 means that nothing was deleted. Later tests get 1 when some lines went and 0
    // when a deletion failed.
    EXPECT_EQ(form.EraseEntry(), 2);
    form.PrintSelectedEntries();
    EXPECT_EQ(file.dialogs, 0);
    form.ListClicked();
    // The number of lines and, in brackets, the number selected, each right-aligned in four
    // places.
    EXPECT_EQ(form.StatusText(), "   0 [   0]");
}

TEST_F(RegForm, FillsInListOrderWithTheRecordOfEachLine) {
    // The key path is in byte order of upper case; the list is Swedish and
    // case-insensitive.
    const std::int32_t a = file.Store(Ansi("Öberg"));
    const std::int32_t b = file.Store("berg");
    const std::int32_t c = file.Store(Ansi("Åberg"));
    const std::int32_t d = file.Store("Zorn");
    form.FormCreate();
    ASSERT_EQ(form.Count(), 4);
    // The numbers are Öberg 1, berg 2, Åberg 3 and Zorn 4. Swedish puts Å and Ö after Z, which
    // gives 2, 4, 3, 1.
    const std::vector<std::int32_t> order = {b, d, c, a};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(form.Line(i).rec, order[static_cast<std::size_t>(i)]) << i;
    for (int i = 0; i < 4; ++i) form.SetSelected(i, i % 2 == 0);
    form.ListClicked();
    EXPECT_EQ(form.StatusText(), "   4 [   2]");
}

TEST_F(RegForm, ChangeThenCancelLeavesTheSameKeyRecordPairs) {
    for (const char* n : {"Berg", "Ek", "Lind"}) file.Store(n, "H21");
    form.FormCreate();
    // The snapshots are taken after the list is filled, so any difference later comes from the
    // edit alone.
    const KeyPairs before = file.index;
    const auto records = file.records;
    const std::vector<std::string> lines = file.Texts(form);
    file.script = [](Rec& r) {
        r.name = "Andersson";  // typed, then cancelled
        return RegDialogCancel;
    };
    form.SetSelected(1, true);
    form.EditEntry(false);
    // Shows that the script did run. Without this check the comparisons below would also hold for
    // a command that did nothing.
    EXPECT_EQ(file.dialogs, 1);
    EXPECT_EQ(file.index, before);
    EXPECT_EQ(file.records, records);
    EXPECT_EQ(file.Texts(form), lines);
}

TEST_F(RegForm, ChangeEditsTheFirstSelectedLineAndKeepsTheOtherSelection) {
    for (const char* n : {"Berg", "Ek", "Lind", "Sten"}) file.Store(n);
    form.FormCreate();
    form.SetSelected(1, true);  // Ek
    form.SetSelected(3, true);  // Ström
    std::string seen;
    file.script = [&](Rec& r) {
        seen = r.name;
        r.name = "Al";
        return RegDialogOk;
    };
    form.EditEntry(false);
    EXPECT_EQ(seen, "Ek");
    EXPECT_EQ(file.Texts(form), (std::vector<std::string>{"Al ", "Berg ", "Lind ", "Sten "}));
    // Selection follows the record and not the position: Sten keeps its mark, and the edited line
    // keeps its own after moving.
    EXPECT_EQ(Selected(form), (std::vector<std::string>{"Al ", "Sten "}));
    EXPECT_EQ(form.ItemIndex(), 0);
    // The changed record keeps its number and has only its new key.
    EXPECT_EQ(form.Line(0).rec, 2);
    // An old key left behind would list record 2 twice, once under each name.
    EXPECT_EQ(file.index.count({"EK", 2}), 0u);
    EXPECT_EQ(file.index.count({"AL", 2}), 1u);
}

TEST_F(RegForm, AddSelectsOnlyTheNewLine) {
    for (const char* n : {"Berg", "Lind"}) file.Store(n);
    form.FormCreate();
    form.SetSelected(0, true);
    form.SetSelected(1, true);
    file.script = [](Rec& r) {
        r.name = "Ek";
        return RegDialogOk;
    };
    form.EditEntry(true);
    EXPECT_EQ(file.Texts(form), (std::vector<std::string>{"Berg ", "Ek ", "Lind "}));
    // Both earlier selections are dropped, unlike after a change.
    EXPECT_EQ(Selected(form), std::vector<std::string>{"Ek "});
    EXPECT_EQ(form.ItemIndex(), 1);
    // Berg and Lind took the numbers 1 and 2, so the new record gets 3.
    EXPECT_EQ(form.Line(1).rec, 3);
    EXPECT_EQ(file.records.at(3).name, "Ek");

    // A cancelled add stores nothing.
    file.script = [](Rec& r) {
        r.name = "Ny";
        return RegDialogCancel;
    };
    form.EditEntry(true);
    EXPECT_EQ(form.Count(), 3);
    EXPECT_EQ(file.records.size(), 3u);
}

TEST_F(RegForm, FullRegisterBeepsAndOpensNothing) {
    // Makes CheckBeforeAdding refuse, which has to stop the add before DoTheDialog is reached.
    file.full = true;
    form.FormCreate();
    form.EditEntry(true);
    EXPECT_EQ(file.dialogs, 0);
    EXPECT_EQ(beeper.count, 1);
    EXPECT_EQ(form.StatusText(), Ansi("maxantalet uppnått kan ej addera registerpost!"));
}

TEST_F(RegForm, AWriteThatFailsGetsNoNewLine) {
    file.Store("Berg");
    form.FormCreate();
    file.failAdd = true;
    file.script = [](Rec& r) {
        r.name = "Ek";
        return RegDialogOk;
    };
    form.EditEntry(true);
    EXPECT_EQ(form.Count(), 1);
    // Finding the text at position 0 means that the status starts with it; more may follow.
    EXPECT_EQ(form.StatusText().rfind("Registerposten kunde ej sparas!", 0), 0u) << form.StatusText();

    // A change that is not stored keeps its line.
    form.SetStatus("");
    form.SelectOnly(0);
    form.EditEntry(false);
    EXPECT_EQ(file.Texts(form), std::vector<std::string>{"Berg "});
    // The number must still be that of the stored record, or the next command on this line would
    // act on the wrong one.
    EXPECT_EQ(form.Line(0).rec, 1);
    // The status was emptied before the change, so this message cannot be left over from the
    // failed add.
    EXPECT_EQ(form.StatusText().rfind("Registerposten kunde ej sparas!", 0), 0u) << form.StatusText();
}

TEST_F(RegForm, AChangeWhoseKeyCannotBeTakenOutOpensNoDialog) {
    const std::int32_t rec = file.Store("Berg");
    form.FormCreate();
    // Only the taking out of the key fails; reading the record still works.
    file.failTakeOut = {rec};
    const KeyPairs before = file.index;
    file.script = [](Rec& r) {
        r.name = "Ek";
        return RegDialogOk;
    };
    form.SelectOnly(0);
    form.EditEntry(false);
    EXPECT_EQ(file.dialogs, 1);  // asked for, but the window was not opened
    // The script would have renamed the record to Ek, so the old name shows that it did not run.
    EXPECT_EQ(file.records.at(rec).name, "Berg");
    EXPECT_EQ(file.index, before);
    EXPECT_EQ(file.Texts(form), std::vector<std::string>{"Berg "});
    EXPECT_EQ(form.StatusText().rfind("Registerposten kunde ej sparas!", 0), 0u);
}

TEST_F(RegForm, AnErrorInTheDialogLeavesTheRecordWithItsKey) {
    file.Store("Berg");
    const std::int32_t ek = file.Store("Ek");
    form.FormCreate();
    const KeyPairs before = file.index;
    // The return type is spelled out because the body only throws. It would otherwise be deduced
    // as void, which does not fit a function returning int.
    file.script = [](Rec& r) -> int {
        r.name = "halvt";
        throw std::out_of_range("record array index 201");
    };
    form.SetSelected(1, true);
    // The exception passes out of EditEntry to its caller, but not before the key and the buffer
    // are back in place.
    EXPECT_THROW(form.EditEntry(false), std::out_of_range);
    EXPECT_EQ(file.index, before);
    EXPECT_EQ(file.records.at(ek).name, "Ek");
    // The script had already written "halvt" here, so the half-made edit has been undone.
    EXPECT_EQ(file.buffer.name, "Ek");
}

TEST_F(RegForm, MixedDeleteRemovesOnlyTheDeletedLines) {
    std::map<std::string, std::int32_t> rec;
    for (const char* n : {"A", "B", "C", "D", "E", "F"}) rec[n] = file.Store(n);
    // B and E are among the four selected, so the command meets deletable and vetoed records
    // alternately.
    file.veto = {rec["B"], rec["E"]};
    form.FormCreate();
    for (int i : {0, 1, 3, 4}) form.SetSelected(i, true);  // A B D E
    EXPECT_EQ(form.EraseEntry(), 1);
    EXPECT_EQ(file.Texts(form), (std::vector<std::string>{"B ", "C ", "E ", "F "}));
    // The vetoed lines B and E stay in the list but lose their selection.
    EXPECT_TRUE(Selected(form).empty());
    EXPECT_EQ(file.records.count(rec["A"]) + file.records.count(rec["D"]), 0u);
    EXPECT_EQ(file.records.count(rec["B"]) + file.records.count(rec["E"]), 2u);
    // The layer's last message reaches the status bar.
    EXPECT_EQ(form.StatusText(), "raderad " + std::to_string(rec["D"]));

    // Every selected record vetoed: nothing deleted.
    form.SetSelected(0, true);
    EXPECT_EQ(form.EraseEntry(), 2);
    EXPECT_EQ(form.Count(), 4);
}

TEST_F(RegForm, FailedDeleteKeepsItsLineAndReportsTheFailure) {
    std::map<std::string, std::int32_t> rec;
    for (const char* n : {"A", "B", "C"}) rec[n] = file.Store(n);
    file.failDelete = {rec["A"]};
    form.FormCreate();
    for (int i = 0; i < 3; ++i) form.SetSelected(i, true);
    // A fails first; the later deletions succeed and do not hide it.
    EXPECT_EQ(form.EraseEntry(), 0);
    ASSERT_EQ(form.Count(), 1);
    EXPECT_EQ(form.Line(0).text, "A ");
    EXPECT_EQ(form.Line(0).rec, rec["A"]);
    EXPECT_FALSE(form.Line(0).selected);
    // DelRecSelect refuses before it touches the index, so the record is still found by its key.
    EXPECT_EQ(file.index.count({"A", rec["A"]}), 1u);
}

// --- printing ---

struct ProgressLog {
    std::vector<std::string> counts;
    std::string status1;
};

// The job gets this object by unique_ptr, so what it hears is written to a log owned by the test.
class LogProgress : public ReportProgress {
public:
    explicit LogProgress(ProgressLog& log) : log_(log) {}
    void SetDevice(std::string_view) override {}
    void SetJob(std::string_view) override {}
    void SetSheets(std::string_view) override {}
    void SetCount(std::string_view count, std::string_view total, int) override {
        // Joins the two texts with one blank, for example "    2" and "[   10]".
        log_.counts.push_back(std::string(count) + " " + std::string(total));
    }
    void SetStatus(int line, std::string_view text) override {
        if (line == 1) log_.status1 = text;
    }
    void ProcessEvents() override {}

private:
    ProgressLog& log_;
};

class KeptCanvas : public RecordingCanvas {
public:
    explicit KeptCanvas(RecordingCanvas* keep) : keep_(keep) {}
    // Copies the recording out while the base part is still whole; a derived destructor runs
    // before that of its base. The target must outlive the canvas.
    ~KeptCanvas() override { *keep_ = *this; }

private:
    RecordingCanvas* keep_;
};

TEST_F(RegForm, PrintingReportsTheLinePositionsAmongAllLines) {
    ProgressLog log;
    RecordingCanvas printed;
    bool noPrinter = false;
    ReportServices s;
    // The flag is captured by reference, so setting it later changes what the same services
    // return. The return type is written out because nullptr and the made canvas have different
    // types.
    s.makeCanvas = [&](const ReportPrinter&, const ReportJobInfo&) -> std::unique_ptr<PrintCanvas> {
        if (noPrinter) return nullptr;
        return std::make_unique<KeptCanvas>(&printed);
    };
    s.makeProgress = [&](WindowHandle) { return std::make_unique<LogProgress>(log); };
    s.pageSettings = [] { return ReportPageSettings{}; };
    s.programName = [] { return std::string("KanvoW64"); };
    // The services are set for the whole program and refer to locals of this test, so they have to
    // be replaced before it ends.
    SetReportServices(std::move(s));

    for (char c = 'A'; c <= 'J'; ++c) file.Store(std::string(1, c));
    form.mainCaption = "KanvoW64 klubben";
    form.FormCreate();
    for (int i : {1, 4, 8}) form.SetSelected(i, true);
    form.PrintSelectedEntries();
    // Positions 1, 4 and 8 count from zero and are shown as 2, 5 and 9. The total is all ten
    // lines, not the three selected.
    EXPECT_EQ(log.counts, (std::vector<std::string>{"    2 [   10]", "    5 [   10]", "    9 [   10]"}));
    EXPECT_EQ(log.status1, "KanvoW64 klubben: register");
    // The recording is filled when the canvas is destroyed, so this also shows that the job has
    // let go of it.
    EXPECT_TRUE(printed.ended);
    EXPECT_NE(printed.FindText("KanvoW64 klubben: register"), nullptr);
    for (const char* line : {"B ", "E ", "I "}) EXPECT_NE(printed.FindText(line), nullptr) << line;
    EXPECT_EQ(printed.FindText("A "), nullptr);

    // Without a printer nothing is printed and the job's end still runs.
    noPrinter = true;
    log.counts.clear();
    form.PrintSelectedEntries();
    EXPECT_TRUE(log.counts.empty());
    // A job that gets no canvas must not leave the program marked as printing.
    EXPECT_FALSE(PrinterPrinting());
    SetReportServices({});
}

} // namespace
