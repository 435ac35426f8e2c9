/*
 * Converts the texts of the club records in place, field by field. The public functions at the end
 * only pick a record and a direction; the walkers in the unnamed namespace hold the list of text
 * fields for each record, and every field ends in Field, which decides whether it is touched at
 * all. A text field is converted only if its walker names it, so a new one must be added there
 * too.
 */
#include "club/convert.h"

#include <string>

#include "base/text.h"

namespace {
// One value carries the direction through the walkers, so a single field list per record serves
// both ways and the two cannot drift apart.
enum class Dir { ToOem, FromOem };

// Rewrites a field only when its text changes, so that an unchanged field
// keeps every byte (a damaged length byte included).
template <std::size_t N>
void Field(CountedStr<N>& f, Dir d) {
    // Most texts hold no DOS letter: they are left as they are without a copy.
    if (d == Dir::FromOem && !HasDosLetterCode(f.view())) return;
    const std::string v = d == Dir::ToOem ? AnsiToDos(f.view()) : DosToAnsi(f.view());
    if (v != f.view()) f.assign(v);
}

// Takes any array of counted texts, whatever its length. The loop variable is a reference, as a
// copy would lose the change.
template <typename Lines>
void AllLines(Lines& lines, Dir d) {
    for (auto& line : lines) Field(line, d);
}

// Shared by Info and the public category functions, so a category list converted alone is treated
// like one inside an InfoRec.
void CategoryNames(CategoryArr& categories, Dir d) {
    for (auto& c : categories) Field(c.Name, d);
}

void Info(InfoRec& r, Dir d) {
    Field(r.Klubb, d);
    Field(r.EgetPG, d);
    Field(r.EgetBG, d);
    Field(r.persfilter, d);
    Field(r.juniorlimit, d);
    CategoryNames(r.Category, d);
    AllLines(r.adress, d);
    AllLines(r.adressS, d);
    AllLines(r.adressR, d);
    AllLines(r.adressK, d);
    AllLines(r.girotext, d);
}

void Medl(MedlRec& r, Dir d) {
    Field(r.SortOrdn, d);
    Field(r.lastname, d);
    Field(r.firstname, d);
    Field(r.adress, d);
    Field(r.postnr, d);
    Field(r.ort, d);
    Field(r.tfn, d);
    Field(r.persnr, d);
    Field(r.Utdkod, d);
    Field(r.avgkod, d);
    Field(r.funkt, d);
    Field(r.aktiv, d);
}

void Anm(AnmRec& r, Dir d) {
    Field(r.Dag, d);
    Field(r.tDatum, d);
    Field(r.aDatum, d);
    Field(r.eDatum, d);
    Field(r.iDatum, d);
    Field(r.Arr, d);
    Field(r.Tvl, d);
    Field(r.pgiro, d);
    Field(r.bgiro, d);
    Field(r.efaktor, d);
    // Converts all rows, filled or not, so no row count has to be valid beforehand.
    for (auto& row : r.persAnm) {
        Field(row.lastname, d);
        Field(row.firstname, d);
        Field(row.klass, d);
    }
    AllLines(r.adress, d);
}

void Lag(LagRec& r, Dir d) {
    for (auto& row : r.L) Field(row.namn, d);
}
} // namespace

void GiroTextToOem(TGiroText& lines) { AllLines(lines, Dir::ToOem); }
void GiroTextFromOem(TGiroText& lines) { AllLines(lines, Dir::FromOem); }
void CategoryNamesToOem(CategoryArr& categories) { CategoryNames(categories, Dir::ToOem); }
void CategoryNamesFromOem(CategoryArr& categories) { CategoryNames(categories, Dir::FromOem); }
void AdressToOem(TAdress& lines) { AllLines(lines, Dir::ToOem); }
void AdressFromOem(TAdress& lines) { AllLines(lines, Dir::FromOem); }

void InfoRecToOem(InfoRec& info) { Info(info, Dir::ToOem); }
void InfoRecFromOem(InfoRec& info) { Info(info, Dir::FromOem); }
void MedlRecToOem(MedlRec& medl) { Medl(medl, Dir::ToOem); }
void MedlRecFromOem(MedlRec& medl) { Medl(medl, Dir::FromOem); }
void AnmRecToOem(AnmRec& anm) { Anm(anm, Dir::ToOem); }
void AnmRecFromOem(AnmRec& anm) { Anm(anm, Dir::FromOem); }
void LagRecToOem(LagRec& lag) { Lag(lag, Dir::ToOem); }
void LagRecFromOem(LagRec& lag) { Lag(lag, Dir::FromOem); }
