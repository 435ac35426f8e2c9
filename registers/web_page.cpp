/*
 * Turns a typed or stored text into a web address and hands it to an opener. WebPageAddress trims
 * the text, refuses control characters, settles the scheme and then the host, and writes its
 * result only when everything has passed. OpenWebPage answers that verdict with silence, a beep or
 * a call of the opener.
 */
#include "registers/web_page.h"

#include "base/beep.h"

namespace {

bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// The scheme in front of the text in lower case, empty when there is none.
// "klubb.se:8080/sida" has none: what follows its colon is a port.
std::string SchemeOf(std::string_view s) {
    if (s.empty() || !IsAlpha(s.front())) return {};
    std::size_t i = 1;
    while (i < s.size() && (IsAlpha(s[i]) || IsDigit(s[i]) || s[i] == '+' || s[i] == '-' || s[i] == '.')) ++i;
    if (i >= s.size() || s[i] != ':') return {};
    std::size_t j = i + 1;
    while (j < s.size() && IsDigit(s[j])) ++j;
    // One or more digits running up to the end or to '/', '?' or '#' make a port. "mailto:12a"
    // stops at the 'a', so it keeps the scheme "mailto".
    const bool port = j > i + 1 && (j == s.size() || s[j] == '/' || s[j] == '?' || s[j] == '#');
    if (port) return {};
    std::string scheme(s.substr(0, i));
    for (char& c : scheme) c = Lower(c);
    return scheme;
}

// The host of "scheme://authority..." is there and holds no blank or backslash.
bool HasHost(std::string_view url, std::size_t schemeLen) {
    if (url.substr(schemeLen, 3) != "://") return false;
    std::string_view authority = url.substr(schemeLen + 3);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (authority.find_first_of(" \\") != std::string_view::npos) return false;
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    std::string_view host = authority;
    if (!host.empty() && host.front() == '[') {
        // The colons inside a bracketed IPv6 host are no port marks. Without a ']' find returns
        // npos, npos + 1 wraps to 0 and the host comes out empty.
        host = host.substr(0, host.find(']') + 1);
    } else if (const std::size_t colon = host.find(':'); colon != std::string_view::npos) {
        host = host.substr(0, colon);
    }
    if (host.empty()) return false;
    if (host.front() == '[') return host.size() > 2 && host.back() == ']';
    return true;
}

} // namespace

WebPageCheck WebPageAddress(std::string_view text, std::string& url) {
    const std::string_view t = Trimmed(text);
    if (t.empty()) return WebPageCheck::Empty;
    // The cast matters where char is signed: Windows-1252 letters such as 'ö' would be negative
    // and count as control characters.
    for (char c : t)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return WebPageCheck::Refused;
    std::string candidate;
    std::string scheme = SchemeOf(t);
    if (t.starts_with("//")) {
        candidate = "http:" + std::string(t);
        scheme = "http";
    } else if (scheme.empty()) {
        candidate = "http://" + std::string(t);
        scheme = "http";
    } else {
        candidate = std::string(t);
    }
    if (scheme != "http" && scheme != "https") return WebPageCheck::Refused;
    if (!HasHost(candidate, scheme.size())) return WebPageCheck::Refused;
    url = candidate;
    return WebPageCheck::Ok;
}

bool OpenWebPage(std::string_view text, const WebPageOpener& open) {
    std::string url;
    switch (WebPageAddress(text, url)) {
        case WebPageCheck::Empty: return false;
        case WebPageCheck::Refused: ErrorBeep(); return false;
        case WebPageCheck::Ok: break;
    }
    if (open && open(url)) return true;
    ErrorBeep();
    return false;
}
