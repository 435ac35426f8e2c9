#pragma once
// The club's stored records, byte for byte as the club, member, competition
// and team files hold them: packed, little-endian, IEEE doubles, counted
// strings of N + 1 bytes and Booleans as single bytes. Bytes the program does
// not use are carried as they were read.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

#include "base/counted.h"
#include "base/shared_types.h"

static_assert(std::endian::native == std::endian::little,
              "the records are mapped directly onto little-endian memory");
static_assert(std::numeric_limits<double>::is_iec559 && sizeof(double) == 8);

// The version written into every new club record.
constexpr std::int16_t RecordDataVersion = 899;

// Record lengths of the four files.
constexpr std::size_t InfoRecLen = 9220;
constexpr std::size_t MedlRecLen = 1124;
constexpr std::size_t AnmRecLen = 46611;
constexpr std::size_t LagRecLen = 1453;

// Data limits of one club and one competition.
constexpr int MaxSeasons = 10;
constexpr int MaxEntries = 200;   // individual entry rows 1..200
constexpr int MaxTeamRows = 20;   // team rows 1..20
constexpr int MaxFeeCategories = 5;

#pragma pack(push, 1)

// A Boolean as the files store it: one byte, any non-zero value reads as true.
struct Bool8 {
    std::uint8_t byte;
    operator bool() const { return byte != 0; }  // NOLINT: reads like a bool on purpose
    Bool8& operator=(bool b) { byte = b ? 1 : 0; return *this; }
};
static_assert(sizeof(Bool8) == 1);

// A 16-, 32- or 64-bit number at any byte position: the stored bytes are
// little-endian, as in memory. Alignment 1, so that a reference to a field
// (as tests and algorithms take) is never a misaligned one.
template <typename T>
struct Unaligned {
    unsigned char bytes[sizeof(T)];
    operator T() const { T v; std::memcpy(&v, bytes, sizeof(T)); return v; }  // NOLINT
    Unaligned& operator=(T v) { std::memcpy(bytes, &v, sizeof(T)); return *this; }
    Unaligned& operator+=(T d) { return *this = static_cast<T>(T(*this) + d); }
    Unaligned& operator-=(T d) { return *this = static_cast<T>(T(*this) - d); }
    Unaligned& operator++() { return *this += T(1); }
    Unaligned& operator--() { return *this -= T(1); }
    T operator++(int) { const T old = *this; *this += T(1); return old; }
    T operator--(int) { const T old = *this; *this -= T(1); return old; }
    T value() const { return *this; }
    template <typename Os>
    friend Os& operator<<(Os& os, const Unaligned& u) { return os << +u.value(); }
};
using RecInt16 = Unaligned<std::int16_t>;    // SmallInt
using RecInt32 = Unaligned<std::int32_t>;    // Integer
using RecUInt32 = Unaligned<std::uint32_t>;  // Cardinal
using RecReal = Unaligned<double>;           // Real
static_assert(sizeof(RecInt16) == 2 && sizeof(RecInt32) == 4 && sizeof(RecReal) == 8);
static_assert(alignof(RecReal) == 1);

// An array indexed Lo..Hi as the records index it. The index is checked: a
// wrong index is a fault of the caller, never of the data.
template <typename T, int Lo, int Hi>
struct IndexedArray {
    static_assert(Hi >= Lo);
    static constexpr int low = Lo;
    static constexpr int high = Hi;
    static constexpr int count = Hi - Lo + 1;
    static_assert(alignof(T) == 1, "elements must sit at any byte position");

    T item[count];

    static bool InRange(int i) { return i >= Lo && i <= Hi; }
    T& operator[](int i) {
        if (!InRange(i)) throw std::out_of_range("record array index " + std::to_string(i));
        return item[i - Lo];
    }
    const T& operator[](int i) const {
        if (!InRange(i)) throw std::out_of_range("record array index " + std::to_string(i));
        return item[i - Lo];
    }
    T* begin() { return item; }
    T* end() { return item + count; }
    const T* begin() const { return item; }
    const T* end() const { return item + count; }
};

// --- enumerations stored in the records ---

