#pragma once
// Windows-1252 <-> Unicode, the one table the program uses at the Qt boundary
// and for UTF-8 source literals that meet stored text.
#include <string>
#include <string_view>

// The Unicode character of a Windows-1252 byte; the five bytes Windows leaves
// undefined map to U+0081, U+008D, U+008F, U+0090 and U+009D, as Windows maps them.
char32_t AnsiToUnicode(unsigned char b);

// The Windows-1252 byte of a Unicode character, or -1 when it has none.
int UnicodeToAnsi(char32_t c);

// Windows-1252 bytes to UTF-8.
std::string AnsiToUtf8(std::string_view ansi);

// UTF-8 to Windows-1252 bytes; a character without a Windows-1252 form, or a
// malformed UTF-8 sequence, becomes `replacement`.
std::string Utf8ToAnsi(std::string_view utf8, char replacement = '?');

// UTF-8 to Windows-1252; false (and `out` unspecified) when any character has
// no Windows-1252 form or the UTF-8 is malformed.
bool Utf8ToAnsiExact(std::string_view utf8, std::string& out);

// Appends the UTF-8 form of one character.
void AppendUtf8(std::string& out, char32_t c);

// Decodes one UTF-8 character at s[i] into c and advances i past it; false
// (i past the bad bytes) when the sequence is malformed.
bool DecodeUtf8(std::string_view s, std::size_t& i, char32_t& c);

// Whether the text is well-formed UTF-8 throughout.
bool IsValidUtf8(std::string_view s);

// A Swedish UTF-8 source literal as Windows-1252 bytes: Ansi("Okänd").
inline std::string Ansi(std::string_view utf8Literal) { return Utf8ToAnsi(utf8Literal); }
