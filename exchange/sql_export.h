#pragma once
// The club and its members as a MySQL script for a web site's member
// register ("exportera" > "sql.föreningen" and "sql.medlemmar"), and with the
// season's competitions in the exchange format after them (kind 'X', the
// disabled "data.sql"; 'A' the competitions alone). Each SQL part drops its
// table, creates it and inserts one row per record.
//
// The script loads on a stock server in any mode: its bytes are Windows-1252
// and it says so (SET NAMES latin1, the server's name for that code page);
// every value is a string literal whose single quote is doubled, so that no
// value ends its literal even where the server takes a backslash as a plain
// character; the number columns hold every value a record can store, and
// 0 is written as '0'.
#include <string>
#include <string_view>

#include "base/window_base.h"
#include "club/club_data.h"
#include "exchange/exchange_export.h"

// kind: 'K' the club, 'M' the members, 'X' club, members and competitions,
// 'A' the competitions. The installed club data, and the same on a given one.
ExportOutcome SqlExport(WindowHandle owner, char kind);
ExportOutcome SqlExport(ClubData& club, WindowHandle owner, char kind);

// The parts, written through the open channel.
void SqlWriteKlubb(ClubData& club, ExchangeWriter& writer);
void SqlWriteMedlem(ClubData& club, ExchangeWriter& writer);
void SqlWriteData(ClubData& club, ExchangeWriter& writer);

// A value as a string literal, quotes included: ' doubled; \ and " after a
// backslash; NUL, LF, CR and Ctrl-Z as \0, \n, \r and \Z.
std::string SqlString(std::string_view value);
// A number column's value: its decimal digits, '0' for 0.
std::string SqlNumber(long long value);

// The insert statements of one record, as one line.
std::string SqlMemberInsert(const MedlRec& medl);
std::string SqlClubInsert(const InfoRec& info);
