/*
 * Formats numbers, pads and recases text, converts code pages and markup, tests check digits and
 * asks the system about memory and files. The number texts all pass through PadNumber, which
 * settles sign and fill, while the padding, trimming and case-string functions work on at most 255
 * bytes of their input. Case changes look up tables built at compile time, one byte for one byte.
 * The two low marks kept by MemoryAvailable are the only state that changes here; its figures are
 * read afresh from the system on each call.
 */
#include "base/text.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>

namespace {

constexpr std::size_t kMaxText = 255;     // a counted string
constexpr std::size_t kMaxNumber = 32;    // a number text
constexpr std::size_t kMaxDosText = 1024; // one code-page conversion

std::string Cut(std::string s, std::size_t max) {
    if (s.size() > max) s.resize(max);
    return s;
}

// The sign rule of every number text: the fill is width minus the digits;
// a negative value turns the first fill character into '-', or gets '-' in
// front when there is no fill.
std::string PadNumber(bool negative, std::string_view digits, char fill, int width) {
    // The cap at 32 comes before the fill is worked out, so a huge width cannot build a long
    // string. Digits wider than the field are not cut to it, only to 32 characters.
    const long room = std::min<long>(width, static_cast<long>(kMaxNumber));
    const long fillCount = std::max<long>(0, room - static_cast<long>(digits.size()));
    std::string s;
    if (negative) {
        s += '-';
        // The sign uses up one fill place: -5 in width 4 with zeros gives -005, while -1234 in
        // width 4 has no fill and grows to five characters.
        if (fillCount > 0) s.append(static_cast<std::size_t>(fillCount - 1), fill);
    } else {
        s.append(static_cast<std::size_t>(fillCount), fill);
    }
    s += digits;
    return Cut(std::move(s), kMaxNumber);
}

std::string IntText(long long value, char fill, int width) {
    // The magnitude as unsigned, so that the smallest value has digits too.
    const unsigned long long mag = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                             : static_cast<unsigned long long>(value);
    // The largest 64-bit magnitude has 20 digits, so to_chars cannot run out of room.
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, mag);
    return PadNumber(value < 0, std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)), fill, width);
}

// to_chars rounds the exact binary value, ties to even, and always writes '.'.
std::string RealText(double value, int decimals, char fill, int width) {
    // A finite double has at most 309 digits before the point, so this holds any value with the 0
    // or 2 decimals asked for here.
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed, decimals);
    const std::string_view digits(buf, static_cast<std::size_t>(r.ptr - buf));
    // A value that rounds to zero shows no sign.
    const bool nonZero = digits.find_first_of("123456789") != std::string_view::npos;
    // At two decimals -0.004 gives the digits 0.00 and loses its sign, while -0.006 gives -0.01.
    return PadNumber(value < 0 && nonZero, digits, fill, width);
}

constexpr std::array<unsigned char, 256> BuildUpTable() {
    std::array<unsigned char, 256> t{};
    // Bytes not named further down map to themselves.
    for (int i = 0; i < 256; ++i) t[i] = static_cast<unsigned char>(i);
    for (int c = 'a'; c <= 'z'; ++c) t[c] = static_cast<unsigned char>(c - 'a' + 'A');
    // These accented letters fall to the plain capital, so the step cannot be undone: à becomes A,
    // and LowCaseChar makes that a plain a.
    for (int c : {0xE0, 0xE1, 0xE2}) t[c] = 'A';
    t[0xE4] = 0xC4;  // ä
    t[0xE5] = 0xC5;  // å
    t[0xE6] = 0xC6;  // æ
    t[0xE7] = 0xC7;  // ç
    for (int c : {0xE8, 0xEA, 0xEB}) t[c] = 'E';
    t[0xE9] = 0xC9;  // é
    for (int c : {0xEC, 0xED, 0xEE, 0xEF}) t[c] = 'I';
    t[0xF1] = 0xD1;  // ñ
    for (int c : {0xF2, 0xF3, 0xF4}) t[c] = 'O';
    t[0xF6] = 0xD6;  // ö
    for (int c : {0xF9, 0xFA, 0xFB}) t[c] = 'U';
    t[0xFC] = 0xDC;  // ü
    t[0xFF] = 'Y';
    return t;
}

