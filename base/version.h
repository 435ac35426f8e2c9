#pragma once
// The program's version texts: the caption, the about box and the SQL
// script's header show them.
#include <string_view>

// A blank and the version year.
inline constexpr std::string_view VersionYearText = " 2024";
// A blank and the version date as YYMMDD.
inline constexpr std::string_view VersionDateText = " 240416";
