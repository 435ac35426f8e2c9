/*
 * Writes club data as tagged text, line by line through the text channel. An export checks
 * ExportFilesReady, opens the file with OpenExportFile, passes the lines of the format's builders
 * to an ExchangeWriter and ends in CloseExport, which turns the channel's counts and the writer's
 * tally into an ExportOutcome. The current records of ClubData are shared state: FindMember and
 * FindCompetition move them, and lines must be built before the next move. The overloads that take
 * only a window run the same code on the installed club data.
 */
#include "exchange/exchange_export.h"

#include <string>

#include "base/codepage.h"
#include "base/config.h"
#include "base/counter.h"
#include "base/ixport.h"
#include "base/messages.h"
#include "base/text.h"
#include "club/member_lookup.h"
#include "exchange/exchange_format.h"
#include "storage/isam.h"

namespace {

constexpr std::string_view ExchangeFilter = ";*.mdl";
constexpr std::string_view ExchangeExtension = "mdl";
constexpr std::size_t ProgressWidth = 72;

// Cuts only what the progress window shows; the file gets the whole line.
std::string Progress(std::string_view text) { return std::string(text.substr(0, ProgressWidth)); }

// The line up to and with its third separator: member number and names.
std::string FirstThreeFields(std::string_view line) {
    // at moves just past each comma: "12,Eva,Ek,1970" gives "12,Eva,Ek,". A line with fewer than
    // three commas is returned whole.
    std::size_t at = 0;
    for (int n = 0; n < 3 && at != std::string_view::npos; ++n) {
        at = line.find(',', at);
        if (at != std::string_view::npos) ++at;
    }
    return std::string(at == std::string_view::npos ? line : line.substr(0, at));
}

} // namespace

// The commands are offered only while their files are open; should one run
// without them, it says so instead of reading a file that is not there.
bool ExportFilesReady(const ClubData& club, bool season) {
    // CurInfo is tested here because the exports use it without a check of their own.
    if (club.MedlFileOpen && club.CurInfo && (!season || club.SeasonFilesOpen)) return true;
    ShowMessageLine(39);
    return false;
}

ClubData* InstalledExportClub() {
    ClubData* club = InstalledClubData();
    if (!club) ShowMessageLine(39);
    return club;
}

bool ExchangeWriter::Write(std::string_view line) { return WriteIxportLine(line); }

bool OpenExportFile(WindowHandle owner, char commentChar, int counterSize, std::string_view filter,
                    std::string_view defaultExtension) {
    TLongPathName folder{}, path{};
    folder.assign(MainConfig ? MainConfig->exchangeFolder() : std::string());
    const bool open = OpenIxport(owner, commentChar, 'C', counterSize, filter, defaultExtension, folder, path);
    // Stored whatever the result, so the configuration takes the folder as OpenIxport left it.
    if (MainConfig) MainConfig->setExchangeFolder(folder.view());
    return open;
}

// Closes the channel, also after a cancelled or failed open. A failed open
// keeps the channel's message on the line (the closing summary would hide
// it); a cancelled one leaves the line as it was.
ExportOutcome CloseExport(const ExchangeWriter& writer, bool opened) {
    // Copied before CloseIxport runs, because closing puts a summary on the same line and a failed
    // or cancelled open needs the earlier text back.
    const MyMsgStrng before = MessageLine;
    std::int32_t added = 0, changed = 0, lines = 0;
    const bool ok = CloseIxport(added, changed, lines);
    ExportOutcome out;
    out.opened = opened;
    out.closedOk = opened && ok;
    out.records = added;
    out.changedFields = writer.changedFieldCount();
    if (!opened) {
        MessageLine = before;
    } else if (ok && out.changedFields > 0) {
        MessageLine = MessageLine.str() + " - " + ExchangeInt(out.changedFields) +
                      Ansi(" fält anpassade till formatet (komma, inledande * eller ;)");
    }
    return out;
}