constexpr std::array<unsigned char, 256> BuildLowTable() {
    std::array<unsigned char, 256> t{};
    for (int i = 0; i < 256; ++i) t[i] = static_cast<unsigned char>(i);
    for (int c = 'A'; c <= 'Z'; ++c) t[c] = static_cast<unsigned char>(c - 'A' + 'a');
    // Just the accented capitals that BuildUpTable can produce are listed. Each lies 0x20 below
    // its small letter, so Ä at 0xC4 becomes ä at 0xE4; other accented capitals stay unchanged.
    for (int c : {0xC4, 0xC5, 0xC6, 0xC7, 0xC9, 0xD1, 0xD6, 0xDC}) t[c] = static_cast<unsigned char>(c + 0x20);
    return t;
}

constexpr std::array<unsigned char, 256> kUp = BuildUpTable();
constexpr std::array<unsigned char, 256> kLow = BuildLowTable();

bool IsWordSeparator(char c) {
    return c == ' ' || c == ',' || c == '-' || c == '.' || c == '/';
}

// The DOS code page 437/850 letters Å Ä Ö å ä ö É é Ü ü Æ æ.
constexpr std::string_view kDosLetterCodes = "\x8F\x8E\x99\x86\x84\x94\x90\x82\x9A\x81\x92\x91";

// Replaces the first `from` by `to`; false when there is none.
bool ReplaceFirst(std::string& s, std::string_view from, std::string_view to) {
    const auto at = s.find(from);
    if (at == std::string::npos) return false;
    s.replace(at, from.size(), to);
    return true;
}

// Each pass mends the first match of each kind, and passes repeat until nothing changes; every
// change shortens the text, so the loop ends. A break tag right before an empty line is removed.
// VenturaChar has doubled each angle bracket, so two in a row in the source arrive as four and end
// as one, while a lone bracket stays doubled.
void TidyVentura(std::string& part) {
    for (;;) {
        bool changed = false;
        const auto at = part.find("<R>\r\n\r\n");
        if (at != std::string::npos) {
            part.erase(at, 3);
            changed = true;
        }
        changed |= ReplaceFirst(part, "<<<<", "<");
        changed |= ReplaceFirst(part, ">>>>", ">");
        if (!changed) return;
    }
}

// Reads to the end of the stream instead of asking for a size, since files under /proc report size
// 0. A file that cannot be opened gives an empty text, in which MemInfoBytes finds no field.
std::string ReadWholeFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// --- number texts ---

std::string ZeroPadInt(long long value, int width) { return IntText(value, '0', width); }
std::string BlankPadInt(long long value, int width) { return IntText(value, ' ', width); }
std::string ZeroPadReal0(double value, int width) { return RealText(value, 0, '0', width); }
// The width counts the point and both decimals: 3.14159 in width 6 gives 003.14.
std::string ZeroPadReal2(double value, int width) { return RealText(value, 2, '0', width); }
std::string BlankPadReal2(double value, int width) { return RealText(value, 2, ' ', width); }

// --- text shaping ---

std::string FillStr(char c, int count) {
    if (count <= 0) return {};
    return std::string(std::min<std::size_t>(static_cast<std::size_t>(count), kMaxText), c);
}

std::string PadRight(std::string_view text, char fill, int width) {
    std::string s = Cut(std::string(text), kMaxText);
    // A text already as long as the width is not shortened to it. Both the text and the target
    // length are held to 255, so the subtraction below cannot wrap round.
    if (width > 0 && s.size() < static_cast<std::size_t>(width))
        s.append(std::min<std::size_t>(static_cast<std::size_t>(width), kMaxText) - s.size(), fill);
    return s;
}

std::string PadLeft(std::string_view text, char fill, int width) {
    std::string s = Cut(std::string(text), kMaxText);
    if (width > 0 && s.size() < static_cast<std::size_t>(width))
        s.insert(0, std::min<std::size_t>(static_cast<std::size_t>(width), kMaxText) - s.size(), fill);
    return s;
}

std::string PadBlanks(std::string_view text, int width) { return PadRight(text, ' ', width); }

std::string TrimTrailingBlanks(std::string_view text) {
    std::string s = Cut(std::string(text), kMaxText);
    const auto last = s.find_last_not_of(' ');
    // A text of nothing but blanks keeps one of them; only an empty text gives an empty result.
    if (last == std::string::npos) return s.empty() ? s : std::string(" ");
    s.resize(last + 1);
    return s;
}

