/*
 * Each direction is a single pass over the text that rewrites the line breaks and copies the other
 * characters as they are.
 */
#include "print/memo_lines.h"

std::string StoredToMemo(std::string_view stored) {
    std::string out;
    out.reserve(stored.size());
    for (std::size_t i = 0; i < stored.size(); ++i) {
        if (stored[i] == '\r') {
            // Steps over the LF of a pair, so that CR LF gives one break and not two.
            if (i + 1 < stored.size() && stored[i + 1] == '\n') ++i;
            out += '\n';
        } else {
            out += stored[i];
        }
    }
    // One break at most goes: "A\r\n\r\n" becomes "A\n".
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

std::string MemoToStored(std::string_view memo) {
    std::string out;
    out.reserve(memo.size() + 16);
    std::size_t start = 0;
    while (start < memo.size()) {
        std::size_t end = memo.find('\n', start);
        if (end == std::string_view::npos) end = memo.size();
        std::string_view line = memo.substr(start, end - start);
        // Text that already has CR LF breaks does not end up with CR CR LF.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        out += line;
        out += "\r\n";
        start = end + 1;
    }
    return out;
}
