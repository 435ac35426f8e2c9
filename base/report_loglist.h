#pragma once
// The log list of the exchange import: lines printed in a fixed-pitch font on
// the default printer, each page a print job of its own (the later ones
// titled ". forts..."), so that the pages come out while the import runs.
// Uses the report engine's canvas maker. Texts are Windows-1252.
#include <string>
#include <string_view>

void LogListBegin(std::string_view title);
void LogListLine(std::string_view text);
void LogListEnd();
// Starts a list titled "logglista" when none runs; gives the text back.
std::string LogListEnsure(std::string_view text);
bool LogListStarted();