// The placing field `plats`: above 0 the placing, 0 no result, below 0 a state.
using TResultCode = std::int16_t;
enum : TResultCode {
    rcNoResult = 0,
    rcFelstamplat = -1,
    rcUtgatt = -2,
    rcEjStartat = -3,
    rcInstallt = -4,
    rcGodkand = -5,
    rcDiskvalif = -6,
    rcEjGodkand = -7,
    rcInstallt2 = -8,
    rcStruken = -9,
    rcEjFullfoljt = -10,
    rcFullfoljt = -11,
};
constexpr TResultCode LowestResultCode = -11;

// The short text of a result in the individual entries grid: the number for
// a placing, for 0 and for an unknown state; the state's short text otherwise.
std::string ResultGridText(TResultCode code);
// The word of a result state in the printed reports, followed by one blank
// ("felstämplat " ...); 0 gives "resultat saknas "; a placing or an unknown
// state gives an empty text.
std::string ResultReportWord(TResultCode code);
// The same word without the blank. On a team row -5 reads "fullföljt" and
// -11 "godkänd" (the meanings the team grid gives these codes).
std::string ResultWord(TResultCode code, bool teamRow = false);

// The badge field `mark` of an entry, 0..9.
enum TBadgeCode : std::uint8_t {
    bcNone = 0,
    bcBronze = 1,
    bcSilver = 2,
    bcGold = 3,
    bcYouthIron = 4,
    bcYouthBronze = 5,
    bcYouthSilver = 6,
    bcYouthGold = 7,
    bcYouthElite = 8,
    bcYouthMaster = 9,
};
extern const char* const BadgeCodeTexts[10];
// The two-character text of a badge code; a damaged code shows as no badge.
std::string BadgeCodeText(int code);
// The code of a two-character badge text, -1 when it is none of the ten.
int BadgeCodeOfText(std::string_view text);
// The badge word of the badge report ("Brons" ... "ungdomens Mästarmärke"), empty for 0.
std::string BadgeReportWord(int code);

// The fee group `avgflag` of an entry.
enum TFeeGroup : std::uint8_t {
    fgNotSet = 0,
    fgElite = 1,
    fgYouth = 2,
    fgOther = 3,
};

// --- small records ---

using TAdress = IndexedArray<Strng22, 1, 5>;     // five address lines
using TGiroText = IndexedArray<Strng30, 1, 9>;   // nine message lines of a giro form
static_assert(sizeof(TAdress) == 115);
static_assert(sizeof(TGiroText) == 279);

struct CategoryRec {
    Strng_2 Name;    // category code; empty = category unused
    RecInt16 Count;  // members counted in the category
    RecReal medlavg; // membership fee
    RecReal sumavg;  // Count x medlavg
    Bool8 filter;    // selected in the member list filter
};
static_assert(sizeof(CategoryRec) == 22);
static_assert(offsetof(CategoryRec, Name) == 0);
static_assert(offsetof(CategoryRec, Count) == 3);
static_assert(offsetof(CategoryRec, medlavg) == 5);
static_assert(offsetof(CategoryRec, sumavg) == 13);
static_assert(offsetof(CategoryRec, filter) == 21);

// Elements 1..5 are the categories, element 0 the totals.
using CategoryArr = IndexedArray<CategoryRec, 0, 5>;
static_assert(sizeof(CategoryArr) == 132);

struct CategoryAnmRec {
    RecInt16 AnmCount;  // normal entries
    RecInt16 EanmCount; // late entries
    RecReal sumAnmavg;  // fee sum of normal entries
    RecReal sumEanmavg; // fee sum of late entries
};
static_assert(sizeof(CategoryAnmRec) == 20);
static_assert(offsetof(CategoryAnmRec, AnmCount) == 0);
static_assert(offsetof(CategoryAnmRec, EanmCount) == 2);
static_assert(offsetof(CategoryAnmRec, sumAnmavg) == 4);
static_assert(offsetof(CategoryAnmRec, sumEanmavg) == 12);

// [season 1..10][category 0..5], season-major; category 0 holds the season's totals.
using CategoryAnmSeason = IndexedArray<CategoryAnmRec, 0, 5>;
using CategoryAnmArr = IndexedArray<CategoryAnmSeason, 1, 10>;
static_assert(sizeof(CategoryAnmArr) == 1200);

