#pragma once
// The data lines of the tagged exchange files, built from the club's records.
// A file is CR LF lines of Windows-1252 text: ";" comment lines, "*" tag
// lines, and data lines of fields split at ",". The format has no quoting,
// so a text is made to fit it before it is written: a comma becomes a blank
// (in a web address "%2C", which a browser reads as the comma), a control
// character a blank (a line end would split the record, a Ctrl-Z ends the
// reading), and a data line that would begin with "*" or ";" gets a leading
// blank so that it is not read as a tag or a comment. Every field so changed
// is counted in the builder's count; nothing else of a text is touched.
// Numbers use '.' as the decimal point whatever the locale.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/shared_types.h"
#include "club/records.h"

// Tags as written.
inline constexpr std::string_view TagBas = "*Bas";
inline constexpr std::string_view TagPersoner = "*Personer";
inline constexpr std::string_view TagAnmVal = "*AnmVal";
inline constexpr std::string_view TagTavling = "*T\xe4vling";
inline constexpr std::string_view TagLaganm = "*Laganm";
inline constexpr std::string_view TagMedlAnm = "*MedlAnm";

// Data lines per record of the sections.
constexpr int BasLineCount = 14;
constexpr int TavlingLineCount = 5;

// The names an entry's line carries when its member is not found.
inline constexpr std::string_view UnknownFirstName = "Ok\xe4nd";
inline constexpr std::string_view UnknownLastName = "ev. raderad medlem";

// The two-letter token of a giro form kind; a kind outside the five is
// written "PL", which is also what a reader makes of an unknown token.
std::string GiroModeToken(int mode);

// Whole numbers and amounts as the files write them: "-12", "120.00".
std::string ExchangeInt(long long value);
std::string ExchangeAmount(double value);
// Stored hundredths as an amount: 12345 gives "123.45" (exact, no rounding).
std::string ExchangeHundredths(std::int32_t hundredths);

// One data line, field by field.
class ExchangeLineBuilder {
public:
    // changedFields is raised by every field the line changes.
    explicit ExchangeLineBuilder(int& changedFields) : changed_(changedFields) {}

    ExchangeLineBuilder& Text(std::string_view text);
    ExchangeLineBuilder& Url(std::string_view url);
    // A number or token, written as it is.
    ExchangeLineBuilder& Plain(std::string_view text);
    ExchangeLineBuilder& Int(long long value) { return Plain(ExchangeInt(value)); }
    ExchangeLineBuilder& IntOrEmpty(long long value) { return Plain(value == 0 ? "" : ExchangeInt(value)); }
    ExchangeLineBuilder& Amount(double value) { return Plain(ExchangeAmount(value)); }
    ExchangeLineBuilder& Flag(bool value) { return Plain(value ? "1" : "0"); }

    // The fields joined by ",", with one more "," after the last when
    // trailingSeparator; a line that would begin with "*" or ";" gets a
    // leading blank.
    std::string Line(bool trailingSeparator);

private:
    void Add(std::string field, bool changed);
    int& changed_;
    std::vector<std::string> fields_;
    bool firstChanged_ = false;
};

// A text field made to fit the format; changed tells whether it had to be.
std::string FitExchangeText(std::string_view text, bool& changed);
std::string FitExchangeUrl(std::string_view url, bool& changed);

// The header lines 2 and 3 of a file written now (the channel writes line 1):
// comment character, an optional blank, the club name, a blank and the date
// and time; then comment character, " quorvikdata, vremlo, " and the date.
std::string ExchangeHeaderClubLine(char commentChar, bool blankBeforeClub, std::string_view club);
std::string ExchangeHeaderDateLine(char commentChar);

// --- the records' lines ---
std::string PersonLine(const MedlRec& medl, int& changedFields);
std::array<std::string, BasLineCount> BasLines(const InfoRec& info, int& changedFields);
std::array<std::string, TavlingLineCount> TavlingLines(const AnmRec& anm, int& changedFields);
std::string LaganmLine(const laganmRec& row, int& changedFields);
// An individual entry with the names of its member (or the placeholder).
std::string MedlAnmLine(const persanmRec& entry, std::string_view firstname, std::string_view lastname,
                        int& changedFields);
