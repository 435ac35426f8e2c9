// The member register and the member dialog's logic on a real member file in
// a temporary data folder; the dialog's window is replaced by a script that
// types into the controller and presses OK or Cancel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/beep.h"
#include "base/codepage.h"
#include "base/messages.h"
#include "registers/member_dialog.h"
#include "registers/member_register.h"
#include "registers/reg_form.h"
#include "tests/club/club_fixture.h"

namespace {

using Typing = std::vector<std::pair<MedlField, std::string>>;  // UTF-8 texts

// What one dialog run did.
struct DialogRun {
    bool accepted = false;
    std::vector<std::string> messages;  // after each refused OK
    // One entry per refused OK, at the same index as the message it belongs to.
    std::vector<int> focus;
};

// Stands in for the dialog's window but drives a real TmedlDlg, so field checks, key building and
// buffer handling run as they do for a user. The script's return value becomes the dialog result;
// an empty script counts as Cancel.
class ScriptedMemberDialog : public RegEditDialog {
public:
    using Script = std::function<int(TmedlDlg&)>;
    ScriptedMemberDialog(ClubData& club, bool add, Script& script) : dlg_(club, add), script_(script) {}
    int Run() override { return script_ ? script_(dlg_) : RegDialogCancel; }
    void RestoreBuffer() override { dlg_.Cancel(); }

private:
    TmedlDlg dlg_;
    // Held by reference to the fixture's script, which must outlive the dialog. A test can
    // therefore assign a new script at any time before EditEntry opens the dialog.
    Script& script_;
};

class MemberRegister : public clubtest::ClubTest {
protected:
    // The order matters: the club must exist before the binding dereferences it, and the binding
    // before the form. LastMessageLine is global, so it is emptied to keep text from an earlier
    // test out of this one.
    void SetUp() override {
        ClubTest::SetUp();
        MakeTestClub();
        SetBeeper(&beeper);
        LastMessageLine.clear();
        binding = std::make_unique<TzlMedlRegForm>(*club);
        binding->makeDialog = [this](bool add) {
            return std::make_unique<ScriptedMemberDialog>(*club, add, script);
        };
        form = std::make_unique<TERegFormDlg>(*binding, MemberRegisterCaption());
    }
    // Takes things down in reverse: the form refers to the binding, and the binding to the club
    // that the base class handles last. The beeper is unhooked first because it is a member of
    // this fixture.
    void TearDown() override {
        SetBeeper(nullptr);
        form.reset();
        binding.reset();
        ClubTest::TearDown();
    }

