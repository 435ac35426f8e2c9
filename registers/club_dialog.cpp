/*
 * Reads, checks and stores a club's name, fees, giro numbers, addresses and badge table.
 * ShowInfoDialog builds the controller on the current club record; its constructor sets a copy
 * aside and fills the public fields, which the view then edits. Names, numbers and fees wait there
 * until Ok, but addresses, giro text and category sums go straight into the record, so an end
 * without a successful Ok has to pass through Cancel, which puts the copy back. Amounts pass from
 * text to number through ReadAmount, and RepairAmount makes a mistyped one readable.
 */
#include "registers/club_dialog.h"

#include <charconv>
#include <cstring>
#include <vector>

#include "base/codepage.h"
#include "base/text.h"
#include "club/club_data.h"
#include "registers/address_dialog.h"
#include "registers/text_lines.h"
#include "storage/isam.h"

// --- amounts ---

AmountReading ReadAmount(std::string_view text) {
    std::string t(text);
    // Just the first comma is changed, so "12,5" reads as 12.5 while a second comma stops the
    // reading.
    if (const std::size_t comma = t.find(','); comma != std::string::npos) t[comma] = '.';
    AmountReading r;
    const std::size_t n = t.size();
    std::size_t i = 0;
    auto fail = [&](std::size_t at) {
        r.ok = false;
        r.value = 0;
        r.failAt = at;
        return r;
    };
    auto digits = [&] {
        const std::size_t from = i;
        while (i < n && t[i] >= '0' && t[i] <= '9') ++i;
        return i - from;
    };
    if (n == 0) return r;  // an empty edit counts as 0
    while (i < n && t[i] == ' ') ++i;
    const std::size_t numberAt = i;
    if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
    std::size_t mantissa = digits();
    if (i < n && t[i] == '.') {
        ++i;
        mantissa += digits();
    }
    // Digits on one side of the point are enough, as in ".5" or "5.". A lone "-" fails at position
    // 1, its own length, which RepairAmount has to allow for.
    if (mantissa == 0) return fail(i);
    std::size_t exponentAt = n;
    if (i < n && (t[i] == 'e' || t[i] == 'E')) {
        exponentAt = i++;
        if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
        if (digits() == 0) return fail(i);
    }
    // Anything after the number fails, a trailing blank too.
    if (i != n) return fail(i);
    std::size_t from = numberAt;
    // from_chars takes a minus sign but no plus.
    if (t[from] == '+') ++from;
    double v = 0;
    const auto res = std::from_chars(t.data() + from, t.data() + n, v);
    // The form is right by now, so this is a value out of range. "1e999" fails at its 'e', and the
    // repair makes it "10999".
    if (res.ec != std::errc() || res.ptr != t.data() + n) return fail(exponentAt < n ? exponentAt : n - 1);
    r.value = v;
    return r;
}

std::string RepairAmount(std::string text) {
    // Each step puts a '0' where reading stopped, which always reads there,
    // so the loop ends within the text's length.
    for (std::size_t guard = 0; guard <= text.size() + 1; ++guard) {
        const AmountReading r = ReadAmount(text);
        if (r.ok) break;
        // "12x" becomes "120"; "1e" fails at 2, past its end, so its last character is replaced
        // and it becomes "10". An empty text reads as 0 and leaves the loop above, so size() - 1
        // is not reached with size 0.
        text[r.failAt < text.size() ? r.failAt : text.size() - 1] = '0';
    }
    return text;
}

// --- badge tables ---

const BadgeTable BadgeTables[BadgeTableCount] = {
    {0, "Ingen märkesredovisning"},
    {11, "1.1 VM,NOM,SM,SSM,NM,landskamper"},
    {12, "1.2 Internation.,nordisk,nationell"},
    {13, "1.3 Kretstävling"},
    {14, "1.4 När-, klubbmatch, föreningstäv"},
    {21, "2.1 RM (godkänd SOFT), militärmäst"},
    {22, "2.2 Militära distrikts-, korpmäst."},
    {23, "2.3 Skol-, korp-, lokala militärt."},
};

int BadgeTableLine(int code) {
    for (int i = 0; i < BadgeTableCount; ++i)
        if (BadgeTables[i].code == code) return i;
    return -1;
}

// --- the controller ---

