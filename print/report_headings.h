#pragma once
// The fixed heading blocks of the printed reports, printed at the cursor of
// the print job the calling report has opened: the club heading with the
// fee-category counts, the member-list column heads, a member as a labelled
// card, the heads of the competitions report, of the entry letter (team and
// individual entries) and of the entry form. They read only the current
// records of the installed club data (CurInfo, CurAnm, CurMedl), keep no
// state, and leave the font stack as they found it.
//
// Use (the report has opened its job with printerinit):
//   PrintMemberListHeads(mode); for each member { PrintMemberRow(mode); }     member list
//   PrintMemberCard();                                                        a member's entries
//   PrintCompetitionHeads(); for each competition { PrintCompetition(...); }  competitions report
//   PrintLetterEntrantHeads() or PrintLetterHeads(); rows; summary            entry letter
//   PrintEntryListHeads(); rows of PrintEntryFormRow(1) and (2)               entry form

// Club number, club name and the six fee-category counts on two lines; only
// while the member file is open.
void PrintFeeCategories();
// PrintFeeCategories, then the column heads of the member list: mode 1 all
// fields (small font), any other mode the important fields.
void PrintMemberListHeads(int mode);
// The current member as twelve labelled lines between two rules.
void PrintMemberCard();
// The club name and the column heads of the competitions report.
void PrintCompetitionHeads();
// The entry-letter heads for a competition with team entries.
void PrintLetterHeads();
// The entry-letter heads for a competition with individual entries; the
// layout follows the competition's licence flag.
void PrintLetterEntrantHeads();
// The club's three addresses and the entry-form column heads.
void PrintEntryListHeads();
