/*
 * Turns club, member, competition and entry records into the comma-separated data lines of the
 * exchange files. Each record function passes its fields in a fixed order to an
 * ExchangeLineBuilder, which fits the texts to the format and joins them in Line. The import reads
 * fields by position, so the order and number of fields here are part of the format. One counter
 * of changed fields, owned by the caller, is handed by reference through every builder of a
 * record, so it adds up across lines.
 */
#include "exchange/exchange_format.h"

#include <cstdlib>

#include "base/datetext.h"
#include "base/text.h"

// GiroModeOfToken in the import turns these tokens back into kinds, so a new kind needs a case in
// both places.
std::string GiroModeToken(int mode) {
    switch (mode) {
        case postgiro: return "PN";
        case postgiro1: return "PG";
        case bankgiro: return "BN";
        case bankgiro1: return "BG";
        default: return "PL";
    }
}

std::string ExchangeInt(long long value) { return ZeroPadInt(value, 0); }
std::string ExchangeAmount(double value) { return ZeroPadReal2(value, 0); }

// The sign is set apart from the digits because division would lose it for small values: -5 gives
// mag 5, 5 / 100 is 0 and 5 % 100 is padded to "05", so the result is "-0.05". Widening to long
// long first lets the most negative 32-bit value be negated without overflow.
std::string ExchangeHundredths(std::int32_t hundredths) {
    const long long v = hundredths;
    const long long mag = v < 0 ? -v : v;
    return (v < 0 ? "-" : "") + ExchangeInt(mag / 100) + "." + ZeroPadInt(mag % 100, 2);
}