    // The next dialog types the texts and presses OK, then keeps pressing OK
    // after the extra typings, one per refusal; Cancel when they run out.
    void Next(Typing typing, std::vector<Typing> retries = {}) {
        // Cleared here and not in the script, so that a dialog that never opens leaves an empty
        // result and not the one from the previous run.
        last = DialogRun{};
        // The typings are captured by copy because the script runs later, inside EditEntry, when
        // the arguments of Next are gone.
        script = [this, typing, retries](TmedlDlg& d) {
            for (const auto& [f, t] : typing) d.SetText(f, Ansi(t));
            std::size_t k = 0;
            for (;;) {
                if (d.Ok()) {
                    last.accepted = true;
                    return RegDialogOk;
                }
                last.messages.push_back(d.StatusText());
                last.focus.push_back(d.Focus());
                // With n retries, a run that never succeeds records n + 1 messages. Without
                // retries, one refused OK gives one message and then Cancel, which is what the
                // tests of invalid input count on.
                if (k == retries.size()) {
                    d.Cancel();
                    return RegDialogCancel;
                }
                for (const auto& [f, t] : retries[k++]) d.SetText(f, Ansi(t));
            }
        };
    }
    void Add(Typing typing) {
        Next(std::move(typing));
        form->EditEntry(true);
    }
    // The line is an index into the sorted list and goes stale when an add or a changed name moves
    // the entries; look it up again with LineOf.
    void Change(int line, Typing typing) {
        form->SelectOnly(line);
        Next(std::move(typing));
        form->EditEntry(false);
    }
    // The search text is converted to the code page first, since the lines hold ANSI bytes. Gives
    // the first line that starts with the text, or -1 when there is none.
    int LineOf(const std::string& utf8Start) const {
        for (int i = 0; i < form->Count(); ++i)
            if (form->Line(i).text.rfind(Ansi(utf8Start), 0) == 0) return i;
        return -1;
    }
    // Walks index 1 of the member file from its start and collects each key with its record
    // number. Comparing two such sets shows whether an edit added, removed or redirected a key.
    std::set<std::pair<std::string, std::int32_t>> KeyPairs() {
        std::set<std::pair<std::string, std::int32_t>> pairs;
        std::int32_t ref = 0;
        IsamKeyStr key("");
        ClearKey(club->MedlFile, 1);
        for (;;) {
            NextKey(club->MedlFile, 1, ref, key);
            // IsamSuccess is set by the latest file call, so it is tested straight after NextKey,
            // before the key and the reference are used.
            if (!IsamSuccess) break;
            pairs.insert({key.str(), ref});
        }
        return pairs;
    }
    // Reads the record from the file and not from CurMedl, so the tests see what was really saved.
    MedlRec Stored(std::int32_t rec) {
        MedlRec m;
        GetRec(club->MedlFile, rec, &m);
        // EXPECT and not ASSERT: a fatal assertion can't be used in a function that returns a
        // value.
        EXPECT_TRUE(IsamSuccess);
        return m;
    }
    // With the default address and personal number, two members differ in their keys by name
    // alone.
    static Typing Member(const char* last, const char* first, const char* adress = "Storgatan 1",
                         const char* persnr = "850101-1234") {
        return {{MedlField::Lastname, last}, {MedlField::Firstname, first}, {MedlField::Adress, adress},
                {MedlField::Personnr, persnr}};
    }