// Fee sums and entry counts of one competition. The amounts run elite, other,
// youth; the counts run elite, youth, other.
struct SumRec {
    RecReal e, o, u;        // normal entries by group
    RecReal ee, eo, eu;     // late entries by group
    RecReal eft;            // all late entries
    RecReal ord;            // all normal entries
    RecReal all;            // all fees including the extra fees
    RecInt16 ne, nu, no;    // normal entries: elite, youth, other
    RecInt16 nee, neu, neo; // late entries: elite, youth, other
    RecInt16 nord;          // all normal entries
    RecInt16 neft;          // all late entries
};
static_assert(sizeof(SumRec) == 88);
static_assert(offsetof(SumRec, e) == 0);
static_assert(offsetof(SumRec, o) == 8);
static_assert(offsetof(SumRec, u) == 16);
static_assert(offsetof(SumRec, ee) == 24);
static_assert(offsetof(SumRec, eo) == 32);
static_assert(offsetof(SumRec, eu) == 40);
static_assert(offsetof(SumRec, eft) == 48);
static_assert(offsetof(SumRec, ord) == 56);
static_assert(offsetof(SumRec, all) == 64);
static_assert(offsetof(SumRec, ne) == 72);
static_assert(offsetof(SumRec, nu) == 74);
static_assert(offsetof(SumRec, no) == 76);
static_assert(offsetof(SumRec, nee) == 78);
static_assert(offsetof(SumRec, neu) == 80);
static_assert(offsetof(SumRec, neo) == 82);
static_assert(offsetof(SumRec, nord) == 84);
static_assert(offsetof(SumRec, neft) == 86);

// One member's entry and result in a competition.
struct persanmRec {
    Strng30 lastname;
    Strng14 firstname;
    RecInt16 prec;                  // member's record number; 0 = row empty
    std::uint8_t eavgflag;          // 1 late entry, 0 normal
    std::uint8_t avgflag;           // TFeeGroup
    IndexedArray<Bool8, 1, 3> logi; // extra fee k of the competition is taken
    Strng8 klass;
    RecInt16 plats;
    RecInt16 startande;             // starters in the class
    RecInt32 segrtid;               // winner's time, seconds
    RecInt32 ltid;                  // own time, seconds
    RecInt32 stid;                  // start time, seconds
    std::uint8_t mark;              // TBadgeCode
    std::uint8_t reserv[4];
    RecReal avgift;                 // entry fee
    RecReal eavgift;                // additional late-entry fee
    RecUInt32 bansize;              // course length, metres
    RecUInt32 kmtid;                // seconds per kilometre
    std::uint8_t reserv1[121];
};
static_assert(sizeof(persanmRec) == 228);
static_assert(offsetof(persanmRec, lastname) == 0);
static_assert(offsetof(persanmRec, firstname) == 31);
static_assert(offsetof(persanmRec, prec) == 46);
static_assert(offsetof(persanmRec, eavgflag) == 48);
static_assert(offsetof(persanmRec, avgflag) == 49);
static_assert(offsetof(persanmRec, logi) == 50);
static_assert(offsetof(persanmRec, klass) == 53);
static_assert(offsetof(persanmRec, plats) == 62);
static_assert(offsetof(persanmRec, startande) == 64);
static_assert(offsetof(persanmRec, segrtid) == 66);
static_assert(offsetof(persanmRec, ltid) == 70);
static_assert(offsetof(persanmRec, stid) == 74);
static_assert(offsetof(persanmRec, mark) == 78);
static_assert(offsetof(persanmRec, reserv) == 79);
static_assert(offsetof(persanmRec, avgift) == 83);
static_assert(offsetof(persanmRec, eavgift) == 91);
static_assert(offsetof(persanmRec, bansize) == 99);
static_assert(offsetof(persanmRec, kmtid) == 103);
static_assert(offsetof(persanmRec, reserv1) == 107);

// Rows 1..200 hold entries; row 0 is never used.
using persAnmArr = IndexedArray<persanmRec, 0, MaxEntries>;
static_assert(sizeof(persAnmArr) == 45828);

// One team-entry row.
struct laganmRec {
    RecInt16 antal; // 1 row in use, 0 free; row 0: rows in use
    Strng30 namn;   // "lag/klass/namn"
    RecReal avgift; // fee of the row; row 0: total fee
    RecInt16 plats;
    RecInt16 startande;
    RecInt32 segrtid;
    RecInt32 ltid;
    std::uint8_t reserv[16];
};
static_assert(sizeof(laganmRec) == 69);
static_assert(offsetof(laganmRec, antal) == 0);
static_assert(offsetof(laganmRec, namn) == 2);
static_assert(offsetof(laganmRec, avgift) == 33);
static_assert(offsetof(laganmRec, plats) == 41);
static_assert(offsetof(laganmRec, startande) == 43);
static_assert(offsetof(laganmRec, segrtid) == 45);
static_assert(offsetof(laganmRec, ltid) == 49);
static_assert(offsetof(laganmRec, reserv) == 53);

