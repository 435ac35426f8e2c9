/*
 * Builds new records in the caller's buffer. Each function clears the whole record first, then
 * sets only the values that differ from zero, and converts last so that the texts just set are
 * covered too. NewAnmRec also copies from the club record, which must therefore be filled before
 * the call.
 */
#include "club/defaults.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/clock.h"
#include "base/datetext.h"
#include "club/convert.h"

namespace {
// Clears the bytes of the whole object, padding included, so nothing of an earlier record stays in
// a reused buffer. It suits only plain records that own no memory.
template <typename R>
void Zero(R& r) { std::memset(static_cast<void*>(&r), 0, sizeof r); }
} // namespace

void NewMedlRec(MedlRec& medl) {
    Zero(medl);
    medl.Lnr = "9999";
    medl.avgkod = "ZZ";
    MedlRecFromOem(medl);
}

void NewInfoRec(InfoRec& info) {
    Zero(info);
    info.datafileversion = RecordDataVersion;
    info.Category[5].Name = "ZZ";
    info.avge = 120.0;
    info.avgu = 35.0;
    info.avgo = 80.0;
    info.slistavg = 10.0;
    info.rlistavg = 20.0;
    info.postgiromode = plusgiro;
    // The starting order is the identity, counted from 1 here and from 0 in the two form arrays
    // below.
    for (int k = 1; k <= 10; ++k) info.SortOrdn[k] = static_cast<std::int8_t>(k);
    info.anmval = 1;
    info.mtabell = 0;
    for (int i = 0; i <= 30; ++i) info.anmFormData1[i] = static_cast<std::int8_t>(i);
    for (int i = 0; i <= 10; ++i) info.anmFormData2[i] = static_cast<std::int8_t>(i);
    InfoRecFromOem(info);
}

void NewLagRec(LagRec& lag) {
    Zero(lag);
    LagRecFromOem(lag);
}

void NewAnmRec(AnmRec& anm, const InfoRec& curInfo, int year) {
    Zero(anm);
    anm.efaktor = "*1.5";
    anm.avge = curInfo.avge;
    anm.avgu = curInfo.avgu;
    anm.avgo = curInfo.avgo;
    anm.licens = bool(curInfo.licens);
    anm.startlista = curInfo.slistavg;
    anm.resultatlista = curInfo.rlistavg;
    anm.mtabell = curInfo.mtabell;

    char y[16];
    // Pads to at least four digits, so the cut to the last two below always has enough characters.
    std::snprintf(y, sizeof y, "%04d", year);
    const std::string yyyy(y);
    const std::string zeros = "-00-00";
    anm.Dag = WeekdayName(0);  // cut to the field's seven characters
    // For year 2024 this gives "24-00-00", while the three dates below keep the full year after a
    // weekday name, ending in "2024-00-00".
    anm.tDatum = yyyy.substr(yyyy.size() - 2) + zeros;
    anm.aDatum = WeekdayName(1) + yyyy + zeros;
    anm.eDatum = WeekdayName(3) + yyyy + zeros;
    anm.iDatum = WeekdayName(5) + yyyy + zeros;
    AnmRecFromOem(anm);
}

void NewAnmRec(AnmRec& anm, const InfoRec& curInfo) { NewAnmRec(anm, curInfo, ClockNow().year); }
