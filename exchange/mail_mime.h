#pragma once
// The e-mail message as it goes over SMTP: headers and MIME parts built by
// our own code. All texts here are UTF-8.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct MailAddress {
    std::string address;
    std::string name;
};

enum class TAttachmentDisposition { adAttachment, adInline };

struct MailAttachment {
    std::string path;  // file-system bytes
    TAttachmentDisposition disposition = TAttachmentDisposition::adAttachment;
};

struct MailMessage {
    MailAddress from;
    std::vector<MailAddress> to, cc, bcc;  // bcc only ever reaches the envelope
    MailAddress receiptTo;                 // read confirmation; empty address: none
    int priority = 2;                      // 0 highest .. 4 lowest
    std::string subject;
    std::string body;
    bool bodyIsHtml = true;
    std::vector<MailAttachment> attachments;
};

// Standard base64 (RFC 4648), no line breaks.
std::string Base64Encode(std::string_view bytes);
// The value without CR and LF, so that it cannot start a header of its own.
std::string HeaderSafe(std::string_view value);
// A header text: as it is when plain printable ASCII, else RFC 2047 encoded
// words (UTF-8, base64), never splitting a character.
std::string EncodeHeaderText(std::string_view utf8);
// "name <address>" (name quoted or encoded as needed), "<address>" alone
// without a name.
std::string FormatMailbox(const MailAddress& a);
// The text of an HTML body for the plain alternative: tags dropped, line
// breaks for br, p, div, headings and list items, a few entities decoded.
std::string HtmlToPlainText(std::string_view html);
// The address part of a text that may hold more (a member's field often
// holds a mobile number too): the first blank-separated word holding "@",
// without surrounding <>, commas or semicolons. Empty when none.
std::string MailAddressIn(std::string_view text);
// The loopback hosts: credentials may go to them without TLS.
bool IsLoopbackHost(std::string_view host);

struct MimeStamp {
    std::string date;       // RFC 5322 date, e.g. "Sun, 27 Dec 2026 01:02:03 +0000"
    std::string messageId;  // without <>
    std::string boundary;   // a unique stem for the part boundaries
};
// A fresh date, message id and boundary stem (random bytes from OpenSSL).
MimeStamp NewMimeStamp(std::string_view fromAddress);

// The whole message with CRLF line ends. False with the reason in error when
// an attachment cannot be read.
bool BuildMime(const MailMessage& m, const MimeStamp& stamp, std::string& out, std::string& error);
