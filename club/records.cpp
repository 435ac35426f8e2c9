/*
 * Turns stored result and badge codes into Swedish display texts by table lookup, checking each
 * code's range before it is used as an index, and maps badge texts back to codes.
 */
#include "club/records.h"

#include "base/codepage.h"

namespace {
struct ResultTexts {
    const char* grid;
    const char* word;
};
// Indexed by -code, 0..11 (UTF-8 here, Windows-1252 when handed out).
constexpr ResultTexts kResultTexts[12] = {
    {"0", "resultat saknas"},
    {"felst", "felstämplat"},
    {"utgåt", "utgått"},
    {"ejsta", "ej startat"},
    {"instä", "inställt"},
    {"godkän", "godkänd"},
    {"diskv", "diskvalif"},
    {"ejgod", "ej godkänd"},
    {"instäl", "inställt"},
    {"struke", "struken"},
    {"ejfull", "ej fullföljt"},
    {"fullf", "fullföljt"},
};

// Keeps -code within 0..11, the bounds of kResultTexts.
bool IsState(TResultCode code) { return code <= 0 && code >= LowestResultCode; }

constexpr const char* kBadgeWords[10] = {
    "", "Brons", "Silver", "Guld", "ungdomens Järn", "ungdomens Brons", "ungdomens Silver",
    "ungdomens Guld", "ungdomens Elitmärke", "ungdomens Mästarmärke",
};
} // namespace

std::string ResultGridText(TResultCode code) {
    if (code > 0 || !IsState(code)) return std::to_string(code);
    return Ansi(kResultTexts[-code].grid);
}

std::string ResultWord(TResultCode code, bool teamRow) {
    if (!IsState(code)) return {};
    // The else matters: two separate ifs would swap -5 to -11 and straight back.
    if (teamRow && code == rcGodkand) code = rcFullfoljt;
    else if (teamRow && code == rcFullfoljt) code = rcGodkand;
    return Ansi(kResultTexts[-code].word);
}

std::string ResultReportWord(TResultCode code) {
    // Without this check a placing would give a lone blank instead of an empty text.
    if (!IsState(code)) return {};
    return ResultWord(code) + ' ';
}

const char* const BadgeCodeTexts[10] = {"  ", " B", " S", " G", "uJ", "uB", "uS", "uG", "uE", "uM"};

std::string BadgeCodeText(int code) {
    if (code < 0 || code > 9) code = bcNone;
    return BadgeCodeTexts[code];
}

// The match is exact, blanks included: " B" gives 1, "B" gives -1 and two blanks give 0.
int BadgeCodeOfText(std::string_view text) {
    for (int i = 0; i < 10; ++i)
        if (text == BadgeCodeTexts[i]) return i;
    return -1;
}

std::string BadgeReportWord(int code) {
    // Unlike in BadgeCodeText, a code out of range gives an empty text, not two blanks.
    if (code < 0 || code > 9) return {};
    return Ansi(kBadgeWords[code]);
}