void EntryMemberNames(ClubData& club, const persanmRec& entry, std::string_view unknownFirst, std::string& first,
                      std::string& last) {
    std::int32_t rec = 0;
    // On success the member is read from CurMedl, so a call here replaces the current member
    // record.
    if (club.FindEntryMember(entry, rec)) {
        first = club.CurMedl->firstname.str();
        last = club.CurMedl->lastname.str();
    } else {
        first = std::string(unknownFirst);
        last = std::string(UnknownLastName);
    }
}

std::int32_t WriteLagMedlAnm(ClubData& club, ExchangeWriter& writer) {
    std::int32_t written = 0;
    // Each record is a tag line followed by its data line and counts as one.
    auto record = [&](std::string_view tag, const std::string& line) {
        writer.Write(tag);
        writer.Write(line);
        SetCounterLine(8, Progress(line));
        ++written;
    };
    const LagRec& lag = *club.CurLag;
    // Row 0 holds the totals. When it counts any, only team rows are written and the individual
    // entries are left out, even if there are some.
    if (lag.L[0].antal > 0) {
        for (int r = 1; r <= MaxTeamRows; ++r)
            if (lag.L[r].antal > 0) record(TagLaganm, LaganmLine(lag.L[r], writer.changedFields()));
        return written;
    }
    for (int i = 1; i <= MaxEntries; ++i) {
        const persanmRec& entry = club.CurAnm->persAnm[i];
        // A slot without a member number is empty. The loop goes on past it, so gaps between
        // entries do no harm.
        if (entry.prec <= 0) continue;
        std::string first, last;
        EntryMemberNames(club, entry, UnknownFirstName, first, last);
        record(TagMedlAnm, MedlAnmLine(entry, first, last, writer.changedFields()));
    }
    return written;
}

std::int32_t WriteCompetitionSections(ClubData& club, ExchangeWriter& writer) {
    const char cc = writer.commentChar();
    writer.Write(ExchangeHeaderClubLine(cc, false, club.CurInfo->Klubb.view()));
    const std::int32_t total = FileLen(club.AnmFile) - 1;
    std::int32_t rec = 0;
    bool found = false, fileEnd = false;
    // Puts the search back to the start, so that the first NextRtn below gives the first
    // competition in key order.
    club.FindCompetition(ClearRtn, "", rec, found, fileEnd);
    writer.Write(ExchangeHeaderDateLine(cc));
    writer.Write(TagAnmVal);
    writer.Write(ExchangeInt(club.CurInfo->anmval));
    writer.Write(TagTavling);

    std::int32_t count = 0;
    bool entriesBefore = false;
    for (;;) {
        club.FindCompetition(NextRtn, "", rec, found, fileEnd);
        if (!found) break;
        // Entry records bring their own tags, so the competition tag is needed again only after
        // some were written. If A has entries and B and C have none, the tag stands before A and
        // before B, and C follows B directly.
        if (entriesBefore) writer.Write(TagTavling);
        ++count;
        SetCounterLine(2, "Antal:" + BlankPadInt(count, 4) + " Totalt:" + BlankPadInt(total, 4));
        const auto lines = TavlingLines(*club.CurAnm, writer.changedFields());
        bool lastWritten = false;
        for (int i = 0; i < TavlingLineCount; ++i) {
            // Ends up with the result of the last line, which decides whether the competition is
            // counted as written.
            lastWritten = writer.Write(lines[i]);
            SetCounterLine(3 + i, Progress(lines[i]));
        }
        entriesBefore = WriteLagMedlAnm(club, writer) > 0;
        CountExportRecord(club.CurAnm->Tvl.str() + " " + club.CurAnm->Arr.str(), lastWritten ? 1 : 0, total);
        // Tested after the entries, so a cancelled file ends with a complete competition, which is
        // included in count.
        if (CounterAborted()) break;
    }
    return count;
}

