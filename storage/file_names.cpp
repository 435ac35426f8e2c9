/*
 * Turns one block name into the names of its data, index and save files by splitting it at ';' and
 * forcing an extension onto each part.
 */
#include "storage/file_names.h"

void SplitBlockName(std::string_view blockName, std::string& dataPart, std::string& indexPart) {
    const auto first = blockName.find(';');
    if (first == std::string_view::npos) {
        dataPart = std::string(blockName);
        indexPart = dataPart;
        return;
    }
    dataPart = std::string(blockName.substr(0, first));
    const std::string_view rest = blockName.substr(first + 1);
    indexPart = std::string(rest.substr(0, rest.find(';')));
}

std::string ForceExtension(std::string_view name, std::string_view ext) {
    const auto dot = name.find_last_of('.');
    // The separator test keeps a dot in a folder name from counting: "a.b/c" becomes "a.b/c.DAT",
    // not "a.DAT".
    if (dot != std::string_view::npos && name.find_first_of("/\\", dot + 1) == std::string_view::npos) {
        std::string out(name.substr(0, dot + 1));
        out += ext;
        return out;
    }
    std::string out(name);
    out += '.';
    out += ext;
    return out;
}

BlockFileNames BlockNames(std::string_view blockName) {
    std::string dataPart, indexPart;
    SplitBlockName(blockName, dataPart, indexPart);
    // The save file follows the data part: "A;B" gives A.DAT, B.IX and A.DIA.
    return {ForceExtension(dataPart, ExtData), ForceExtension(indexPart, ExtIndex), ForceExtension(dataPart, ExtSave)};
}
