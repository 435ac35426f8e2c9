#pragma once
// The texts of the club records to and from the DOS code page, in place.
// To the DOS code page changes nothing (texts are written in Windows-1252);
// from it repairs texts that older installations wrote with DOS letter codes
// and passes Windows texts unchanged. Each result is cut to its field.
#include "club/records.h"

void GiroTextToOem(TGiroText& lines);
void GiroTextFromOem(TGiroText& lines);
void CategoryNamesToOem(CategoryArr& categories);
void CategoryNamesFromOem(CategoryArr& categories);
void AdressToOem(TAdress& lines);
void AdressFromOem(TAdress& lines);

void InfoRecToOem(InfoRec& info);
void InfoRecFromOem(InfoRec& info);
void MedlRecToOem(MedlRec& medl);
void MedlRecFromOem(MedlRec& medl);
void AnmRecToOem(AnmRec& anm);
void AnmRecFromOem(AnmRec& anm);
void LagRecToOem(LagRec& lag);
void LagRecFromOem(LagRec& lag);