ExportOutcome ExportPersoner(ClubData& club, WindowHandle owner) {
    ExchangeWriter writer(';');
    // Returns before the channel is opened, so no CloseExport is needed; from the next line on,
    // each return goes through it.
    if (!ExportFilesReady(club, false)) return {};
    if (!OpenExportFile(owner, ';', 11, ExchangeFilter, ExchangeExtension)) return CloseExport(writer, false);
    const std::int32_t total = FileLen(club.MedlFile) - 1;
    std::int32_t rec = 0;
    bool found = false, fileEnd = false;
    club.FindMember(ClearRtn, "", rec, found, fileEnd);
    writer.Write(ExchangeHeaderClubLine(';', false, club.CurInfo->Klubb.view()));
    writer.Write(ExchangeHeaderDateLine(';'));
    writer.Write(TagPersoner);
    for (int i = 1;; ++i) {
        club.FindMember(NextRtn, "", rec, found, fileEnd);
        if (!found) break;
        const MedlRec& m = *club.CurMedl;
        const std::string line = PersonLine(m, writer.changedFields());
        SetCounterLine(3 + i % 8, Progress(FirstThreeFields(line)));
        const bool ok = writer.Write(line);
        CountExportRecord(m.firstname.str() + " " + m.lastname.str(), ok ? 1 : 0, total);
        // A cancel keeps the members written so far, and the file is closed as an opened one.
        if (CounterAborted()) break;
    }
    return CloseExport(writer, true);
}

ExportOutcome ExportBas(ClubData& club, WindowHandle owner) {
    ExchangeWriter writer(';');
    if (!ExportFilesReady(club, false)) return {};
    if (!OpenExportFile(owner, ';', 3, ExchangeFilter, ExchangeExtension)) return CloseExport(writer, false);
    const InfoRec& info = *club.CurInfo;
    const bool ok = writer.Write(ExchangeHeaderClubLine(';', true, info.Klubb.view()));
    // The whole club counts as one record of one, judged by whether the header line was written.
    CountExportRecord(info.Klubb.view(), ok ? 1 : 0, 1);
    writer.Write(ExchangeHeaderDateLine(';'));
    writer.Write(TagBas);
    for (const std::string& line : BasLines(info, writer.changedFields())) writer.Write(line);
    return CloseExport(writer, true);
}

ExportOutcome ExportTavlingar(ClubData& club, WindowHandle owner) {
    ExchangeWriter writer(';');
    // Competitions are read from the season's files, so these must be open too, unlike for the
    // members and the club.
    if (!ExportFilesReady(club, true)) return {};
    if (!OpenExportFile(owner, ';', 9, ExchangeFilter, ExchangeExtension)) return CloseExport(writer, false);
    // The returned count is not used: the outcome's records come from the channel through
    // CloseExport.
    WriteCompetitionSections(club, writer);
    return CloseExport(writer, true);
}

namespace {

// Without club data there are no files to export.
template <typename Export>
ExportOutcome WithInstalled(Export run, WindowHandle owner) {
    // Without club data the outcome is the default one: not opened and no records.
    ClubData* club = InstalledExportClub();
    return club ? run(*club, owner) : ExportOutcome{};
}

} // namespace

// The lambda picks the overload on a given club; the bare name has two overloads, from which the
// template could not deduce its type.
ExportOutcome ExportPersoner(WindowHandle owner) {
    return WithInstalled([](ClubData& c, WindowHandle o) { return ExportPersoner(c, o); }, owner);
}
ExportOutcome ExportBas(WindowHandle owner) {
    return WithInstalled([](ClubData& c, WindowHandle o) { return ExportBas(c, o); }, owner);
}
ExportOutcome ExportTavlingar(WindowHandle owner) {
    return WithInstalled([](ClubData& c, WindowHandle o) { return ExportTavlingar(c, o); }, owner);
}