    CountingBeeper beeper;
    std::unique_ptr<TzlMedlRegForm> binding;
    // Uses *binding by reference, so it must be reset before the binding.
    std::unique_ptr<TERegFormDlg> form;
    ScriptedMemberDialog::Script script;
    DialogRun last;
};

// The members are added out of order, so the list has to place each new line itself. Svensson is
// typed in lower case and shown with a capital.
TEST_F(MemberRegister, AddedMembersStandInNameOrderWithTheirLines) {
    form->FormCreate();
    Add(Member("svensson", "Anna", "Storgatan 1", "850101-1234"));
    Add(Member("Åberg", "Per-Olof", "Ringvägen 4", "700202-2222"));
    Add(Member("Andersson-Lindqvistberg", "Maximiliana", "Backen 2", "990101-3333"));
    ASSERT_EQ(form->Count(), 3);
    EXPECT_EQ(form->Line(0).text, Ansi("Andersson-Lindqvistb Maximiliana. ") + "        ");
    EXPECT_EQ(form->Line(1).text, Ansi("Svensson............ Anna........ ") + "        ");
    EXPECT_EQ(form->Line(2).text, Ansi("Åberg............... Per-Olof.... ") + "        ");
    // 20 characters of last name, a blank, 12 of first name, a blank and 8 more blanks: 42. Longer
    // names are cut and shorter ones filled with full stops.
    EXPECT_EQ(form->Line(0).text.size(), 42u);

    // A new register shows the same lines, read back from the file.
    TERegFormDlg again(*binding, MemberRegisterCaption());
    again.FormCreate();
    ASSERT_EQ(again.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(again.Line(i).text, form->Line(i).text);
        EXPECT_EQ(again.Line(i).rec, form->Line(i).rec);
    }
}

// The member's own key is already in the index when the change is saved, and the uniqueness check
// must not take it for another member's.
TEST_F(MemberRegister, ChangeWithoutTouchingTheNamesIsNoDuplicate) {
    form->FormCreate();
    Add(Member("Svensson", "Anna"));
    Add(Member("Berg", "Eva"));
    const auto pairs = KeyPairs();
    const int anna = LineOf("Svensson");
    Change(anna, {{MedlField::Tfn, "0470-12345"}});
    EXPECT_TRUE(last.accepted);
    EXPECT_TRUE(last.messages.empty());
    // Same keys and same record numbers: the telephone number is no part of the key.
    EXPECT_EQ(KeyPairs(), pairs);
    EXPECT_EQ(Stored(form->Line(LineOf("Svensson")).rec).tfn.view(), "0470-12345");

    // Cancel after typing a new name leaves the key and the record as they were.
    const std::int32_t rec = form->Line(LineOf("Svensson")).rec;
    const MedlRec before = Stored(rec);
    // Written out instead of using Next, because the key must be rebuilt from the new name and
    // then abandoned without an OK.
    script = [](TmedlDlg& d) {
        d.SetText(MedlField::Lastname, "Ek");
        d.SetText(MedlField::Postnummer, "999 99");
        d.RebuildMemberKey();
        d.Cancel();
        return RegDialogCancel;
    };
    form->SelectOnly(LineOf("Svensson"));
    form->EditEntry(false);
    EXPECT_EQ(KeyPairs(), pairs);
    const MedlRec after = Stored(rec);
    // Compares the whole record byte by byte, so a change in a field the test doesn't name is
    // caught too.
    EXPECT_EQ(std::memcmp(&before, &after, sizeof(MedlRec)), 0);
    EXPECT_EQ(form->Line(LineOf("Svensson")).rec, rec);
}

// The two members differ in every field typed, but only beyond the part that the key keeps:
// Lindqvistberg and Lindqvistbeck part after letter 18 of the full name, Annalena and Annalisa
// after Annal.
TEST_F(MemberRegister, KeyOfAnotherMemberIsRefusedUntilItDiffers) {
    form->FormCreate();
    Add(Member("Andersson-Lindqvistberg", "Annalena", "Storgatan 1", "850101-1234"));
    const auto pairs = KeyPairs();
    // The key holds 18 letters of the last name, 5 of the first name and
    // the address and 2 of the personal number; typed in lower case.
    Next(Member("andersson-lindqvistbeck", "annalisa", "storgränd 9", "851231-9999"),
         {{{MedlField::Personnr, "861231-9999"}}});
    form->EditEntry(true);
    ASSERT_EQ(last.messages.size(), 1u);
    // 18 + 5 + 5 + 2 = 30 characters. The key is expected with capitals although the names were
    // typed in lower case, so capitalising comes before the comparison.
    const std::string key = "Andersson-Lindqvis" + std::string("Annal") + "Storg" + "85";
    EXPECT_EQ(last.messages[0], Ansi("Sorteringen finns redan registrerad. \"") + key + Ansi("\" Måste vara unik."));
    EXPECT_EQ(last.focus[0], static_cast<int>(MedlField::Firstname));
    EXPECT_EQ(beeper.count, 1);
    // The second OK, with another birth year, is accepted.
    EXPECT_TRUE(last.accepted);
    EXPECT_EQ(form->Count(), 2);
    // One new key for the one new member; the refused attempt left none behind.
    EXPECT_EQ(KeyPairs().size(), pairs.size() + 1);
}

TEST_F(MemberRegister, NamesAddressAndPlaceAreCapitalisedAndCodesUpperCased) {
    form->FormCreate();
    Add({{MedlField::Lastname, "von der berg"}, {MedlField::Firstname, "anna-karin"},
         {MedlField::Adress, "storgatan 1/b"}, {MedlField::AdrOrt, "växjö ö"}, {MedlField::Aktiv, "h21e"},
         {MedlField::Funkt, "tr"}, {MedlField::Avgkod, "se"}, {MedlField::Kod, "ab"}});
    ASSERT_TRUE(last.accepted);
    const MedlRec m = Stored(form->Line(0).rec);
    // A letter after a blank, a hyphen or a slash gets a capital, not just the first in the field.
    EXPECT_EQ(m.lastname.view(), "Von Der Berg");
    EXPECT_EQ(m.firstname.view(), "Anna-Karin");
    EXPECT_EQ(m.adress.view(), "Storgatan 1/B");
    EXPECT_EQ(m.ort.view(), Ansi("Växjö Ö"));
    EXPECT_EQ(m.aktiv.view(), "H21E");
    EXPECT_EQ(m.funkt.view(), "TR");
    EXPECT_EQ(m.avgkod.view(), "SE");
    EXPECT_EQ(m.Utdkod.view(), "ab");  // the internal code is kept as typed
    // Each part is padded to its fixed width: 12 letters and 6 blanks make 18, then "Anna-",
    // "Storg" and two blanks for the missing personal number.
    EXPECT_EQ(m.SortOrdn.view(), "Von Der Berg" + std::string(6, ' ') + "Anna-Storg  ");
}

TEST_F(MemberRegister, NumberFieldsAreCheckedAndStored) {
    struct Case {
        MedlField field;
        const char* text;
        const char* message;  // nullptr when accepted
        // Null for the refused cases, so it is called only when there is no message.
        std::function<void(const MedlRec&)> check;
    };
    // Ranking points are stored in hundredths: 12.5 becomes 1250. 0.125 gives 12 and 0.135 gives
    // 14, so a half goes to the even neighbour. 21474836 becomes 2147483600, just under the 32-bit
    // limit of 2147483647. A decimal comma and an exponent are refused.
    const Case cases[] = {
        {MedlField::RankingPoints, "12.5", nullptr, [](const MedlRec& m) { EXPECT_EQ(m.rankingpoints, 1250); }},
        {MedlField::RankingPoints, "0.125", nullptr, [](const MedlRec& m) { EXPECT_EQ(m.rankingpoints, 12); }},
        {MedlField::RankingPoints, "0.135", nullptr, [](const MedlRec& m) { EXPECT_EQ(m.rankingpoints, 14); }},
        {MedlField::RankingPoints, "21474836", nullptr,
         [](const MedlRec& m) { EXPECT_EQ(m.rankingpoints, 2147483600); }},
        {MedlField::RankingPoints, "12,5", "fel på rankingpoängen", nullptr},
        {MedlField::RankingPoints, "99999999", "fel på rankingpoängen", nullptr},  // beyond 32 bits
        {MedlField::RankingPoints, "1e3", "fel på rankingpoängen", nullptr},
        {MedlField::Softnr, "7", nullptr, [](const MedlRec& m) { EXPECT_EQ(m.Lnr.view(), "0007"); }},
        {MedlField::Softnr, "-1", "fel på softnumret", nullptr},
        {MedlField::Softnr, "12a", "fel på softnumret", nullptr},
        {MedlField::SportIdNr, "12345678", nullptr, [](const MedlRec& m) { EXPECT_EQ(m.bricknummersi, 12345678); }},
        {MedlField::SportIdNr, "1234x", "fel på bricknumret", nullptr},
        {MedlField::Emitnr, "87654321", nullptr, [](const MedlRec& m) { EXPECT_EQ(m.bricknummerem, 87654321); }},
        {MedlField::Emitnr, "8.5", "fel på bricknumret", nullptr},
        {MedlField::Ranking, "345", nullptr, [](const MedlRec& m) { EXPECT_EQ(m.ranking, 345); }},
        {MedlField::Ranking, "abc", "fel på rankingnumret", nullptr},
    };
    form->FormCreate();
    Add(Member("Svensson", "Anna"));
    const std::int32_t rec = form->Line(0).rec;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Read again for each case, since the cases share one record and the accepted values stay
        // in it.
        const MedlRec before = Stored(rec);
        Change(0, {{c.field, c.text}});
        const MedlRec after = Stored(rec);
        if (!c.message) {
            EXPECT_TRUE(last.accepted);
            c.check(after);
        } else {
            // ASSERT, because the next lines index the first message and focus.
            ASSERT_EQ(last.messages.size(), 1u);
            EXPECT_EQ(last.messages[0], Ansi(c.message));
            EXPECT_EQ(last.focus[0], static_cast<int>(c.field));
            EXPECT_EQ(std::memcmp(&before, &after, sizeof(MedlRec)), 0);
        }
    }
}