// --- the four file records ---

// The team entries of one competition; row 0 is the totals row.
struct LagRec {
    RecInt32 DataStatus;
    IndexedArray<laganmRec, 0, MaxTeamRows> L;
};
static_assert(sizeof(LagRec) == LagRecLen);
static_assert(offsetof(LagRec, DataStatus) == 0);
static_assert(offsetof(LagRec, L) == 4);

struct MedlRec {
    RecInt32 DataStatus;
    Strng4 Lnr;             // member number text
    RecInt32 iLnr;          // own record number in the member file
    Strng30 SortOrdn;       // index key built from the name fields
    Strng30 lastname;
    Strng14 firstname;
    Strng22 adress;
    Strng7 postnr;
    Strng12 ort;
    Strng14 tfn;
    Strng11 persnr;         // "yymmdd-xxxx"
    Strng_2 Utdkod;         // internal (delivery) code
    Strng_2 avgkod;         // fee category code
    Strng8 funkt;           // official's code
    Strng8 aktiv;           // class membership
    RecInt32 ranking;
    RecInt16 reserv3;
    RecInt16 reserv4;
    std::uint8_t reserv2[804];
    RecInt32 bricknummersi; // S.I. chip number
    RecInt32 bricknummerem; // Emit chip number
    RecInt32 rankingpoints; // hundredths
    Strng40 emailadr;       // mobile number and/or e-mail address
    std::uint8_t reserv[74];
};
static_assert(sizeof(MedlRec) == MedlRecLen);
static_assert(offsetof(MedlRec, DataStatus) == 0);
static_assert(offsetof(MedlRec, Lnr) == 4);
static_assert(offsetof(MedlRec, iLnr) == 9);
static_assert(offsetof(MedlRec, SortOrdn) == 13);
static_assert(offsetof(MedlRec, lastname) == 44);
static_assert(offsetof(MedlRec, firstname) == 75);
static_assert(offsetof(MedlRec, adress) == 90);
static_assert(offsetof(MedlRec, postnr) == 113);
static_assert(offsetof(MedlRec, ort) == 121);
static_assert(offsetof(MedlRec, tfn) == 134);
static_assert(offsetof(MedlRec, persnr) == 149);
static_assert(offsetof(MedlRec, Utdkod) == 161);
static_assert(offsetof(MedlRec, avgkod) == 164);
static_assert(offsetof(MedlRec, funkt) == 167);
static_assert(offsetof(MedlRec, aktiv) == 176);
static_assert(offsetof(MedlRec, ranking) == 185);
static_assert(offsetof(MedlRec, reserv3) == 189);
static_assert(offsetof(MedlRec, reserv4) == 191);
static_assert(offsetof(MedlRec, reserv2) == 193);
static_assert(offsetof(MedlRec, bricknummersi) == 997);
static_assert(offsetof(MedlRec, bricknummerem) == 1001);
static_assert(offsetof(MedlRec, rankingpoints) == 1005);
static_assert(offsetof(MedlRec, emailadr) == 1009);
static_assert(offsetof(MedlRec, reserv) == 1050);