ClubDialogController::ClubDialogController(ClubData& club, bool adding)
    : club_(club), adding_(adding), tmpInfo_(std::make_unique<InfoRec>(*club.CurInfo)) {
    const InfoRec& r = *club_.CurInfo;
    klubb = r.Klubb.str();
    // The record's categories count from 1 and the controller's arrays from 0. Category[0] is left
    // out because it holds the total over the categories, not a fee of its own.
    for (int c = 1; c <= MaxFeeCategories; ++c) {
        categoryName[static_cast<std::size_t>(c - 1)] = r.Category[c].Name.str();
        amount[static_cast<std::size_t>(c - 1)] = BlankPadReal2(r.Category[c].medlavg, 0);
    }
    amount[static_cast<int>(AmountEdit::Elite)] = BlankPadReal2(r.avge, 0);
    amount[static_cast<int>(AmountEdit::Youth)] = BlankPadReal2(r.avgu, 0);
    amount[static_cast<int>(AmountEdit::Other)] = BlankPadReal2(r.avgo, 0);
    amount[static_cast<int>(AmountEdit::StartList)] = BlankPadReal2(r.slistavg, 0);
    amount[static_cast<int>(AmountEdit::ResultList)] = BlankPadReal2(r.rlistavg, 0);
    postgiro = r.EgetPG.str();
    bankgiro = r.EgetBG.str();
    usePostgiro = r.postgiromode == Tgirotyp::plusgiro;
    useBankgiro = r.postgiromode == Tgirotyp::bankgiro;
    licens = r.licens;
    badgeLine = BadgeTableLine(r.mtabell);
}

InfoRec& ClubDialogController::info() { return *club_.CurInfo; }

// Runs on each edit of an amount. The category's sum changes in the record at once, while the fee
// itself is stored by Ok; both return to their old values with Cancel.
ClubDialogController::AmountCheck ClubDialogController::AmountChanged(AmountEdit edit, std::string_view text) {
    AmountCheck check;
    check.text = std::string(text);
    if (!ReadAmount(check.text).ok) {
        check.text = RepairAmount(check.text);
        check.repaired = true;
    }
    const int e = static_cast<int>(edit);
    if (e < 0 || e >= AmountEditCount) return check;
    amount[static_cast<std::size_t>(e)] = check.text;
    // The default fees after the categories have no sum to keep.
    if (e < MaxFeeCategories) {
        CategoryRec& cat = info().Category[e + 1];
        const double before = cat.sumavg;
        const double after = ReadAmount(check.text).value * cat.Count;
        cat.sumavg = after;
        // The total moves by the difference. With 8 members, a fee going from 100 to 120 takes the
        // sum from 800 to 960 and adds 160 to the total.
        info().Category[0].sumavg += after - before;
    }
    return check;
}

// Turning one giro on turns the other off, but turning one off leaves the other alone, so both can
// be off.
void ClubDialogController::UsePostgiro(bool on) {
    usePostgiro = on;
    if (on) useBankgiro = false;
}

void ClubDialogController::UseBankgiro(bool on) {
    useBankgiro = on;
    if (on) usePostgiro = false;
}

TAdress& ClubDialogController::Address(ClubAddress which) {
    InfoRec& r = info();
    switch (which) {
    case ClubAddress::StartList: return r.adressS;
    case ClubAddress::ResultList: return r.adressR;
    case ClubAddress::Treasurer: return r.adressK;
    case ClubAddress::Club: break;
    }
    return r.adress;
}

std::string ClubDialogController::AddressLine(ClubAddress which) { return Address(which)[1].str(); }

// Works on the record's own address: after OK in the address editor, the old text comes back only
// through this dialog's Cancel.
bool ClubDialogController::EditAddress(WindowHandle owner, ClubAddress which) {
    return ::EditAdress(owner, Address(which));
}

bool ClubDialogController::EditAddress(WindowHandle owner, ClubAddress which,
                                       const DialogViewShow<AdressDialogModel>& view) {
    return ::EditAdress(owner, Address(which), view);
}

bool ClubDialogController::GiroTextEditable() { return HasDialogView<ClubGiroText>(); }

// Built from what the controls show, not from the stored giro fields, so an unsaved change of
// number or name is already in it. With neither giro chosen, the number stays empty and the kind
// keeps its default.
ClubGiroText ClubDialogController::GiroText() {
    ClubGiroText g;
    if (usePostgiro) g.tillG = postgiro;
    if (useBankgiro) {
        g.tillG = bankgiro;
        g.kind = Tgirotyp::bankgiro;
    }
    g.mottagare = klubb.substr(0, 30);
    std::vector<std::string> lines;
    for (const Strng30& line : info().girotext) lines.push_back(line.str());
    g.message = JoinTextLines(lines, 2);
    lines.clear();
    // The payer gets four lines; the treasurer's fifth address line is left out.
    for (int k = 1; k <= 4; ++k) lines.push_back(info().adressK[k].str());
    g.payer = JoinTextLines(lines, 2);
    return g;
}

void ClubDialogController::TakeGiroText(std::string_view message) {
    TGiroText& text = info().girotext;
    // Clearing first keeps old lines from surviving below a shorter message.
    std::memset(&text, 0, sizeof text);
    const std::vector<std::string> lines = SplitTextLines(message, 2, 9);
    for (std::size_t i = 0; i < lines.size(); ++i) text[static_cast<int>(i) + 1] = lines[i];
}

