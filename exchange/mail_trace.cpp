/*
 * Masks the SMTP client lines that may carry credentials by means of one flag: ClientLine sets it
 * on an AUTH command and ServerLine clears it on the final reply, so both must be given their
 * lines in the order of the conversation.
 */
#include "exchange/mail_trace.h"

#include <cctype>

namespace {
const char kMask[] = "********";

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(s[i])) != std::toupper(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}
} // namespace

std::string TraceRedactor::ClientLine(std::string_view line) {
    if (masking_) return kMask;
    if (StartsWithNoCase(line, "AUTH ")) {
        masking_ = true;
        // Keep the mechanism's name; an initial response after it is a secret.
        std::size_t end = 5;
        while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end]))) ++end;
        std::string shown(line.substr(0, end));
        if (end < line.size()) shown += std::string(" ") + kMask;
        return shown;
    }
    return std::string(line);
}

std::string TraceRedactor::ServerLine(std::string_view line) {
    if (masking_ && line.size() >= 3 && std::isdigit(static_cast<unsigned char>(line[0]))) {
        const char first = line[0];
        // A hyphen after the code marks a reply that goes on, so "535-" keeps the masking and "535
        // " ends it; 334 matches no ending code.
        const bool last = line.size() == 3 || line[3] != '-';
        if (last && (line.starts_with("235") || first == '4' || first == '5')) masking_ = false;
    }
    return std::string(line);
}
