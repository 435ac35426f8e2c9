/*
 * Turns a mail message into the text sent over SMTP, with helpers for addresses and header values.
 * BuildMime reads the attachments, writes the headers and then nests the parts, with a MimeStamp
 * from NewMimeStamp supplying date, message ID and boundary. Header values pass through
 * HeaderSafe, directly or by way of EncodeHeaderText, FormatMailbox and Param, so a line break in
 * a value cannot end its header. Bodies and files are all written as base64, which keeps the lines
 * short and ASCII.
 */
#include "exchange/mail_mime.h"

#include <openssl/rand.h>

#include <cctype>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

const char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Printable ASCII only, 0x20 to 0x7e; a tab or another control character also sends the text down
// the encoded path.
bool PlainAscii(std::string_view s) {
    for (unsigned char c : s)
        if (c < 0x20 || c > 0x7e) return false;
    return true;
}

// Two digits a byte, high half first: 0x3f gives "3f".
std::string Hex(const unsigned char* p, std::size_t n) {
    static const char d[] = "0123456789abcdef";
    std::string s;
    for (std::size_t i = 0; i < n; ++i) {
        s += d[p[i] >> 4];
        s += d[p[i] & 15];
    }
    return s;
}

// Base64 in lines of 76 characters, each ended by CRLF.
void AppendBase64Lines(std::string& out, std::string_view bytes) {
    // The bytes are encoded as a whole and then cut, so padding can only stand at the very end. A
    // full line of 76 characters carries 57 bytes; empty input adds no line at all.
    const std::string b = Base64Encode(bytes);
    for (std::size_t i = 0; i < b.size(); i += 76) {
        out.append(b, i, 76);
        out += "\r\n";
    }
}

std::string FileName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// A MIME parameter "name=value": quoted when ASCII, else RFC 2231 UTF-8.
std::string Param(std::string_view key, std::string_view value) {
    std::string v = HeaderSafe(value);
    if (PlainAscii(v)) {
        std::string q;
        for (char c : v) {
            // Inside a quoted string a quote or backslash needs a backslash before it, or the
            // value would end early.
            if (c == '"' || c == '\\') q += '\\';
            q += c;
        }
        return std::string(key) + "=\"" + q + "\"";
    }
    std::string e;
    static const char d[] = "0123456789ABCDEF";
    for (unsigned char c : v) {
        // Bytes outside this set become "%" and two hex digits: "å.png" in UTF-8 gives
        // "%C3%A5.png". The "*" after the key tells the reader that the value is encoded this way.
        if (std::isalnum(c) || c == '.' || c == '-' || c == '_') {
            e += static_cast<char>(c);
        } else {
            e += '%';
            e += d[c >> 4];
            e += d[c & 15];
        }
    }
    return std::string(key) + "*=UTF-8''" + e;
}

// The extension is lowered first, so ".PNG" and ".png" agree. An unknown or missing extension
// gives the general binary type.
std::string ContentTypeOf(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    struct Pair {
        const char* ext;
        const char* type;
    };
    static const Pair types[] = {
        {".png", "image/png"},        {".jpg", "image/jpeg"},      {".jpeg", "image/jpeg"},
        {".gif", "image/gif"},        {".bmp", "image/bmp"},       {".pdf", "application/pdf"},
        {".txt", "text/plain"},       {".htm", "text/html"},       {".html", "text/html"},
        {".csv", "text/csv"},         {".xml", "application/xml"}, {".zip", "application/zip"},
        {".doc", "application/msword"}, {".xls", "application/vnd.ms-excel"},
    };
    for (const Pair& p : types)
        if (ext == p.ext) return p.type;
    return "application/octet-stream";
}

bool ReadWholeFile(const std::string& path, std::string& out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return !f.bad();
}

// Writes the part's own headers, the blank line and the body. The caller must stand where headers
// are expected: after the message headers or right after a delimiter line.
void TextPart(std::string& out, const char* subtype, std::string_view text) {
    out += "Content-Type: text/";
    out += subtype;
    out += "; charset=\"UTF-8\"\r\nContent-Transfer-Encoding: base64\r\n\r\n";
    // Line ends of the text become CRLF, as mail readers expect.
    std::string crlf;
    // CR is dropped and each LF becomes CRLF, so texts with LF and with CRLF line ends come out
    // alike, without doubled CRs.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') continue;
        if (text[i] == '\n') crlf += '\r';
        crlf += text[i];
    }
    AppendBase64Lines(out, crlf);
}

} // namespace