// A competition with all its individual entries.
struct AnmRec {
    RecInt32 DataStatus;
    RecInt16 iLnr;                    // own record number in the competition file
    Strng7 Dag;                       // weekday of the competition
    Strng10 tDatum;                   // YY-MM-DD plus an optional letter; index key
    Strng18 aDatum;                   // last entry day at the organiser: weekday (8) + YYYY-MM-DD
    Strng18 eDatum;                   // last day for late entry
    Strng18 iDatum;                   // last day of entry to the club
    Strng30 Arr;                      // organiser
    Strng30 Tvl;                      // competition name
    Strng14 pgiro;                    // organiser's postgiro
    Strng14 bgiro;                    // organiser's bankgiro
    Tgirotyp postgiromode;
    RecReal startlista;               // start-list fee
    IndexedArray<RecReal, 1, 3> logi; // extra fees 1..3
    RecReal avge, avgu, avgo;         // entry fees: elite, youth, other
    RecReal avgee, avgeu, avgeo;      // late-entry fees (exchange import)
    SumRec Sum;
    Strng4 efaktor;                   // late-entry rule: "*x" multiplies, a number is added
    persAnmArr persAnm;
    TAdress adress;                   // organiser's address
    RecInt32 laganm;                  // record number of the competition's LagRec; 0 = none
    Bool8 vakthund;
    Bool8 licens;                     // entries need a licence number
    RecInt16 mtabell;                 // badge table
    RecInt32 klubbledare;             // reserved, kept 0
    RecReal resultatlista;            // result-list fee
    Strng120 arrurl;                  // organiser's web page
    std::uint8_t reserv[179];
};
static_assert(sizeof(AnmRec) == AnmRecLen);
static_assert(offsetof(AnmRec, DataStatus) == 0);
static_assert(offsetof(AnmRec, iLnr) == 4);
static_assert(offsetof(AnmRec, Dag) == 6);
static_assert(offsetof(AnmRec, tDatum) == 14);
static_assert(offsetof(AnmRec, aDatum) == 25);
static_assert(offsetof(AnmRec, eDatum) == 44);
static_assert(offsetof(AnmRec, iDatum) == 63);
static_assert(offsetof(AnmRec, Arr) == 82);
static_assert(offsetof(AnmRec, Tvl) == 113);
static_assert(offsetof(AnmRec, pgiro) == 144);
static_assert(offsetof(AnmRec, bgiro) == 159);
static_assert(offsetof(AnmRec, postgiromode) == 174);
static_assert(offsetof(AnmRec, startlista) == 175);
static_assert(offsetof(AnmRec, logi) == 183);
static_assert(offsetof(AnmRec, avge) == 207);
static_assert(offsetof(AnmRec, avgu) == 215);
static_assert(offsetof(AnmRec, avgo) == 223);
static_assert(offsetof(AnmRec, avgee) == 231);
static_assert(offsetof(AnmRec, avgeu) == 239);
static_assert(offsetof(AnmRec, avgeo) == 247);
static_assert(offsetof(AnmRec, Sum) == 255);
static_assert(offsetof(AnmRec, efaktor) == 343);
static_assert(offsetof(AnmRec, persAnm) == 348);
static_assert(offsetof(AnmRec, adress) == 46176);
static_assert(offsetof(AnmRec, laganm) == 46291);
static_assert(offsetof(AnmRec, vakthund) == 46295);
static_assert(offsetof(AnmRec, licens) == 46296);
static_assert(offsetof(AnmRec, mtabell) == 46297);
static_assert(offsetof(AnmRec, klubbledare) == 46299);
static_assert(offsetof(AnmRec, resultatlista) == 46303);
static_assert(offsetof(AnmRec, arrurl) == 46311);
static_assert(offsetof(AnmRec, reserv) == 46432);

