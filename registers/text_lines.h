#pragma once
// The stored multi-line texts of the club records (address lines, giro
// message lines) to and from the text of a memo, whose lines are separated
// by '\n'. The rules count a line break as the stored CR LF, two characters.
#include <string>
#include <string_view>
#include <vector>

// The lines joined by '\n', then the line breaks at the end taken off one at
// a time while the text, its breaks counted as CR LF, is at least
// `minLength` characters long (2 takes them all off).
std::string JoinTextLines(const std::vector<std::string>& lines, std::size_t minLength);

// A memo text split into at most `maxLines` lines: the line breaks at the
// end are taken off as by JoinTextLines, the rest split at each '\n' (a CR
// before it dropped), the lines after `maxLines` dropped; the text's last
// line, which has no break after it, gets one trailing blank unless it ends
// in one already.
std::vector<std::string> SplitTextLines(std::string_view text, std::size_t minLength, std::size_t maxLines);