std::string RemoveBlanks(std::string_view text) {
    std::string s = Cut(std::string(text), kMaxText);
    s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
    return s;
}

// --- case rules ---

char UpCaseChar(char c) { return static_cast<char>(kUp[static_cast<unsigned char>(c)]); }
// The cast to unsigned char keeps bytes above 127 from turning into negative indexes where char is
// signed.
char LowCaseChar(char c) { return static_cast<char>(kLow[static_cast<unsigned char>(c)]); }

std::string UpCaseStr(std::string_view text) {
    std::string s = Cut(std::string(text), kMaxText);
    for (char& c : s) c = UpCaseChar(c);
    return s;
}

std::string LowCaseStr(std::string_view text) {
    std::string s = Cut(std::string(text), kMaxText);
    for (char& c : s) c = LowCaseChar(c);
    return s;
}

std::string CapitalizeWords(std::string_view text) {
    // Everything is raised first and all but the first character of each word lowered again, so
    // ANNA-lisa becomes Anna-Lisa. Accents dropped by the upper-case table do not come back.
    std::string s = UpCaseStr(text);
    bool inWord = false;
    for (char& c : s) {
        if (IsWordSeparator(c)) {
            inWord = false;
        } else {
            // Whatever is not a separator starts a word, so in 3ABC the digit takes the first
            // place and the result is 3abc.
            if (inWord) c = LowCaseChar(c);
            inWord = true;
        }
    }
    return s;
}

// --- code pages and markup ---

bool HasDosLetterCode(std::string_view text) {
    return text.find_first_of(kDosLetterCodes) != std::string_view::npos;
}

// Every byte is reinterpreted, also letters that were Windows-1252 already:
// a text that holds a DOS letter is taken as DOS text as a whole.
std::string DosToAnsi(std::string_view text) {
    if (!HasDosLetterCode(text)) return std::string(text);
    // Only a converted text is held to 1024 bytes; one without DOS letters was returned whole
    // above.
    std::string s(text.substr(0, kMaxDosText));
    for (char& c : s) c = static_cast<char>(Cp850ToAnsiByte(static_cast<unsigned char>(c)));
    return s;
}

// Texts are always written in Windows-1252.
std::string AnsiToDos(std::string_view text) { return std::string(text); }

namespace {

// The entity of a Swedish letter, or nothing for any other byte.
std::string_view LetterEntity(unsigned char c) {
    switch (c) {
        case 0xC4: return "&Auml;";
        case 0xC5: return "&Aring;";
        case 0xC6: return "&AElig;";
        case 0xC9: return "&Eacute;";
        case 0xD6: return "&Ouml;";
        case 0xDC: return "&Uuml;";
        case 0xE4: return "&auml;";
        case 0xE5: return "&aring;";
        case 0xE6: return "&aelig;";
        case 0xE9: return "&eacute;";
        case 0xF6: return "&ouml;";
        case 0xFC: return "&uuml;";
        default: return {};
    }
}

}  // namespace

std::string HtmlEntities(std::string_view text) {
    std::string s;
    for (const char ch : text) {
        const std::string_view entity = LetterEntity(static_cast<unsigned char>(ch));
        if (entity.empty()) s += ch;
        else s += entity;
        // The limit counts bytes written, so an ä uses up six of the 255.
        if (s.size() >= kMaxText) break;
    }
    return Cut(std::move(s), kMaxText);
}

std::string HtmlEntitiesUncut(std::string_view text) {
    std::string s;
    s.reserve(text.size());
    for (const char ch : text) {
        const std::string_view entity = LetterEntity(static_cast<unsigned char>(ch));
        // Ampersands and angle brackets pass unchanged, so markup already in the text survives;
        // HtmlEscape is the one that replaces them.
        if (entity.empty()) s += ch;
        else s += entity;
    }
    return s;
}

std::string HtmlEscape(std::string_view text) {
    std::string s;
    s.reserve(text.size());
    // A single pass over the input means that the ampersands written here are not escaped again,
    // but an entity already in the input has its own ampersand escaped.
    for (const char ch : text) {
        switch (ch) {
            case '&': s += "&amp;"; break;
            case '<': s += "&lt;"; break;
            case '>': s += "&gt;"; break;
            case '"': s += "&quot;"; break;
            default: s += ch; break;
        }
    }
    return s;
}

