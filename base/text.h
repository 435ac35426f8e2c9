#pragma once
// Text, number and code-page helpers. Texts are Windows-1252 bytes in
// std::string; results that the system keeps as counted strings are cut to
// 255 characters, number texts to 32.
#include <cstdint>
#include <string>
#include <string_view>

// --- number texts (value, width); the digits are never cut, and a negative
// value's first fill character becomes '-' (or '-' is put in front) ---
std::string ZeroPadInt(long long value, int width);
std::string BlankPadInt(long long value, int width);
std::string ZeroPadReal0(double value, int width);   // rounded to 0 decimals, ties to even
std::string ZeroPadReal2(double value, int width);   // rounded to 2 decimals, '.' as point
std::string BlankPadReal2(double value, int width);

// The integer nearest to x, a tie going to the even neighbour; saturated at
// about a billion either way, so a damaged length gives a wrong size rather
// than an overflow.
int Near(double x);

// --- text shaping ---
std::string FillStr(char c, int count);
std::string PadRight(std::string_view text, char fill, int width);
std::string PadLeft(std::string_view text, char fill, int width);
std::string PadBlanks(std::string_view text, int width);
std::string TrimTrailingBlanks(std::string_view text);
std::string RemoveBlanks(std::string_view text);

// --- Swedish case rules on Windows-1252 characters ---
char UpCaseChar(char c);
char LowCaseChar(char c);
std::string UpCaseStr(std::string_view text);
std::string LowCaseStr(std::string_view text);
std::string CapitalizeWords(std::string_view text);

// --- code pages and markup ---
// True when the text holds one of the twelve DOS letter codes.
bool HasDosLetterCode(std::string_view text);
// Whole text (cut to 1024) read as code page 850 when it holds a DOS letter code.
std::string DosToAnsi(std::string_view text);
// One byte of code page 850 as Windows-1252 ('?' when it has no form).
unsigned char Cp850ToAnsiByte(unsigned char b);
// One byte of code page 850 as Unicode.
char32_t Cp850ToUnicode(unsigned char b);
std::string AnsiToDos(std::string_view text);  // does nothing: texts are written in Windows-1252
// Swedish letters as HTML entities, the result cut to 255 characters.
std::string HtmlEntities(std::string_view text);
// The same without the cut, for markup lines of any length.
std::string HtmlEntitiesUncut(std::string_view text);
// & < > " as entities (&amp; first): for a piece of data before markup is added.
std::string HtmlEscape(std::string_view text);
std::string VenturaChar(unsigned char c);
void ToVenturaText(std::string_view text, std::string& firstPart, std::string& secondPart);
bool Mod10Check(std::string_view text);

// --- system helpers ---
std::int64_t AvailPhysMem();
std::int64_t AvailVirtualMem();
bool MemoryAvailable(std::int64_t bytes);
int MemoryCheckCode(std::int64_t bytes);
extern std::int64_t MemLowPhys;
extern std::int64_t MemLowVirtual;
// One field of a /proc/meminfo text in bytes, or -1 when it is missing.
std::int64_t MemInfoBytes(std::string_view meminfo, std::string_view field);
// The free address space: what the limit leaves beside what is used (no
// limit when `limit` < 0), never more than the machine has.
std::int64_t VirtualRoom(std::int64_t limit, std::int64_t used, std::int64_t machine);
bool FilePresent(const std::string& path);
bool DirectoryPresent(const std::string& path);
