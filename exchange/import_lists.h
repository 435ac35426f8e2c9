#pragma once
// What the import gives the batch file chooser: its caption, the once-only
// list (one club file a batch), the order list of the sections' tags and the
// filter of the file list. Windows-1252.
#include <string_view>

inline constexpr std::string_view ImportCaption = "Import";
inline constexpr std::string_view ImportNotAllowed = "01*";
inline constexpr std::string_view ImportSorter = "01*Bas02*Personer05*T\xe4vling06*Laganm07*Medlanm04*AnmVal";
inline constexpr std::string_view ImportFilter =
    "import/export|*.exp;*.txt;*.ixp;*.imp;*.vpx;*.txx;*.exx;*.mdl;*.lot";