// Three bytes become four characters of six bits each: "Man" gives "TWFu".
std::string Base64Encode(std::string_view in) {
    std::string out;
    // The exact final length, rounded up to whole groups: 5 bytes give (5 + 2) / 3 * 4 = 8
    // characters.
    out.reserve((in.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        const unsigned v = (static_cast<unsigned char>(in[i]) << 16) | (static_cast<unsigned char>(in[i + 1]) << 8) |
                           static_cast<unsigned char>(in[i + 2]);
        out += kB64[(v >> 18) & 63];
        out += kB64[(v >> 12) & 63];
        out += kB64[(v >> 6) & 63];
        out += kB64[v & 63];
    }
    // One byte left over gives two characters and "==", two give three and "=": "M" becomes "TQ=="
    // and "Ma" becomes "TWE=".
    if (i < in.size()) {
        unsigned v = static_cast<unsigned char>(in[i]) << 16;
        if (i + 1 < in.size()) v |= static_cast<unsigned char>(in[i + 1]) << 8;
        out += kB64[(v >> 18) & 63];
        out += kB64[(v >> 12) & 63];
        out += i + 1 < in.size() ? kB64[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// A line break in a value would end the header and let the rest be read as a header of its own.
// All other characters pass unchanged.
std::string HeaderSafe(std::string_view value) {
    std::string s;
    for (char c : value)
        if (c != '\r' && c != '\n') s += c;
    return s;
}

std::string EncodeHeaderText(std::string_view utf8) {
    const std::string v = HeaderSafe(utf8);
    if (PlainAscii(v)) return v;
    // Encoded words of at most 45 bytes of text each (60 base64 characters),
    // cut only before a UTF-8 lead byte.
    std::string out;
    std::size_t i = 0;
    while (i < v.size()) {
        // Starts at 45 bytes and steps back while the next byte is a UTF-8 continuation byte, so
        // each word decodes by itself. With the 12 characters around it a full word is 72 long,
        // below the limit of 75 for encoded words. n stays at least 1, so the loop always moves
        // on.
        std::size_t n = std::min<std::size_t>(45, v.size() - i);
        while (n > 1 && i + n < v.size() && (static_cast<unsigned char>(v[i + n]) & 0xC0) == 0x80) --n;
        // A folded line: readers drop the white space between two encoded words, so the text joins
        // up again without a gap.
        if (!out.empty()) out += "\r\n ";
        out += "=?UTF-8?B?" + Base64Encode(std::string_view(v).substr(i, n)) + "?=";
        i += n;
    }
    return out;
}

// Gives the bare address, a quoted name or an encoded name before it. The encoded name stands
// without quotes, because encoded words are not decoded inside a quoted string.
std::string FormatMailbox(const MailAddress& a) {
    const std::string addr = "<" + HeaderSafe(a.address) + ">";
    const std::string name = HeaderSafe(a.name);
    if (name.empty()) return addr;
    if (!PlainAscii(name)) return EncodeHeaderText(name) + " " + addr;
    std::string q = "\"";
    for (char c : name) {
        if (c == '"' || c == '\\') q += '\\';
        q += c;
    }
    return q + "\" " + addr;
}

// A simple rendering for the plain alternative: tags are removed, block tags start a new line and
// a few entities are replaced. Line ends and blanks of the source stay as they are.
std::string HtmlToPlainText(std::string_view html) {
    std::string out;
    std::size_t i = 0;
    while (i < html.size()) {
        const char c = html[i];
        if (c == '<') {
            const std::size_t end = html.find('>', i);
            // A "<" that is never closed ends the text; what follows it is left out.
            if (end == std::string_view::npos) break;
            std::string tag;
            // Collects the lowered tag name without its leading "/" and stops at the first other
            // character, so "</P>" gives "p" and "<br/>" gives "br".
            for (std::size_t k = i + 1; k < end; ++k) {
                const unsigned char t = static_cast<unsigned char>(html[k]);
                if (t == '/' && tag.empty()) continue;
                if (!std::isalnum(t)) break;
                tag += static_cast<char>(std::tolower(t));
            }
            // A line end is added only when the text does not already end in one, so
            // "<p>a</p><p>b</p>" gives "a" and "b" on a line each, with no empty line between.
            if (tag == "br" || tag == "p" || tag == "div" || tag == "li" || tag == "tr" ||
                (tag.size() == 2 && tag[0] == 'h' && tag[1] >= '1' && tag[1] <= '6'))
                if (!out.empty() && out.back() != '\n') out += '\n';
            i = end + 1;
        } else if (c == '&') {
            struct Entity {
                const char* name;
                const char* text;
            };
            static const Entity entities[] = {{"&amp;", "&"},  {"&lt;", "<"},   {"&gt;", ">"},
                                              {"&quot;", "\""}, {"&nbsp;", " "}, {"&#39;", "'"}};
            bool done = false;
            for (const Entity& e : entities) {
                // The position moves past the whole entity and the replacement is not read again,
                // so "&amp;lt;" gives "&lt;" and not "<". An unknown entity keeps its "&" as plain
                // text.
                if (html.substr(i).starts_with(e.name)) {
                    out += e.text;
                    i += std::char_traits<char>::length(e.name);
                    done = true;
                    break;
                }
            }
            if (!done) {
                out += c;
                ++i;
            }
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// Finds the first word with something on both sides of an "@", after taking brackets, quotes and
// separators off its ends: "Club <a@b>;" gives "a@b". Returns an empty string when there is none.
// This is no check of the address's syntax.
std::string MailAddressIn(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        std::size_t j = i;
        while (j < text.size() && !std::isspace(static_cast<unsigned char>(text[j]))) ++j;
        std::string w(text.substr(i, j - i));
        if (w.find('@') != std::string::npos) {
            const std::string strip = "<>,;()\"'";
            while (!w.empty() && strip.find(w.front()) != std::string::npos) w.erase(0, 1);
            while (!w.empty() && strip.find(w.back()) != std::string::npos) w.pop_back();
            const std::size_t at = w.find('@');
            if (at != std::string::npos && at > 0 && at + 1 < w.size()) return w;
        }
        i = j;
    }
    return {};
}

bool IsLoopbackHost(std::string_view host) {
    return host == "localhost" || host == "::1" || host == "[::1]" || host.starts_with("127.");
}

// Made once per message, so that date, ID and boundary belong together.
MimeStamp NewMimeStamp(std::string_view fromAddress) {
    unsigned char r[16] = {};
    RAND_bytes(r, sizeof r);
    MimeStamp s;
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    // The names are spelled out because a mail date needs the English ones, whatever the locale.
    static const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // The offset in minutes. 330 is written as "+0530", from 330 / 60 = 5 and 330 % 60 = 30; the
    // sign is handled apart so that neither part comes out negative.
    const long off = tm.tm_gmtoff / 60;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld", days[tm.tm_wday], tm.tm_mday,
                  months[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec, off < 0 ? '-' : '+',
                  (off < 0 ? -off : off) / 60, (off < 0 ? -off : off) % 60);
    s.date = buf;
    std::string domain = "localhost";
    const std::size_t at = fromAddress.rfind('@');
    // The ID takes the domain after the sender's last "@", reduced to letters, digits, dots and
    // hyphens so that it cannot break the angle brackets. If nothing is left, "localhost" stands
    // in.
    if (at != std::string_view::npos && at + 1 < fromAddress.size()) {
        domain.clear();
        for (char c : fromAddress.substr(at + 1))
            if (std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-') domain += c;
        if (domain.empty()) domain = "localhost";
    }
    s.messageId = Hex(r, 12) + "." + std::to_string(static_cast<long long>(now)) + "@" + domain;
    // "=_" cannot occur in base64 text, so no line of an encoded body can be taken for this
    // boundary.
    s.boundary = "=_part_" + Hex(r + 4, 12);
    return s;
}

// All files are read before out is touched, so an unreadable one returns false with the reason and
// leaves out as it was. No header is written for blind recipients.
bool BuildMime(const MailMessage& m, const MimeStamp& stamp, std::string& out, std::string& error) {
    // a points into m.attachments, so the message must stay unchanged while the parts are built.
    struct Loaded {
        const MailAttachment* a;
        std::string bytes;
    };
    std::vector<Loaded> inlines, attached;
    for (const MailAttachment& a : m.attachments) {
        Loaded l{&a, {}};
        if (!ReadWholeFile(a.path, l.bytes)) {
            error = "Kan inte läsa filen " + a.path;
            return false;
        }
        (a.disposition == TAttachmentDisposition::adInline ? inlines : attached).push_back(std::move(l));
    }

    out.clear();
    out += "Date: " + stamp.date + "\r\n";
    out += "Message-ID: <" + stamp.messageId + ">\r\n";
    out += "From: " + FormatMailbox(m.from) + "\r\n";
    auto list = [&](const char* header, const std::vector<MailAddress>& v) {
        if (v.empty()) return;
        out += header;
        for (std::size_t i = 0; i < v.size(); ++i) out += (i ? ",\r\n " : " ") + FormatMailbox(v[i]);
        out += "\r\n";
    };
    list("To:", m.to);
    list("Cc:", m.cc);
    // An empty group stands in for the recipients when neither To nor Cc shows one, as in a mail
    // with blind recipients only.
    if (m.to.empty() && m.cc.empty()) out += "To: undisclosed-recipients:;\r\n";
    out += "Subject: " + EncodeHeaderText(m.subject) + "\r\n";
    if (!m.receiptTo.address.empty()) out += "Disposition-Notification-To: " + FormatMailbox(m.receiptTo) + "\r\n";
    static const char* priorities[] = {"1 (Highest)", "2 (High)", "3 (Normal)", "4 (Low)", "5 (Lowest)"};
    // A priority outside 0..4 counts as 2, normal, for which no header is written. 0 gives "1
    // (Highest)" with importance high, 4 gives "5 (Lowest)" with low.
    const int p = m.priority < 0 || m.priority > 4 ? 2 : m.priority;
    if (p != 2) {
        out += std::string("X-Priority: ") + priorities[p] + "\r\n";
        out += std::string("Importance: ") + (p < 2 ? "high" : "low") + "\r\n";
    }
    out += "MIME-Version: 1.0\r\n";

    // The levels nest as mixed around related around alternative, and each needs a boundary of its
    // own so that an inner end does not close an outer level.
    const std::string bMixed = stamp.boundary + "_m", bRelated = stamp.boundary + "_r",
                      bAlt = stamp.boundary + "_a";
    // Each level writes its header and at once its first delimiter, so the next Content-Type
    // becomes the header of the first part inside it. Without attachments or inline files that
    // level is left out, and the next header belongs to the message itself.
    if (!attached.empty()) out += "Content-Type: multipart/mixed; boundary=\"" + bMixed + "\"\r\n\r\n--" + bMixed + "\r\n";
    if (!inlines.empty())
        out += "Content-Type: multipart/related; boundary=\"" + bRelated + "\"\r\n\r\n--" + bRelated + "\r\n";
    if (m.bodyIsHtml) {
        // The plain version comes first because readers show the last alternative they can handle,
        // here the HTML.
        out += "Content-Type: multipart/alternative; boundary=\"" + bAlt + "\"\r\n\r\n--" + bAlt + "\r\n";
        TextPart(out, "plain", HtmlToPlainText(m.body));
        out += "--" + bAlt + "\r\n";
        TextPart(out, "html", m.body);
        out += "--" + bAlt + "--\r\n";
    } else {
        TextPart(out, "plain", m.body);
    }
    // Used after the body, once per file. The text before it ends in CRLF even when a body is
    // empty, so the delimiter starts on a new line.
    auto file = [&](const Loaded& l, bool isInline, const std::string& boundary) {
        const std::string name = FileName(l.a->path);
        out += "--" + boundary + "\r\n";
        out += "Content-Type: " + ContentTypeOf(name) + "; " + Param("name", name) + "\r\n";
        out += "Content-Transfer-Encoding: base64\r\n";
        out += std::string("Content-Disposition: ") + (isInline ? "inline" : "attachment") + "; " +
               Param("filename", name) + "\r\n";
        // An inline file is referred to from the HTML as cid:<file name>.
        if (isInline) out += "Content-ID: <" + HeaderSafe(name) + ">\r\n";
        out += "\r\n";
        AppendBase64Lines(out, l.bytes);
    };
    // The related level must be closed before the attachments follow, because they belong to the
    // mixed level around it.
    if (!inlines.empty()) {
        for (const Loaded& l : inlines) file(l, true, bRelated);
        out += "--" + bRelated + "--\r\n";
    }
    if (!attached.empty()) {
        for (const Loaded& l : attached) file(l, false, bMixed);
        out += "--" + bMixed + "--\r\n";
    }
    return true;
}
