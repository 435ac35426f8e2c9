#pragma once
// The values of new club records. Each function fills the record it is given
// (the caller owns the current buffers and their state blocks) and ends, as
// every read does, with the conversion from the DOS code page.
#include "club/records.h"

void NewInfoRec(InfoRec& info);
void NewMedlRec(MedlRec& medl);
void NewLagRec(LagRec& lag);

// A new competition takes its fees, licence rule and badge table from the
// current club; its date texts carry `year` (four digits) with month and day 00.
// The caller also clears the current team record (NewLagRec).
void NewAnmRec(AnmRec& anm, const InfoRec& curInfo, int year);
// As above for the year of the program's clock (base/clock.h).
void NewAnmRec(AnmRec& anm, const InfoRec& curInfo);