// An emptied edit means no change, not zero: the stored number survives an accepted OK.
TEST_F(MemberRegister, EmptyNumberEditsKeepTheirFields) {
    form->FormCreate();
    Add({{MedlField::Lastname, "Svensson"}, {MedlField::Softnr, "42"}, {MedlField::Ranking, "345"},
         {MedlField::RankingPoints, "7.25"}, {MedlField::SportIdNr, "500123"}});
    const std::int32_t rec = form->Line(0).rec;
    Change(0, {{MedlField::Softnr, ""}, {MedlField::Ranking, ""}, {MedlField::RankingPoints, ""},
               {MedlField::SportIdNr, ""}});
    ASSERT_TRUE(last.accepted);
    const MedlRec m = Stored(rec);
    EXPECT_EQ(m.Lnr.view(), "0042");
    EXPECT_EQ(m.ranking, 345);
    EXPECT_EQ(m.rankingpoints, 725);
    EXPECT_EQ(m.bricknummersi, 500123);

    // The edits show the stored numbers when the dialog opens.
    bool shown = false;
    script = [&](TmedlDlg& d) {
        EXPECT_EQ(d.Text(MedlField::RankingPoints), "7.25");
        EXPECT_EQ(d.Text(MedlField::Ranking), "345");
        EXPECT_EQ(d.Text(MedlField::Emitnr), "");  // 0 is shown empty
        // Shows that the script ran; otherwise its expectations could be skipped and the test
        // still pass.
        shown = true;
        d.Cancel();
        return RegDialogCancel;
    };
    form->SelectOnly(0);
    form->EditEntry(false);
    EXPECT_TRUE(shown);
}