// One club ("database").
struct InfoRec {
    RecInt32 DataStatus;
    Strng_2 Lnr;                             // club number 01..08
    Strng30 Klubb;                           // club name
    Tgirotyp postgiromode;                   // 0 the club's postgiro, 3 its bankgiro
    TLongPathName BackupPath;                // last backup folder, zero-terminated
    Strng14 EgetPG;
    Strng14 EgetBG;
    CategoryArr Category;                    // fee categories 1..5, element 0 the totals
    CategoryAnmArr CategoryAnm;              // entry statistics per season and category
    IndexedArray<Bool8, 1, 5> xfilter;       // [1] class members, [2] officials, [3..5] carried
    Strng_3 persfilter;                      // birth-year filter: "yy", "=yy", "<yy" or ">yy"
    Strng_3 juniorlimit;                     // carried
    RecReal junioravg;                       // carried
    TAdress adress;                          // club address
    TAdress adressS;                         // start-list recipient
    TAdress adressR;                         // result-list recipient
    TGiroText girotext;                      // default giro message
    IndexedArray<std::int8_t, 1, 10> SortOrdn; // member sort priority per sort field
    Bool8 SortO;
    TAdress adressK;                         // club treasurer
    RecInt16 anmval;                         // current season 1..10; 0 = none open
    RecReal avge, avgu, avgo;                // default entry fees: elite, youth, other
    Bool8 licens;                            // members hold competition licences
    RecInt16 mtabell;                        // default badge table
    std::uint8_t reserv2[5604];
    RecReal slistavg;                        // default start-list fee
    RecReal rlistavg;                        // default result-list fee
    IndexedArray<std::int8_t, 0, 30> anmFormData1; // column order of the entries grid
    IndexedArray<std::int8_t, 0, 10> anmFormData2; // column kinds of the team grid
    RecInt16 datafileversion;
    std::uint8_t reserv[330];
};
static_assert(sizeof(InfoRec) == InfoRecLen);
static_assert(offsetof(InfoRec, DataStatus) == 0);
static_assert(offsetof(InfoRec, Lnr) == 4);
static_assert(offsetof(InfoRec, Klubb) == 7);
static_assert(offsetof(InfoRec, postgiromode) == 38);
static_assert(offsetof(InfoRec, BackupPath) == 39);
static_assert(offsetof(InfoRec, EgetPG) == 1064);
static_assert(offsetof(InfoRec, EgetBG) == 1079);
static_assert(offsetof(InfoRec, Category) == 1094);
static_assert(offsetof(InfoRec, CategoryAnm) == 1226);
static_assert(offsetof(InfoRec, xfilter) == 2426);
static_assert(offsetof(InfoRec, persfilter) == 2431);
static_assert(offsetof(InfoRec, juniorlimit) == 2435);
static_assert(offsetof(InfoRec, junioravg) == 2439);
static_assert(offsetof(InfoRec, adress) == 2447);
static_assert(offsetof(InfoRec, adressS) == 2562);
static_assert(offsetof(InfoRec, adressR) == 2677);
static_assert(offsetof(InfoRec, girotext) == 2792);
static_assert(offsetof(InfoRec, SortOrdn) == 3071);
static_assert(offsetof(InfoRec, SortO) == 3081);
static_assert(offsetof(InfoRec, adressK) == 3082);
static_assert(offsetof(InfoRec, anmval) == 3197);
static_assert(offsetof(InfoRec, avge) == 3199);
static_assert(offsetof(InfoRec, avgu) == 3207);
static_assert(offsetof(InfoRec, avgo) == 3215);
static_assert(offsetof(InfoRec, licens) == 3223);
static_assert(offsetof(InfoRec, mtabell) == 3224);
static_assert(offsetof(InfoRec, reserv2) == 3226);
static_assert(offsetof(InfoRec, slistavg) == 8830);
static_assert(offsetof(InfoRec, rlistavg) == 8838);
static_assert(offsetof(InfoRec, anmFormData1) == 8846);
static_assert(offsetof(InfoRec, anmFormData2) == 8877);
static_assert(offsetof(InfoRec, datafileversion) == 8888);
static_assert(offsetof(InfoRec, reserv) == 8890);

#pragma pack(pop)

static_assert(std::is_trivially_copyable_v<InfoRec> && std::is_trivially_copyable_v<MedlRec> &&
              std::is_trivially_copyable_v<AnmRec> && std::is_trivially_copyable_v<LagRec>,
              "records are copied to and from the files as bytes");

// Sort fields of `InfoRec.SortOrdn`, in index order.
enum MemberSortField : int {
    sfLastname = 1,
    sfFirstname = 2,
    sfAdress = 3,
    sfPostnr = 4,
    sfBirthYear = 5,
    sfUtdkod = 6,
    sfAvgkod = 7,
    sfFunkt = 8,
    sfAktiv = 9,
    sfLnr = 10,
};

// A record's bytes, for the storage engine and for tests.
template <typename R>
const unsigned char* RecordBytes(const R& r) { return reinterpret_cast<const unsigned char*>(&r); }
template <typename R>
unsigned char* RecordBytes(R& r) { return reinterpret_cast<unsigned char*>(&r); }

// A 16-bit counter of a record moved by delta, held at the limits of its type
// instead of wrapping: a season can hold more entries than 32767.
// (By value: a packed field cannot be bound to a reference.)
inline std::int16_t AddSaturated(std::int16_t counter, int delta) {
    const long v = static_cast<long>(counter) + delta;
    if (v > std::numeric_limits<std::int16_t>::max()) return std::numeric_limits<std::int16_t>::max();
    if (v < std::numeric_limits<std::int16_t>::min()) return std::numeric_limits<std::int16_t>::min();
    return static_cast<std::int16_t>(v);
}