bool ClubDialogController::EditGiroText(WindowHandle owner) {
    ClubGiroText g = GiroText();
    if (!ShowDialogView(owner, g)) return false;
    // The message is the one part taken back; changes to the number, name or payer in the model
    // are dropped.
    TakeGiroText(g.message);
    return true;
}

bool ClubDialogController::Ok(std::string& message) {
    InfoRec& r = info();
    r.Klubb = klubb;
    r.EgetPG = postgiro;
    r.EgetBG = bankgiro;
    // With neither giro chosen, the record keeps the mode it had.
    if (usePostgiro)
        r.postgiromode = Tgirotyp::plusgiro;
    else if (useBankgiro)
        r.postgiromode = Tgirotyp::bankgiro;
    for (int c = 1; c <= MaxFeeCategories; ++c) {
        r.Category[c].Name = categoryName[static_cast<std::size_t>(c - 1)];
        // A text that does not read gives 0 here, since ReadAmount sets the value to 0 when it
        // fails.
        r.Category[c].medlavg = ReadAmount(amount[static_cast<std::size_t>(c - 1)]).value;
    }
    r.avge = ReadAmount(amount[static_cast<int>(AmountEdit::Elite)]).value;
    r.avgu = ReadAmount(amount[static_cast<int>(AmountEdit::Youth)]).value;
    r.avgo = ReadAmount(amount[static_cast<int>(AmountEdit::Other)]).value;
    r.slistavg = ReadAmount(amount[static_cast<int>(AmountEdit::StartList)]).value;
    r.rlistavg = ReadAmount(amount[static_cast<int>(AmountEdit::ResultList)]).value;
    r.licens = licens;
    // With no line chosen (a code the box does not list) the stored table stays.
    if (badgeLine >= 0 && badgeLine < BadgeTableCount) r.mtabell = static_cast<std::int16_t>(BadgeTables[badgeLine].code);

    std::int32_t n = club_.CurrentClub();
    club_.WriteInfoRec(adding_, n);
    // Tested before the member file is touched, so that a failed write leaves that file alone and
    // the error text belongs to this write.
    if (!IsamSuccess) {
        message = "Klubbposten kunde ej sparas! " + club_.services.MsgText(IsamError);
        return false;
    }
    if (adding_)
        club_.CreateMemberFile();
    else if (!club_.MedlFileOpen)
        club_.OpenMemberFile();
    // The record is stored either way; a member file that would not open
    // or be made is told on the message line, not passed over.
    if (!club_.MedlFileOpen) {
        std::string text = Ansi("Medlemsfilen kunde ej öppnas!");
        if (!IsamSuccess) text += " " + club_.services.MsgText(IsamError);
        club_.services.SetMessageLine(text);
        club_.services.ShowMessageLine(1);
    }
    // ShowInfoDialog relies on this flag: without it the record is put back. It is set even when
    // the member file did not open, because the record itself is stored.
    written_ = true;
    return true;
}

void ClubDialogController::Cancel() {
    *club_.CurInfo = *tmpInfo_;
    // Adding a club closes the open one before the dialog starts, so a cancelled add has to open
    // it again.
    if (!club_.MedlFileOpen) club_.ReopenLastDatabase();
}

// --- the dialog ---

bool ShowInfoDialog(ClubData& club, WindowHandle owner, bool add, const ClubDialogShow& view) {
    if (!club.InfoFilePresent) {
        club.InfoState[1] = 0;
        return false;
    }
    // This and the view test come before the open club is closed, so a refused add leaves it open.
    if (add && club.InfoUsedRecs >= MaxClubs) {
        club.services.SetMessageLine(Ansi("Max antal klubbar uppnått kan ej addera flera!"));
        club.services.ShowMessageLine(1);
        return false;
    }
    if (!view) return false;
    if (add) {
        if (club.MedlFileOpen) club.CloseDatabaseFiles();
        // The new record is begun before the controller is built, because the constructor fills
        // the controls and takes its Cancel copy from the current record.
        club.NewInfoRec();
    }
    ClubDialogController dialog(club, add);
    bool ok = false;
    try {
        // The view's answer alone is not enough; a view that says yes without a successful Ok is
        // treated as a Cancel.
        ok = view(owner, dialog) && dialog.written();
    } catch (...) {
        // The record must not stay half edited, nor the earlier club closed.
        dialog.Cancel();
        throw;
    }
    if (!ok) dialog.Cancel();
    return ok;
}

bool ShowInfoDialog(ClubData& club, WindowHandle owner, bool add) {
    return ShowInfoDialog(club, owner, add, DialogView<ClubDialogController>::installed());
}

bool ShowInfoDialog(WindowHandle owner, bool add, const ClubDialogShow& view) {
    ClubData* club = InstalledClubData();
    if (!club || !club->CurInfo) return false;
    return ShowInfoDialog(*club, owner, add, view);
}
