#pragma once
// Stored multi-line texts (lines separated by CR LF, a text entered in a memo
// ending with CR LF after its last line) to and from the text of a memo,
// whose lines are separated by '\n'.
#include <string>
#include <string_view>

// The memo text of a stored text: every CR LF (and a lone CR) becomes '\n';
// the break after the last line shows no empty line of its own.
std::string StoredToMemo(std::string_view stored);
// The stored text of a memo: every line followed by CR LF (an empty memo
// gives the empty text; a '\n' at the very end adds no further line).
std::string MemoToStored(std::string_view memo);
