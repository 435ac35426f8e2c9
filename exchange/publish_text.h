#pragma once
// Pieces shared by the results, badge and SQL exports: the short name of a
// member as the progress window and the badge file show it, the progress
// line's width and the Ventura paragraph line.
#include <cstddef>
#include <string>
#include <string_view>

constexpr std::size_t PublishProgressWidth = 72;

// The first characters of a text that fit a progress line.
std::string PublishProgress(std::string_view text);

// First name and a blank cut to 15 characters, then the last name, the
// whole cut to 45.
std::string ShortMemberName(std::string_view firstname, std::string_view lastname);

// One Ventura paragraph as the line that carries it: the paragraph mark,
// "@", the tag, " = " and the text, recoded (Ventura letter codes, "<<" and
// ">>", the mark becoming the two empty lines before the paragraph) and cut
// to 255 characters. A bold paragraph gets "<B>" before its break and "<D>"
// at its end; the "<D>" is kept even when the text is cut, so that the bold
// never runs on into the next paragraph.
std::string VenturaParagraphLine(std::string_view tag, std::string_view text, bool bold = false);
