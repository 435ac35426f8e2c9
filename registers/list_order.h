#pragma once
// The order of a sorted list of text lines, as a Windows list box keeps its
// lines: case-insensitive by the Swedish collation, the bytes breaking ties.
//
// Collation of a Windows-1252 line, in three levels:
//   1. letters without accents and case: a..z, then å, ä, ö (æ with ä, ø
//      with ö, ü with y, é with e and so on; ß as ss); digits before letters,
//      blanks and other symbols before digits (the blank first); the hyphen,
//      the apostrophe, the soft hyphen and control characters count for
//      nothing at this level, so "Berg-Ek" sorts beside "Bergek";
//   2. the accents, where the letters agree;
//   3. the bytes of the lines as they stand.
// A line that is the start of a longer one comes first.
#include <string>
#include <string_view>

// A key whose byte order (std::string comparison) is the list order.
std::string ListSortKey(std::string_view line);

// < 0, 0 or > 0 in the list order; 0 only for equal lines.
int CompareListLines(std::string_view a, std::string_view b);