std::string VenturaChar(unsigned char c) {
    switch (c) {
        // The line feed gives nothing because the carriage return already writes the whole break;
        // a CR LF pair thus becomes one break, not two.
        case 10: return {};
        case 13: return "<R>\r\n";
        case '<': return "<<";
        case '>': return ">>";
        // The same twelve codes as in kDosLetterCodes, written as a decimal number in angle
        // brackets: 0x84 becomes 132 in brackets. A code added to one list belongs in the other
        // too.
        case 0x81: case 0x82: case 0x84: case 0x86:
        case 0x8E: case 0x8F: case 0x90: case 0x91: case 0x92:
        case 0x94: case 0x99: case 0x9A:
            return "<" + std::to_string(c) + ">";
        // ToVenturaText puts this byte where the first empty line stood; here it becomes two line
        // ends again, without a break tag.
        case 0xFF: return "\r\n\r\n";
        default: return std::string(1, static_cast<char>(c));
    }
}

void ToVenturaText(std::string_view text, std::string& firstPart, std::string& secondPart) {
    constexpr std::size_t kPartFill = 200;
    // Copied before the parts are cleared, so the view may point into either of them.
    std::string s(text);
    // Only the first empty line gets the marker byte; later ones go through VenturaChar as
    // ordinary breaks.
    ReplaceFirst(s, "\r\n\r\n", "\xFF");
    // A rule line of one repeated character carries no text.
    if (s.size() > 30 && s.compare(1, 15, s, 15, 15) == 0) s.clear();

    firstPart.clear();
    secondPart.clear();
    bool dropped = false;
    for (const char ch : s) {
        const std::string piece = VenturaChar(static_cast<unsigned char>(ch));
        if (firstPart.size() < kPartFill) {
            // A piece is added whole, so no tag or code is split between the parts. The longest
            // piece is 5 bytes, so a part at 199 can end at 204, well below the cut.
            firstPart = Cut(firstPart + piece, kMaxText);
        } else if (secondPart.size() < kPartFill) {
            secondPart = Cut(secondPart + piece, kMaxText);
        } else if (!piece.empty()) {
            // Line feeds give an empty piece and so do not count as lost text.
            dropped = true;
        }
    }
    // The marker also tells of characters dropped after a second part that
    // filled up to exactly 200.
    if (secondPart.size() > kPartFill || dropped)
        secondPart = Cut(secondPart + " TAPPADE TECKEN!!!", kMaxText);
    // Tidying comes last, so the 200-byte rule counts untidied bytes and a finished part may be
    // shorter.
    TidyVentura(firstPart);
    TidyVentura(secondPart);
}

// Works from the right, doubles every second digit, takes 9 from a product above 9 and wants a sum
// divisible by 10. For 59 that is 9, then 5 doubled to 10 and reduced to 1, in all 10, which
// passes. Other characters are skipped without shifting the doubling, so hyphens and blanks do not
// matter. A text without digits has sum 0 and passes, so callers must rule that out themselves.
bool Mod10Check(std::string_view text) {
    int sum = 0;
    bool twice = false;
    for (auto it = text.rbegin(); it != text.rend(); ++it) {
        if (*it < '0' || *it > '9') continue;
        int d = *it - '0';
        if (twice) {
            d *= 2;
            if (d > 9) d -= 9;
        }
        sum += d;
        twice = !twice;
    }
    return sum % 10 == 0;
}

// --- system helpers ---

std::int64_t MemLowPhys = 0;
std::int64_t MemLowVirtual = 0;

// Finds the line that starts with the field name and a colon, so Swap does not match SwapTotal. A
// figure in kB is turned into bytes: 2048 kB gives 2097152. The result is -1 when the field is
// absent, has no number or is negative.
std::int64_t MemInfoBytes(std::string_view meminfo, std::string_view field) {
    std::size_t pos = 0;
    while (pos < meminfo.size()) {
        auto end = meminfo.find('\n', pos);
        if (end == std::string_view::npos) end = meminfo.size();
        const std::string_view line = meminfo.substr(pos, end - pos);
        // Moved on before the tests, so that continue goes straight to the next line; after a last
        // line without a line end it lies past the size and the loop stops.
        pos = end + 1;
        if (line.size() <= field.size() || line.substr(0, field.size()) != field || line[field.size()] != ':')
            continue;
        std::string_view rest = line.substr(field.size() + 1);
        const auto first = rest.find_first_not_of(" \t");
        if (first == std::string_view::npos) return -1;
        rest.remove_prefix(first);
        std::int64_t value = 0;
        const auto r = std::from_chars(rest.data(), rest.data() + rest.size(), value);
        if (r.ec != std::errc() || value < 0) return -1;
        const std::string_view unit(r.ptr, static_cast<std::size_t>(rest.data() + rest.size() - r.ptr));
        if (unit.find("kB") != std::string_view::npos) {
            // Tested before multiplying, since signed overflow is undefined; a figure too large is
            // held at the maximum.
            if (value > INT64_MAX / 1024) return INT64_MAX;
            value *= 1024;
        }
        return value;
    }
    return -1;
}

