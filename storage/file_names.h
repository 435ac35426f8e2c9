#pragma once
// The names of a file block's three files.
#include <string>
#include <string_view>

// The engine's extensions.
inline constexpr std::string_view ExtData = "DAT";
inline constexpr std::string_view ExtIndex = "IX";
inline constexpr std::string_view ExtSave = "DIA";

// Splits a block name at its first ';' into the data part and the rest, and
// the rest at its first ';' into the index part and an unused third part. A
// name without ';' is both the data part and the index part.
void SplitBlockName(std::string_view blockName, std::string& dataPart, std::string& indexPart);

// Replaces the text after the last '.' by ext when no folder separator ('/'
// or '\') follows that '.', otherwise appends '.' and ext.
std::string ForceExtension(std::string_view name, std::string_view ext);

// The three file names of a block.
struct BlockFileNames {
    std::string data;   // record file
    std::string index;  // index file
    std::string save;   // save file
};
BlockFileNames BlockNames(std::string_view blockName);
