#pragma once
// The pieces the member reports and batches print from the current member
// (CurMedl) and club (CurInfo) of the installed club data: the address text
// of a member label, the member-fee text of a giro form, the member-list row
// and the entry-form row. They keep no state and leave the font stack as
// they found it. Texts are Windows-1252.
//
// Use:
//   member list:   PrintMemberListHeads(mode); per member PrintMemberRow(mode)
//   entry form:    PrintEntryListHeads(); per line, in the small font,
//                  PrintEntryFormRow(1), PrintEntryFormRow(2), then newline and a rule
//   labels:        TEtikett t; MemberAddressText(t); std::string s = t.str();
//                  RunLabelSheet(PrintLabel, &s, "", 0)
//   fee giro:      StartGiroPrint(...); per member { fill TillG, Mottagare of
//                  CurGiro; PrintMemberFeeGiro(kind); } StopGiroPrint()
#include "base/shared_types.h"
#include "print/label_sheet.h"

// The three-line address of the current member (last name first), lines
// separated by a lone CR, no CR after the last; the whole label is cleared first.
void MemberAddressText(TEtikett& label);
// The message, amount and payer of CurGiro for the current member's fee, in
// the layout of the form kind: kinds 3 and 4 put the club's giro message
// partly in the right half of the first lines.
void MemberFeeGiroText(Tgirotyp kind);
// MemberFeeGiroText, then the form of that kind on the running giro job.
void PrintMemberFeeGiro(Tgirotyp kind);
// The current member as one row of the member list (two lines and a rule):
// mode 1 all fields, any other mode the important fields. Its reservations
// carry the heading "medlemsrapport".
void PrintMemberRow(int mode);
// The current member as one half of an entry-form line: side 1 the left
// half, any other side the right half (from the middle of the column in the
// font current at the call). The line is not ended.
void PrintEntryFormRow(int side);