// A negative limit means none, and the machine's total alone decides. With limit 1000, used 300
// and machine 500, the 700 left are cut to 500; use above the limit gives 0.
std::int64_t VirtualRoom(std::int64_t limit, std::int64_t used, std::int64_t machine) {
    std::int64_t room = limit < 0 ? machine : std::max<std::int64_t>(0, limit - std::max<std::int64_t>(0, used));
    return std::max<std::int64_t>(0, std::min(room, machine));
}

std::int64_t AvailPhysMem() {
    const std::string info = ReadWholeFile("/proc/meminfo");
    std::int64_t n = MemInfoBytes(info, "MemAvailable");
    if (n < 0) n = MemInfoBytes(info, "MemFree");  // kernels before 3.14
    return std::max<std::int64_t>(0, n);
}

// The address space the process may still take: its RLIMIT_AS minus what it
// uses, never more than the machine's memory and swap together.
std::int64_t AvailVirtualMem() {
    const std::string info = ReadWholeFile("/proc/meminfo");
    const std::int64_t total = std::max<std::int64_t>(0, MemInfoBytes(info, "MemTotal"));
    const std::int64_t swap = std::max<std::int64_t>(0, MemInfoBytes(info, "SwapTotal"));
    // Stays -1, meaning no limit, when getrlimit fails, the limit is infinite or it does not fit
    // the signed type. The process's own use is then not read.
    std::int64_t limit = -1;
    rlimit rl{};
    if (getrlimit(RLIMIT_AS, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY)
        limit = rl.rlim_cur > static_cast<rlim_t>(INT64_MAX) ? -1 : static_cast<std::int64_t>(rl.rlim_cur);
    std::int64_t used = 0;
    if (limit >= 0) used = std::max<std::int64_t>(0, MemInfoBytes(ReadWholeFile("/proc/self/status"), "VmSize"));
    // Without a readable meminfo both totals are 0, the room is 0 and MemoryAvailable refuses any
    // request of zero bytes or more.
    return VirtualRoom(limit, used, total + swap);
}

bool MemoryAvailable(std::int64_t bytes) {
    const std::int64_t virt = AvailVirtualMem();
    // At least 2048 bytes must be left over. The first test keeps the addition in the second from
    // overflowing.
    if (bytes > INT64_MAX - 2048 || virt < bytes + 2048) return false;
    const std::int64_t physMargin = AvailPhysMem() - bytes;
    const std::int64_t virtMargin = virt - bytes;
    // Zero means that no mark is set yet. The physical margin can be negative, because only the
    // address space decides the answer; physical memory is merely noted. Refused requests leave
    // both marks alone.
    if (MemLowPhys == 0 || physMargin < MemLowPhys) MemLowPhys = physMargin;
    if (MemLowVirtual == 0 || virtMargin < MemLowVirtual) MemLowVirtual = virtMargin;
    return true;
}

// The sense is reversed here: 0 means enough memory and 4 too little. The low marks move as with a
// direct call.
int MemoryCheckCode(std::int64_t bytes) { return MemoryAvailable(bytes) ? 0 : 4; }

bool FilePresent(const std::string& path) {
    struct stat st {};
    // stat follows symbolic links, so a link counts as its target and a dangling one as absent.
    // Anything but a directory is accepted, devices and pipes included.
    return !path.empty() && stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryPresent(const std::string& path) {
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Near(2.5) is 2 and Near(3.5) is 4. Large values are held at a thousand million either way, which
// fits an int, before the cast.
int Near(double x) {
    // nearbyint rounds in the current mode, which is to nearest with ties to even.
    return static_cast<int>(std::clamp(std::nearbyint(x), -1e9, 1e9));
}