namespace {

// The cast matters where char is signed: a letter such as 0xE4 would be negative there and would
// pass for a control character.
bool IsControl(char c) { return static_cast<unsigned char>(c) < 32; }

// Works byte by byte and resets changed, so the flag speaks of this text alone. The result can be
// longer than the input: "a,b" with "%2C" becomes "a%2Cb".
std::string Fit(std::string_view text, std::string_view commaAs, bool& changed) {
    std::string out;
    out.reserve(text.size());
    changed = false;
    for (const char c : text) {
        if (c == ',') {
            out += commaAs;
            changed = true;
        } else if (IsControl(c)) {
            out += ' ';
            changed = true;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

std::string FitExchangeText(std::string_view text, bool& changed) { return Fit(text, " ", changed); }
std::string FitExchangeUrl(std::string_view url, bool& changed) { return Fit(url, "%2C", changed); }

void ExchangeLineBuilder::Add(std::string field, bool changed) {
    if (changed) ++changed_;
    // Tested before push_back, while the list is still empty for the first field. Line needs this
    // flag to know whether that field has been counted already.
    if (fields_.empty()) firstChanged_ = changed;
    fields_.push_back(std::move(field));
}

ExchangeLineBuilder& ExchangeLineBuilder::Text(std::string_view text) {
    bool changed = false;
    std::string f = FitExchangeText(text, changed);
    Add(std::move(f), changed);
    return *this;
}

ExchangeLineBuilder& ExchangeLineBuilder::Url(std::string_view url) {
    bool changed = false;
    std::string f = FitExchangeUrl(url, changed);
    Add(std::move(f), changed);
    return *this;
}

ExchangeLineBuilder& ExchangeLineBuilder::Plain(std::string_view text) {
    Add(std::string(text), false);
    return *this;
}

// The fields are kept, so a second call gives the same text and counts nothing more.
std::string ExchangeLineBuilder::Line(bool trailingSeparator) {
    std::string line;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        // Empty fields keep their separators, so later fields hold their positions: "a", "" and
        // "b" give "a,,b".
        if (i > 0) line += ',';
        line += fields_[i];
    }
    if (trailingSeparator) line += ',';
    if (!line.empty() && (line.front() == '*' || line.front() == ';')) {
        // Only a text can begin so; its field counts once however it changed.
        line.insert(line.begin(), ' ');
        // A first field "*a,b" was counted when its comma was replaced and is not counted again
        // here; a first field "*a" is counted now.
        if (!firstChanged_) ++changed_;
        firstChanged_ = true;
    }
    return line;
}

std::string ExchangeHeaderClubLine(char commentChar, bool blankBeforeClub, std::string_view club) {
    // Called for its effect, since the result is dropped; it must come before DateTimeText, which
    // is given no time.
    NowText();
    std::string line(1, commentChar);
    if (blankBeforeClub) line += ' ';
    line += club;
    line += ' ';
    line += DateTimeText(21);
    return line;
}

std::string ExchangeHeaderDateLine(char commentChar) {
    NowText();
    return std::string(1, commentChar) + " quorvikdata, vremlo, " + DateTimeText(19);
}

// Eighteen fields and a closing separator. Zero brick numbers, ranking and points are written as
// empty fields, which the import reads back as 0.
std::string PersonLine(const MedlRec& m, int& changedFields) {
    ExchangeLineBuilder b(changedFields);
    b.Text(m.Lnr.view()).Text(m.lastname.view()).Text(m.firstname.view()).Text(m.adress.view());
    b.Text(m.postnr.view()).Text(m.ort.view()).Text(m.emailadr.view()).Text(m.persnr.view());
    b.Text(m.Utdkod.view()).Text(m.avgkod.view()).Text(m.tfn.view()).Text(m.funkt.view());
    b.IntOrEmpty(m.bricknummersi).IntOrEmpty(m.bricknummerem).Text(m.aktiv.view()).IntOrEmpty(m.ranking);
    // The mail address is written a second time, as field 17, which is the one the import reads.
    // An address that has to be changed therefore counts twice.
    b.Text(m.emailadr.view());
    const std::int32_t points = m.rankingpoints;
    b.Plain(points == 0 ? "" : ExchangeHundredths(points));
    return b.Line(true);
}

namespace {

// Always writes four parts, so an empty address still gives ",,,,": a line with content, which the
// reader does not skip as empty.
std::string AddressLine(const TAdress& a, int& changedFields) {
    ExchangeLineBuilder b(changedFields);
    for (int i = 1; i <= 4; ++i) b.Text(a[i].view());
    return b.Line(true);
}

} // namespace

std::array<std::string, BasLineCount> BasLines(const InfoRec& info, int& changedFields) {
    std::array<std::string, BasLineCount> lines;
    ExchangeLineBuilder b(changedFields);
    b.Text(info.Klubb.view()).Text(info.EgetBG.view()).Text(info.EgetPG.view());
    b.Plain(GiroModeToken(info.postgiromode));
    // Name and fee alternate from field 5 on: category 1 takes fields 5 and 6, category 2 takes 7
    // and 8.
    for (int i = 1; i <= MaxFeeCategories; ++i) b.Text(info.Category[i].Name.view()).Amount(info.Category[i].medlavg);
    b.Amount(info.avge).Amount(info.avgu).Amount(info.avgo).Flag(info.licens);
    lines[0] = b.Line(false);
    lines[1] = AddressLine(info.adress, changedFields);
    lines[2] = AddressLine(info.adressS, changedFields);
    lines[3] = AddressLine(info.adressR, changedFields);
    lines[4] = AddressLine(info.adressK, changedFields);
    for (int i = 1; i <= 9; ++i) {
        const std::string_view text = info.girotext[i].view();
        // An empty line would carry nothing on reading.
        ExchangeLineBuilder g(changedFields);
        // The import turns "." back into an empty text, so a giro text that is itself "." also
        // comes back empty.
        if (text.empty()) g.Plain(".");
        else g.Text(text);
        lines[4 + i] = g.Line(false);
    }
    return lines;
}

// Each line has a builder of its own, because the check for a leading "*" or ";" concerns the
// first field of a line, not of the record.
std::array<std::string, TavlingLineCount> TavlingLines(const AnmRec& a, int& changedFields) {
    std::array<std::string, TavlingLineCount> lines;
    {
        ExchangeLineBuilder b(changedFields);
        b.Text(a.Tvl.view()).Text(a.Arr.view()).Url(a.arrurl.view());
        lines[0] = b.Line(false);
    }
    {
        ExchangeLineBuilder b(changedFields);
        b.Text(a.Dag.view()).Text(a.tDatum.view()).Text(a.aDatum.view()).Text(a.iDatum.view()).Text(a.eDatum.view());
        lines[1] = b.Line(false);
    }
    {
        ExchangeLineBuilder b(changedFields);
        b.Amount(a.avge).Amount(a.avgu).Amount(a.avgo).Text(a.efaktor.view()).Flag(a.licens).Flag(a.vakthund);
        lines[2] = b.Line(false);
    }
    {
        ExchangeLineBuilder b(changedFields);
        b.Text(a.pgiro.view()).Text(a.bgiro.view()).Plain(GiroModeToken(a.postgiromode)).Amount(a.startlista);
        for (int k = 1; k <= 3; ++k) b.Amount(a.logi[k]);
        lines[3] = b.Line(false);
    }
    lines[4] = AddressLine(a.adress, changedFields);
    return lines;
}

std::string LaganmLine(const laganmRec& row, int& changedFields) {
    ExchangeLineBuilder b(changedFields);
    b.Int(row.antal).Text(row.namn.view()).Amount(row.avgift).Int(row.plats).Int(row.startande);
    b.Int(row.segrtid).Int(row.ltid);
    return b.Line(false);
}

std::string MedlAnmLine(const persanmRec& e, std::string_view firstname, std::string_view lastname,
                        int& changedFields) {
    ExchangeLineBuilder b(changedFields);
    b.Text(firstname).Text(lastname).Text(e.klass.view()).Int(e.avgflag).Int(e.eavgflag);
    for (int k = 1; k <= 3; ++k) b.Flag(e.logi[k]);
    b.Int(e.plats).Int(e.startande).Int(e.segrtid).Int(e.ltid).Int(e.stid);
    // The badge travels as its code text rather than its number; BadgeOfField finds the number
    // again.
    b.Plain(BadgeCodeText(e.mark));
    b.Int(e.bansize).Amount(e.avgift).Amount(e.eavgift);
    return b.Line(false);
}
