#pragma once
// The log list of the exchange import: lines printed in a fixed-pitch font on
// the default printer, one print job of as many pages as the lines need.
// Uses the report engine's canvas maker. Texts are Windows-1252.
#include <string>
#include <string_view>

void LogListBegin(std::string_view title);
void LogListLine(std::string_view text);
void LogListEnd();
// Starts a list titled "logglista" when none runs; gives the text back.
std::string LogListEnsure(std::string_view text);
bool LogListStarted();
