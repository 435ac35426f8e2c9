/*
 * Reads exchange files into the club's database, one record at a time. ReadFile gathers the data
 * lines of a record in buffer_, and the section set by the last tag line decides which Import
 * method takes them apart by field position. Sections lean on earlier ones: members need an open
 * club, competitions also a season, and entries a competition stored before them. Entries build up
 * in the current competition in memory until FlushCompetition writes them, so it has to run before
 * that competition is replaced or its files are closed. The batch state, such as the competitions
 * already matched, carries over from file to file until the first file of a new batch.
 */
#include "exchange/exchange_import.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>

#include "base/codepage.h"
#include "base/config.h"
#include "base/counter.h"
#include "base/ixport.h"
#include "base/messages.h"
#include "base/report_loglist.h"
#include "base/text.h"
#include "club/member_lookup.h"
#include "exchange/action_files.h"
#include "storage/isam.h"

namespace {

struct SectionInfo {
    std::string_view tag;
    int lines;
};

// The position in the table is the section number. The line counts must agree with what the writer
// produces per record, or records would be cut at the wrong place.
constexpr SectionInfo Sections[SectionCount] = {
    {"*Bas", 14}, {"*Personer", 1}, {"*T\xe4vling", 5}, {"*Laganm", 1}, {"*Medlanm", 1}, {"*AnmVal", 1},
};

constexpr std::int64_t LineBufferBytes = 14 * 256;
constexpr int MaxCompetitionsInUse = 200;
// The part of a file the code-page test looks at.
constexpr std::size_t Utf8ScanLimit = 64u << 20;

bool IsBlank(char c) { return c == ' '; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether the file is UTF-8 with letters beyond ASCII (its first 64 MB).
bool FileIsUtf8(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be read counts as not UTF-8; opening it for the import is tried
    // separately afterwards.
    if (!in) return false;
    // Read in pieces: a small file costs no 64 MB buffer.
    std::string bytes;
    std::vector<char> piece(1 << 16);
    while (bytes.size() < Utf8ScanLimit) {
        // Never asks for more than is left up to the limit, so the size can reach the limit
        // exactly but not pass it, which the equality test below relies on.
        const std::size_t want = std::min(piece.size(), Utf8ScanLimit - bytes.size());
        in.read(piece.data(), static_cast<std::streamsize>(want));
        const std::streamsize got = in.gcount();
        if (got <= 0) break;
        bytes.append(piece.data(), static_cast<std::size_t>(got));
        if (static_cast<std::size_t>(got) < want) break;
    }
    // Drops the whole run of non-ASCII bytes at the end, which may include complete characters;
    // that only leaves a little less to test.
    if (bytes.size() == Utf8ScanLimit) {
        // A character cut at the limit is no fault of the file.
        while (!bytes.empty() && static_cast<unsigned char>(bytes.back()) >= 0x80) bytes.pop_back();
    }
    return IsUtf8Text(bytes);
}

// Compares in long long before narrowing, so a value out of range stops at the nearest bound
// instead of wrapping: 40000 becomes 32767 for a 16-bit field, and -3 becomes 0 for an unsigned
// one.
template <typename T>
T Clamp(long long v) {
    if (v < static_cast<long long>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
    if (v > static_cast<long long>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
    return static_cast<T>(v);
}

// Upcasing first makes names that differ only in case come out alike.
std::string Capitalised(std::string_view s) { return CapitalizeWords(UpCaseStr(s)); }

} // namespace

std::string_view ImportSectionTag(int section) {
    return section >= 0 && section < SectionCount ? Sections[section].tag : std::string_view();
}

int ImportSectionLines(int section) { return section >= 0 && section < SectionCount ? Sections[section].lines : 0; }

// Both sides are upcased, so "*MedlAnm" as written matches "*Medlanm" in the table. The tag may
// stand anywhere in the line, and the first match in table order wins; -1 means no known tag.
int SectionOfTagLine(std::string_view line) {
    const std::string up = UpCaseStr(line);
    for (int i = 0; i < SectionCount; ++i)
        if (up.find(UpCaseStr(Sections[i].tag)) != std::string::npos) return i;
    return -1;
}

// Reads blanks, an optional sign and digits, and stops at the first other character: " 12x" gives
// 12, "12.5" gives 12, and an empty field or one without digits gives 0.
long long ImportInt(std::string_view field) {
    std::size_t i = 0;
    while (i < field.size() && IsBlank(field[i])) ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == '-' || field[i] == '+')) negative = field[i++] == '-';
    long long v = 0;
    constexpr long long limit = std::numeric_limits<long long>::max() / 10;
    for (; i < field.size() && IsDigit(field[i]); ++i) {
        const int d = field[i] - '0';
        // The largest long long ends in 7, so at v == limit a digit above 7 would overflow. The
        // value then stays at the maximum and the remaining digits are passed over; its negation
        // still fits.
        if (v > limit || (v == limit && d > 7)) {
            v = std::numeric_limits<long long>::max();
            while (i < field.size() && IsDigit(field[i])) ++i;
            break;
        }
        v = v * 10 + d;
    }
    return negative ? -v : v;
}

// Copies only the sign, the digits and one point into number before converting, so text after the
// amount is ignored and "1e5" reads as 1. Text without digits gives 0.
double ImportAmount(std::string_view field) {
    std::size_t i = 0;
    while (i < field.size() && IsBlank(field[i])) ++i;
    std::string number;
    if (i < field.size() && (field[i] == '-' || field[i] == '+')) {
        // A plus sign is skipped but not copied, because from_chars does not accept one.
        if (field[i] == '-') number += '-';
        ++i;
    }
    // Marks where the digits start after a possible minus, so that "-" and "-." are recognised as
    // having no digits.
    const std::size_t digitsFrom = number.size();
    while (i < field.size() && IsDigit(field[i])) number += field[i++];
    if (i < field.size() && field[i] == '.') {
        number += field[i++];
        while (i < field.size() && IsDigit(field[i])) number += field[i++];
    }
    if (number.size() == digitsFrom || number.substr(digitsFrom) == ".") return 0.0;
    // Read as the nearest double, so that a written amount reads back as it was.
    double v = 0.0;
    // from_chars ignores the locale, so '.' is the decimal point everywhere. A number too large
    // for a double gives 0.
    const auto r = std::from_chars(number.data(), number.data() + number.size(), v, std::chars_format::fixed);
    if (r.ec != std::errc() || !std::isfinite(v)) return 0.0;
    return v;
}

// Case does not matter, but the token must match whole; any other text, an empty one included,
// means plusgiro.
int GiroModeOfToken(std::string_view token) {
    const std::string t = UpCaseStr(token);
    if (t == "BG") return bankgiro1;
    if (t == "BN") return bankgiro;
    if (t == "PG") return postgiro1;
    if (t == "PN") return postgiro;
    return plusgiro;
}

int BadgeOfField(std::string_view field) {
    // An empty field is compared as two blanks, so it can match a badge text that consists of
    // blanks. The result is the index 1 to 9, or 0 when nothing matches.
    const std::string f = UpCaseStr(field.empty() ? std::string_view("  ") : field);
    for (int i = 1; i <= 9; ++i)
        if (f == UpCaseStr(BadgeCodeTexts[i])) return i;
    return 0;
}

// --- the batch ---

void ExchangeImport::Log(std::string_view text) {
    // The line is kept in log_ as well as sent to the list, whether or not a list was open.
    log_.emplace_back(text);
    if (!logOpen_) {
        // A list ended by a cancelled file: the next file begins another.
        LogListEnsure("");
        logOpen_ = true;
    }
    LogListLine(text);
}

void ExchangeImport::EndLogList() {
    LogListEnd();
    // With the flag cleared, the next call of Log begins a new list.
    logOpen_ = false;
}

void ExchangeImport::Report(int code, std::string_view text) {
    // MessageLine has to be set first, since ShowMessageLine is given only the code.
    MessageLine = text;
    ShowMessageLine(code);
    Log(text);
}

// Lines and fields are counted from 1 here, while buffer_ starts at 0: Field(2, 3) is the third
// field of buffer_[1].
std::string ExchangeImport::Field(int line, int n) const {
    return GetIxportField(buffer_[line - 1], ',', n);
}

void ExchangeImport::ImportFile(WindowHandle owner, const std::string& name, const std::string& folder, int number,
                                int count) {
    // Only the first file of a batch resets this state. A later file can therefore go on with the
    // competition, the matched records and the entry counts that the file before it left.
    if (number <= 1) {
        LogListBegin("importlogg");
        logOpen_ = true;
        Log("LOGGLISTA IMPORT");
        Log("");
        compRec_ = 0;
        compStored_ = replacePending_ = compDirty_ = false;
        claimed_.clear();
        teamRows_ = entries_ = 0;
    }
    // These belong to a single file. With sectionActive_ false, no data line is imported until a
    // tag has been accepted.
    stop_ = false;
    cancelled_ = false;
    sectionActive_ = false;
    added_ = modified_ = lines_ = 0;
    if (!club_.services.MemoryAvailable(LineBufferBytes)) {
        MessageLine = Ansi("Minnet på heapen räcker inte för variabeldeklaration.");
        ShowMessageLine(1);
        Log(MessageLine.view());
    } else {
        const std::string path = folder.empty() ? name : (folder.back() == '/' ? folder : folder + "/") + name;
        // Settled before reading starts, because ReadFile needs the answer to convert every line.
        utf8_ = FileIsUtf8(path);
        if (OpenIxportFile(owner, ';', 'O', path, 4)) {
            Log(std::string(28, '='));
            Log("importerar \"" + PathForDisplay(path) + "\"");
            Log("");
            ReadFile();
        }
        if (cancelled_) {
            Log("");
            Log("<< avbrutet >>");
            Log("");
        }
        // The last competition has no following section to trigger its write, so its entries are
        // saved here, also after a cancel.
        FlushCompetition();
        for (std::string& b : buffer_) b.clear();
        CloseIxport(added_, modified_, lines_);
        Log("Adderade: " + BlankPadInt(added_, 3) + " Modifierade: " + BlankPadInt(modified_, 3) +
            " Rader: " + BlankPadInt(lines_, 3));
        Log("");
    }
    // A cancelled file ends the list at once, even when more files were to follow.
    if (number >= count || cancelled_) {
        Log("IMPORT KLAR!");
        EndLogList();
    }
}

// Each pass of the outer loop handles one record, while the inner loop collects its lines and
// deals with tags and comments on the way. With "*Personer" and one data line, the tag sets the
// section, the data line fills the single place, and the record is imported in the same pass.
// Before the first tag, lines are gathered as if for section 0 and dropped, because no section is
// active.
void ExchangeImport::ReadFile() {
    int section = 0;
    bool firstTag = true;
    bool endFile = false;
    bool dataBeforeTag = false;
    while (!IxportEof() && !cancelled_ && !stop_ && !endFile) {
        int gathered = 0;
        // Remembers which section the gathered lines belong to. A tag that changes the section
        // ends the inner loop, and the difference then shows that the record was cut short.
        int recordSection = section;
        while (!IxportEof() && gathered < ImportSectionLines(section) && section == recordSection && !stop_) {
            std::string raw;
            if (!ReadIxportRawLine(raw)) break;
            const std::string line = ExchangeLineText(raw, utf8_);
            // Empty lines do not count towards a record, so they may stand anywhere between its
            // lines. This is why the writer puts "." for an empty giro text.
            if (line.empty()) continue;
            if (line.front() == '*') {
                const int found = SectionOfTagLine(line);
                if (found < 0) {
                    // Nothing tells how the lines after an unknown tag should be read, so the rest
                    // of the file is left.
                    Report(201, Ansi("Okänd identifierare! Rad:") + BlankPadInt(IxportLineCount(), 5));
                    endFile = true;
                    break;
                }
                Log("importerar \"" + std::string(ImportSectionTag(found)) + "\"");
                if (!StartSection(found)) {
                    endFile = true;
                    break;
                }
                section = found;
                if (firstTag) {
                    // Data lines before the first tag are no record.
                    firstTag = false;
                    recordSection = section;
                    gathered = 0;
                }
                continue;
            }
            if (line.front() == ';') {
                // Only the message is shortened; the log gets the whole comment. A comment inside
                // a record does not disturb the gathering.
                ShowMessagePlain(1, line.substr(0, MessageTextMax));
                Log(line);
                continue;
            }
            if (firstTag) dataBeforeTag = true;
            buffer_[gathered++] = line;
        }
        if (endFile) break;
        // A record is imported only when it is complete and its section is still the current one;
        // lines left over from a cut record are logged and dropped.
        if (recordSection == section && gathered == ImportSectionLines(section) && sectionActive_) {
            ImportRecord(section);
        } else if (gathered > 0 && sectionActive_) {
            Log(Ansi("Ofullständig post \"") + std::string(ImportSectionTag(recordSection)) +
                Ansi("\" ej importerad, rad:") + BlankPadInt(IxportLineCount(), 5));
        }
        // Asked between records, so a cancel does not leave one half imported.
        if (CounterAborted()) cancelled_ = true;
    }
    if (firstTag && dataBeforeTag) Log(Ansi("Ingen identifierare i filen, inget importerat."));
}

// Checks what a section needs before its first record is read. False makes ReadFile leave the rest
// of the file, and the reason has been logged by then.
bool ExchangeImport::StartSection(int section) {
    if (!club_.InfoFilePresent) {
        ShowMessageLine(39);
        Log(MessageLine.view());
        return false;
    }
    // Whatever came before the entries of a competition ends them.
    if (section != SectionLaganm && section != SectionMedlanm) FlushCompetition();
    sectionActive_ = true;
    switch (section) {
        case SectionBas:
            // The database files are closed because a new club follows. The waiting competition
            // has been written just above, while its season files were still open.
            if (club_.MedlFileOpen) club_.CloseDatabaseFiles();
            compStored_ = false;
            // The matched record numbers belong to the files of the former club and mean nothing
            // in those of the next.
            claimed_.clear();
            return true;
        case SectionTavling:
            // Both the member file and the season files must be open; the log names the one that
            // is missing, the club first.
            if (!club_.MedlFileOpen || !club_.SeasonFilesOpen) {
                Log(Ansi(club_.MedlFileOpen ? "Ingen säsong vald, tävlingar kan ej importeras."
                                            : "Ingen klubb vald, tävlingar kan ej importeras."));
                return false;
            }
            return true;
        case SectionPersoner:
        case SectionAnmVal:
        case SectionLaganm:
        case SectionMedlanm:
            // Only the member file is required here. *AnmVal has to pass without a season because
            // it opens one, and entries are checked for their competition record by record.
            if (!club_.MedlFileOpen) {
                Log("Ingen klubb vald, \"" + std::string(ImportSectionTag(section)) + "\" kan ej importeras.");
                return false;
            }
            return true;
        default: return true;
    }
}

void ExchangeImport::ImportRecord(int section) {
    switch (section) {
        case SectionBas: ImportBasRecord(); break;
        case SectionPersoner: ImportPersonRecord(); break;
        case SectionTavling: ImportTavlingRecord(); break;
        case SectionLaganm: ImportLaganmRecord(); break;
        case SectionMedlanm: ImportMedlanmRecord(); break;
        case SectionAnmVal: ImportAnmValRecord(); break;
        default: break;
    }
}

// --- the club ---

void ExchangeImport::ImportBasRecord() {
    // The clubs in use count: a deleted club's slot is taken again.
    if (club_.InfoUsedRecs >= MaxClubs) {
        stop_ = true;
        Report(201, Ansi("Max antal klubbregister uppnått kan ej addera!"));
        // StartSection closed the files, and the current club has not been replaced yet, so its
        // member file is opened again.
        club_.OpenMemberFile();
        return;
    }
    // Starts from a fresh record. Empty category names and fees in the file leave what NewInfoRec
    // set, as do empty values in fields 15 to 17.
    club_.NewInfoRec();
    InfoRec& info = *club_.CurInfo;
    info.Klubb = Field(1, 1);
    info.EgetBG = Field(1, 2);
    info.EgetPG = Field(1, 3);
    info.postgiromode = static_cast<Tgirotyp>(GiroModeOfToken(Field(1, 4)));
    for (int c = 1; c <= MaxFeeCategories; ++c) {
        // Category 1 is read from fields 5 and 6, category 2 from 7 and 8, the places where
        // BasLines put them.
        const std::string name = Field(1, 2 * c + 3);
        if (!name.empty()) info.Category[c].Name = UpCaseStr(name);
        const std::string fee = Field(1, 2 * c + 4);
        if (!fee.empty()) info.Category[c].medlavg = ImportAmount(fee);
    }
    if (const std::string f = Field(1, 15); !f.empty()) info.avge = ImportAmount(f);
    if (const std::string f = Field(1, 16); !f.empty()) info.avgu = ImportAmount(f);
    if (const std::string f = Field(1, 17); !f.empty()) info.avgo = ImportAmount(f);
    const long long licens = ImportInt(Field(1, 18));
    info.licens = licens == 1;
    TAdress* addresses[4] = {&info.adress, &info.adressS, &info.adressR, &info.adressK};
    for (int a = 0; a < 4; ++a)
        for (int l = 1; l <= 4; ++l) (*addresses[a])[l] = Field(2 + a, l);
    // The giro texts fill the rest of the record: g = 1 is buffer_[5] and g = 9 is buffer_[13],
    // the last of the 14 lines.
    for (int g = 1; g <= 9; ++g) {
        // The whole line: the giro text is written unsplit, "." standing for an empty line.
        const std::string text = CleanIxportField(buffer_[5 + g - 1]);
        info.girotext[g] = text == "." ? std::string() : text;
    }
    const std::string name = info.Klubb.str();
    std::int32_t n = 0;
    club_.WriteInfoRec(true, n);
    if (!IsamSuccess || n < 1) {
        // Copied before the calls below, which could change the global error.
        const int error = IsamError;
        stop_ = true;
        Report(1, Ansi("Klubben kunde ej adderas! ") + MsgText(error));
        CountImportRecord(name, 0, 0);
        return;
    }
    club_.CreateMemberFile();
    CountImportRecord(name, 1, 0);
    // The club record has been written and counted by now and stays. Only the file is stopped,
    // since its members would have nowhere to go.
    if (!club_.MedlFileOpen) {
        stop_ = true;
        Log(Ansi("Medlemsregistret för \"") + name + Ansi("\" kunde ej skapas! ") + club_.services.MessageLineText());
    }
}

// --- members ---

void ExchangeImport::ImportPersonRecord() {
    // Checked before the current member is replaced. At the limit the whole file stops, as further
    // members would fail the same way.
    if (UsedRecs(club_.MedlFile) >= MaxMembers) {
        stop_ = true;
        Report(1, "Max antal [" + BlankPadInt(MaxMembers + 1, 4) + Ansi("] namn uppnått kan ej addera!"));
        return;
    }
    club_.NewMedlRec();
    MedlRec& m = *club_.CurMedl;
    const std::string lnr = Field(1, 1);
    // A member without a number gets "9999" instead of an empty Lnr.
    m.Lnr = lnr.empty() ? std::string("9999") : lnr;
    m.lastname = Capitalised(Field(1, 2));
    m.firstname = Capitalised(Field(1, 3));
    m.adress = Capitalised(Field(1, 4));
    m.postnr = Field(1, 5);
    m.ort = Capitalised(Field(1, 6));
    // Field 7, the first copy of the mail address, is passed over; the address is taken from field
    // 17 below.
    m.persnr = Field(1, 8);
    m.Utdkod = Field(1, 9);
    m.avgkod = Field(1, 10);
    m.tfn = Field(1, 11);
    m.funkt = Field(1, 12);
    m.bricknummersi = Clamp<std::int32_t>(ImportInt(Field(1, 13)));
    m.bricknummerem = Clamp<std::int32_t>(ImportInt(Field(1, 14)));
    m.aktiv = Field(1, 15);
    m.ranking = Clamp<std::int32_t>(ImportInt(Field(1, 16)));
    m.emailadr = Field(1, 17);
    // Points are stored in hundredths. Multiplying a decimal fraction can land just beside a whole
    // number, so the result is rounded before it is cut to an integer: "123.45" gives 12345.
    const double points = std::nearbyint(ImportAmount(Field(1, 18)) * 100.0);
    // Converting a double that long long cannot hold is undefined, so the size is tested first.
    // Values of 1e18 or more give 0, and smaller ones are held to the 32-bit range.
    m.rankingpoints = Clamp<std::int32_t>(std::isfinite(points) && std::fabs(points) < 1e18
                                              ? static_cast<long long>(points) : 0);
    const std::string shown = m.firstname.str() + " " + m.lastname.str();
    std::int32_t rec = 0;
    club_.AddMember(true, rec);
    // One failed member is logged and counted as neither added nor modified, and the file goes on
    // with the next.
    if (!IsamSuccess || rec < 1) {
        Log(Ansi("Medlemmen \"") + shown + "\" kunde ej adderas! " + club_.services.MessageLineText());
        CountImportRecord(shown, 0, 0);
        return;
    }
    CountImportRecord(TrimTrailingBlanks(club_.CurMedl->SortOrdn.view()), 1, 0);
}

// --- the season ---

void ExchangeImport::ImportAnmValRecord() {
    const long long season = ImportInt(Field(1, 1));
    // A season out of range leaves the open season as it is, and the records that follow go on
    // into it. The test also makes the narrowing to 16 bits below exact.
    if (season < 1 || season > MaxSeasons) {
        Log(Ansi("Säsong \"") + Field(1, 1) + Ansi("\" finns inte, ingen säsong byts."));
        return;
    }
    compStored_ = false;  // the entries that follow need a competition of the new season
    // Record numbers are matched within one season's file, so those of the old season must not
    // block records of the new one.
    claimed_.clear();
    // The old season's files are closed before anmval changes and the new ones opened after, so no
    // file is open under the wrong season.
    club_.CloseSeasonFiles();
    club_.CurInfo->anmval = static_cast<std::int16_t>(season);
    club_.OpenSeasonFiles(true);
    if (!club_.SeasonFilesOpen)
        Log(Ansi("Säsong ") + ZeroPadInt(season, 2) + Ansi(" kunde ej öppnas! ") + club_.services.MessageLineText());
}

// --- competitions ---

void ExchangeImport::FlushCompetition() {
    // Entries only change the competition in memory and set compDirty_. One write here then saves
    // them all instead of one write per entry.
    if (!compDirty_) return;
    // Cleared before the write, so a failed one is logged once and not tried again.
    compDirty_ = false;
    if (!club_.SeasonFilesOpen || compRec_ < 1) return;
    club_.PutCompetition(compRec_);
    if (!IsamSuccess) {
        const int error = IsamError;
        Log(Ansi("Anmälningarna till \"") + club_.CurAnm->Tvl.str() + Ansi("\" kunde ej sparas! ") + MsgText(error));
    }
}

void ExchangeImport::ImportTavlingRecord() {
    // The previous competition must be written before the current record is reused for this one.
    FlushCompetition();
    // Set again only after a successful save. If this competition fails, its entry lines are
    // skipped instead of going to the one before it.
    compStored_ = false;
    replacePending_ = false;
    compRec_ = 0;
    teamRows_ = entries_ = 0;
    if (UsedRecs(club_.AnmFile) > MaxCompetitionsInUse) {
        stop_ = true;
        Report(201, Ansi("Max antal tävlingsinbjudningar uppnått kan ej addera!"));
        return;
    }
    club_.NewAnmRec();
    // The competition is looked up by its date field, upcased and cut to 10 characters; an empty
    // key is never looked up, so such a competition is added as new.
    const std::string key = UpCaseStr(Field(2, 2)).substr(0, 10);
    std::int32_t rec = 0;
    bool found = false, fileEnd = true;
    if (!key.empty()) {
        // A season may hold several competitions of one key: each stored one
        // is matched once a batch, so the sender's second competition of a
        // day never rewrites its first.
        club_.FindCompetition(FindRtn, key, rec, found, fileEnd);
        while (found && claimed_.count(rec)) {
            // Suppose records 3 and 7 share the key. The first competition of that key in the file
            // takes 3, and the second passes 3 and takes 7. A third finds no record left and is
            // added.
            club_.FindCompetition(NextRtn, "", rec, found, fileEnd);
            // The next record may belong to another key, which ends the search.
            found = found && club_.CurAnm->tDatum.view() == key;
        }
    }
    if (!found) {
        // The search may have loaded other competitions into the current record, so it is made
        // fresh again before the fields are filled.
        club_.NewAnmRec();
        rec = 0;
    }
    // The stored competition as it was, for taking its entries out of the
    // statistics should the file bring new ones.
    if (!storedAnm_) storedAnm_ = std::make_unique<AnmRec>();
    if (found) *storedAnm_ = *club_.CurAnm;
    AnmRec& a = *club_.CurAnm;
    a.tDatum = key;
    a.Tvl = Field(1, 1);
    a.Arr = Field(1, 2);
    a.arrurl = Field(1, 3);
    a.Dag = Field(2, 1);
    a.aDatum = Field(2, 3);
    a.iDatum = Field(2, 4);
    a.eDatum = Field(2, 5);
    a.avge = ImportAmount(Field(3, 1));
    a.avgu = ImportAmount(Field(3, 2));
    a.avgo = ImportAmount(Field(3, 3));
    a.efaktor = Field(3, 4);
    const long long licens = ImportInt(Field(3, 5)), vakthund = ImportInt(Field(3, 6));
    // Values other than 0 and 1 leave the flag as stored or as set in the new record; an empty
    // field reads as 0 and clears it.
    if (licens == 0 || licens == 1) a.licens = licens == 1;
    if (vakthund == 0 || vakthund == 1) a.vakthund = vakthund == 1;
    a.pgiro = Field(4, 1);
    a.bgiro = Field(4, 2);
    a.postgiromode = static_cast<Tgirotyp>(GiroModeOfToken(Field(4, 3)));
    a.startlista = ImportAmount(Field(4, 4));
    for (int k = 1; k <= 3; ++k) a.logi[k] = ImportAmount(Field(4, 4 + k));
    for (int l = 1; l <= 4; ++l) a.adress[l] = Field(5, l);

    const std::string name = a.Arr.str() + " " + a.Dag.str() + " " + a.tDatum.str();
    club_.AddCompetition(!found, rec);
    if (!IsamSuccess || rec < 1) {
        const int error = IsamError;
        const std::string why = club_.services.MessageLineText();
        Log(Ansi("Tävlingen \"") + name + Ansi("\" kunde ej sparas! ") + (why.empty() ? MsgText(error) : why));
        CountImportRecord(name, 0, 0);
        return;
    }
    compRec_ = rec;
    compStored_ = true;
    // The stored entries are not removed yet. They go when the first entry line arrives, so a file
    // that brings the competition without entries leaves them alone.
    replacePending_ = found;
    claimed_.insert(rec);
    CountImportRecord(name, found ? 0 : 1, found ? 1 : 0);
}

// Covers a missing competition, a failed save and a change of club or season. Only the line at
// hand is skipped, and the file goes on.
bool ExchangeImport::EntriesHaveCompetition(std::string_view what) {
    if (compStored_ && club_.SeasonFilesOpen) return true;
    Log(Ansi("Ingen sparad tävling för ") + std::string(what) + Ansi(", hoppas över: ") + buffer_[0].substr(0, 60));
    return false;
}

void ExchangeImport::BeginEntries() {
    if (!replacePending_) return;
    // Cleared at once, so later entry lines of the same competition do not wipe the ones just
    // imported.
    replacePending_ = false;
    // A competition imported again takes the file's entries in place of its
    // own; the old ones leave the season statistics first, at the fees they
    // were counted with.
    const auto imported = std::make_unique<AnmRec>(*club_.CurAnm);
    *club_.CurAnm = *storedAnm_;
    // The subtraction works on the current competition, so the stored copy stands in for it during
    // this call. With the new fees in place, other amounts would be taken out than were once
    // added.
    club_.AddEntryTotals(-1);
    *club_.CurAnm = *imported;
    AnmRec& a = *club_.CurAnm;
    // Entries count from 1, while the team rows below are cleared from 0, because row 0 holds
    // their total.
    for (int i = 1; i <= MaxEntries; ++i) std::memset(static_cast<void*>(&a.persAnm[i]), 0, sizeof(persanmRec));
    a.Sum = SumRec{};
    for (int r = 0; r <= MaxTeamRows; ++r) std::memset(static_cast<void*>(&club_.CurLag->L[r]), 0, sizeof(laganmRec));
    compDirty_ = true;
}

void ExchangeImport::ImportLaganmRecord() {
    if (!EntriesHaveCompetition(Ansi("laganmälan"))) return;
    BeginEntries();
    // A full table skips the row and logs it; the other records of the file are still read.
    if (teamRows_ >= MaxTeamRows) {
        Log("Max antal lagrader [" + BlankPadInt(MaxTeamRows, 2) + Ansi("] uppnått, hoppas över: ") + Field(1, 2));
        return;
    }
    ++teamRows_;
    LagRec& lag = *club_.CurLag;
    laganmRec& row = lag.L[teamRows_];
    row.antal = Clamp<std::int16_t>(ImportInt(Field(1, 1)));
    row.namn = Field(1, 2);
    row.avgift = ImportAmount(Field(1, 3));
    row.plats = Clamp<std::int16_t>(ImportInt(Field(1, 4)));
    row.startande = Clamp<std::int16_t>(ImportInt(Field(1, 5)));
    row.segrtid = Clamp<std::int32_t>(ImportInt(Field(1, 6)));
    row.ltid = Clamp<std::int32_t>(ImportInt(Field(1, 7)));
    // Row 0 is kept up after each row, so it is right whenever the competition is written. Three
    // teams at 120.00 add 3 to the number and 360.00 to the amount. AddSaturated keeps the 16-bit
    // number from wrapping.
    laganmRec& total = lag.L[0];
    total.antal = AddSaturated(total.antal, row.antal);
    total.avgift = total.avgift + row.avgift * row.antal;
    SumRec& s = club_.CurAnm->Sum;
    s.ord = total.avgift;
    s.nord = total.antal;
    s.all = s.ord;
    compDirty_ = true;
}

void ExchangeImport::ImportMedlanmRecord() {
    if (!EntriesHaveCompetition(Ansi("anmälan"))) return;
    BeginEntries();
    if (entries_ >= MaxEntries) {
        Log(Ansi("Max antal anmälningar [") + BlankPadInt(MaxEntries, 3) + Ansi("] uppnått, hoppas över: ") +
            Field(1, 1) + " " + Field(1, 2));
        return;
    }
    // Entry slots run from 1 to MaxEntries, and the number is raised only after the limit has been
    // tested.
    const int n = ++entries_;
    persanmRec e;
    // Gives every field that the file does not carry a defined value of zero.
    std::memset(static_cast<void*>(&e), 0, sizeof e);
    e.firstname = Field(1, 1);
    e.lastname = Field(1, 2);
    e.klass = Field(1, 3);

    std::int32_t rec = 0;
    // The record found by the search is accepted only if its names also match the entry; the
    // comparison runs only after a successful search, when the current member is the one found.
    const bool found = club_.SearchEntryMember(e, rec) && ClubData::NamesMatch(*club_.CurMedl, e);
    if (!found) {
        // An unknown person becomes a member with only the names and, in aktiv, the class of the
        // entry.
        club_.NewMedlRec();
        club_.CurMedl->firstname = e.firstname.view();
        club_.CurMedl->lastname = e.lastname.view();
        club_.CurMedl->aktiv = e.klass.view();
        club_.AddMember(true, rec);
        if (!IsamSuccess || rec < 1) {
            // The entry is kept without a member: prec 0 refers to no record.
            rec = 0;
            Log(Ansi("Medlemsregistret fullt, anmälan utan medlem: ") + e.firstname.str() + " " + e.lastname.str());
        } else {
            Log("Ny medlem: " + club_.CurMedl->firstname.str() + " " + club_.CurMedl->lastname.str());
        }
    }
    e.prec = static_cast<std::int16_t>(rec);
    // The names are taken from the member record, so the entry carries them as the register spells
    // them, not as the file did.
    e.firstname = club_.CurMedl->firstname.view();
    e.lastname = club_.CurMedl->lastname.view();

    e.avgflag = Clamp<std::uint8_t>(ImportInt(Field(1, 4)));
    e.eavgflag = Clamp<std::uint8_t>(ImportInt(Field(1, 5)));
    // Any number other than 0 counts as yes, unlike the licence flag of a competition, where only
    // 0 and 1 are accepted.
    for (int k = 1; k <= 3; ++k) e.logi[k] = ImportInt(Field(1, 5 + k)) != 0;
    e.plats = Clamp<std::int16_t>(ImportInt(Field(1, 9)));
    e.startande = Clamp<std::int16_t>(ImportInt(Field(1, 10)));
    e.segrtid = Clamp<std::int32_t>(ImportInt(Field(1, 11)));
    e.ltid = Clamp<std::int32_t>(ImportInt(Field(1, 12)));
    e.stid = Clamp<std::int32_t>(ImportInt(Field(1, 13)));
    e.mark = static_cast<std::uint8_t>(BadgeOfField(Field(1, 14)));
    e.bansize = Clamp<std::uint32_t>(ImportInt(Field(1, 15)));

    const AnmRec& a = *club_.CurAnm;
    double fee = ImportAmount(Field(1, 16));
    // A fee of 0, also from an empty field, is filled in from the competition by the fee group in
    // avgflag. A flag outside the three groups leaves it at 0.
    if (fee == 0) {
        if (e.avgflag == fgElite) fee = a.avge;
        if (e.avgflag == fgYouth) fee = a.avgu;
        if (e.avgflag == fgOther) fee = a.avgo;
    }
    e.avgift = fee;
    double late = ImportAmount(Field(1, 17));
    // Only a late entry takes the late fee: a normal one would pay it on top.
    if (late == 0 && e.eavgflag == 1) {
        if (e.avgflag == fgElite) late = a.avgee;
        if (e.avgflag == fgYouth) late = a.avgeu;
        if (e.avgflag == fgOther) late = a.avgeo;
    }
    e.eavgift = late;
    // Stored before the call below, which is given only the slot number and adds this one entry to
    // the totals.
    club_.CurAnm->persAnm[n] = e;
    club_.AddEntryTotalsOf(n, +1);
    compDirty_ = true;
}

// --- the command ---

namespace {
std::unique_ptr<ExchangeImport>& WorkerBatch() {
    // Keeps the batch alive between calls of ImportFileWorker, each of which brings a single file.
    static std::unique_ptr<ExchangeImport> batch;
    return batch;
}
} // namespace

void ImportFileWorker(WindowHandle owner, const std::string& name, const std::string& folder, int number,
                      int count) {
    ClubData* club = InstalledClubData();
    if (!club) {
        ShowMessageLine(39);
        return;
    }
    std::unique_ptr<ExchangeImport>& batch = WorkerBatch();
    // File number 1 always gets a new batch, which also replaces one left behind when a cancelled
    // run never reached its last file.
    if (number <= 1 || !batch) batch = std::make_unique<ExchangeImport>(*club);
    batch->ImportFile(owner, name, folder, number, count);
    if (number >= count) batch.reset();
}

// One batch serves all files the user picks. The callback holds it by reference, so it may only be
// called while SelectActionFiles is running.
bool StartImport(ClubData& club, WindowHandle owner) {
    if (!club.CurInfo) {
        ShowMessageLine(39);
        return false;
    }
    TLongPathName folder{};
    folder.assign(MainConfig ? MainConfig->exchangeFolder() : std::string());
    ExchangeImport batch(club);
    const bool ran = SelectActionFiles(
        owner, ImportCaption, ImportNotAllowed, ImportSorter, ImportFilter, folder,
        [&batch](WindowHandle o, const std::string& name, const std::string& dir, int number, int count) {
            batch.ImportFile(o, name, dir, number, count);
        });
    // The folder is remembered only when the selection ran, so giving up leaves the configured one
    // unchanged.
    if (ran && MainConfig) MainConfig->setExchangeFolder(folder.view());
    return ran;
}

bool StartImport(WindowHandle owner) {
    ClubData* club = InstalledClubData();
    if (!club) {
        ShowMessageLine(39);
        return false;
    }
    return StartImport(*club, owner);
}