TEST_F(MemberRegister, TheLastInvalidFieldWinsTheMessageAndTheFocus) {
    form->FormCreate();
    Add(Member("Svensson", "Anna"));
    const std::int32_t rec = form->Line(0).rec;
    struct Case {
        Typing typing;
        const char* message;
        MedlField focus;
        int beeps;
    };
    // The order of checking decides, not the order of typing: the points are typed before the Emit
    // number, yet their message is the one left. Each invalid field beeps, hence 2, while the
    // member number stops the checks after 1.
    const Case cases[] = {
        {{{MedlField::SportIdNr, "x"}, {MedlField::Ranking, "y"}}, "fel på rankingnumret", MedlField::Ranking, 2},
        {{{MedlField::RankingPoints, "1,5"}, {MedlField::Emitnr, "e"}}, "fel på rankingpoängen",
         MedlField::RankingPoints, 2},
        // An invalid member number ends the checks at once.
        {{{MedlField::Softnr, "x"}, {MedlField::Ranking, "y"}, {MedlField::Postnummer, "111 11"}},
         "fel på softnumret", MedlField::Softnr, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // The count adds up over dialog runs, so it starts from zero for each case.
        beeper.count = 0;
        Change(0, c.typing);
        ASSERT_EQ(last.messages.size(), 1u);
        EXPECT_EQ(last.messages[0], Ansi(c.message));
        EXPECT_EQ(last.focus[0], static_cast<int>(c.focus));
        EXPECT_EQ(beeper.count, c.beeps);
    }
    // The postal code typed beside the bad member number was valid, but nothing from a refused and
    // cancelled dialog may reach the file.
    EXPECT_EQ(Stored(rec).postnr.view(), "");
}

TEST_F(MemberRegister, MenusOfferTheRecentMembersAndTheFeeCategories) {
    form->FormCreate();
    Add({{MedlField::Lastname, "Berg"}, {MedlField::AdrOrt, "Lund"}, {MedlField::Aktiv, "H21"}});
    Add({{MedlField::Lastname, "Ek"}, {MedlField::AdrOrt, "Umeå"}});
    // Filled by the script while EditEntry runs and checked after it returns.
    std::vector<std::string> places, classes, fees, persnr;
    script = [&](TmedlDlg& d) {
        d.SetText(MedlField::AdrOrt, "Ystad");
        places = d.PopupItems(MedlField::AdrOrt);
        classes = d.PopupItems(MedlField::Aktiv);
        d.SetText(MedlField::Avgkod, "ju");
        fees = d.PopupItems(MedlField::Avgkod);
        persnr = d.PopupItems(MedlField::Personnr);
        d.Cancel();
        return RegDialogCancel;
    };
    form->EditEntry(true);
    // The edit's own text first; empty values give no item.
    ASSERT_GE(places.size(), 3u);
    EXPECT_EQ(places[0], "Ystad");
    EXPECT_NE(std::find(places.begin(), places.end(), "Lund"), places.end());
    EXPECT_NE(std::find(places.begin(), places.end(), Ansi("Umeå")), places.end());
    // The new member's class edit is empty and stands first; Ek, who has no class, must not add a
    // second empty item.
    EXPECT_EQ(std::count(classes.begin(), classes.end(), ""), 1);  // only the edit's own
    EXPECT_NE(std::find(classes.begin(), classes.end(), "H21"), classes.end());
    // The edit's own text comes first, in upper case, and is not merged with the equal category,
    // so JU appears twice.
    EXPECT_EQ(fees, (std::vector<std::string>{"JU", "SE", "JU", "ZZ"}));
    EXPECT_TRUE(persnr.empty());  // no menu
}

TEST_F(MemberRegister, DeletionMessageReachesTheStatusBar) {
    form->FormCreate();
    Add(Member("Svensson", "Anna"));
    Add(Member("Berg", "Eva"));
    form->SelectOnly(LineOf("Berg"));
    EXPECT_EQ(form->EraseEntry(), 1);
    EXPECT_EQ(form->Count(), 1);
    // The message quotes the full 30-character key with its padding: Berg and 14 blanks, Eva and 2
    // blanks, Storg, 85.
    EXPECT_EQ(form->StatusText(), "Medlemmen \"Berg" + std::string(14, ' ') + "Eva  Storg85\", raderad...");
    // The record is gone from the file as well, not just from the list.
    EXPECT_EQ(UsedRecs(club->MedlFile), 1);
}

TEST_F(MemberRegister, FullMemberFileRefusesTheAddWithABeep) {
    // The records are put straight into the file: the register counts used records.
    club->NewMedlRec();
    // Stops one short of the limit, so that both sides of the boundary are tested.
    for (int i = 0; i < MemberRegisterLimit - 1; ++i) {
        std::int32_t rec = 0;
        AddRec(club->MedlFile, rec, club->CurMedl.get());
        ASSERT_TRUE(IsamSuccess);
    }
    form->FormCreate();
    // False means that there is still room. The record added next brings the file to the limit,
    // and EditEntry must then refuse.
    EXPECT_FALSE(binding->CheckBeforeAdding());
    std::int32_t rec = 0;
    AddRec(club->MedlFile, rec, club->CurMedl.get());
    // A leftover name in the shared buffer, there to show below that the refused add still cleared
    // it.
    club->CurMedl->lastname = "Kvar";
    bool opened = false;
    script = [&](TmedlDlg&) {
        opened = true;
        return RegDialogCancel;
    };
    form->EditEntry(true);
    // The refusal comes before the dialog is opened, so the user never types into a member that
    // can't be saved.
    EXPECT_FALSE(opened);
    EXPECT_EQ(beeper.count, 1);
    EXPECT_EQ(form->StatusText(), Ansi("maxantalet uppnått kan ej addera registerpost!"));
    // The buffer was cleared for a new member before the count.
    EXPECT_EQ(club->CurMedl->lastname.view(), "");
}

} // namespace
