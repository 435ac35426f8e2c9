#pragma once
// The SMTP trace as the log shows it, with the credentials taken out: from
// the client's AUTH command until the server's final reply to it (235, or
// any 4xx/5xx), every client line is masked. AUTH PLAIN may carry the
// credentials on the AUTH line itself; AUTH LOGIN sends them after 334
// replies.
#include <string>
#include <string_view>

class TraceRedactor {
public:
    // A line the client sent; returns it as it may be logged.
    std::string ClientLine(std::string_view line);
    // A line the server sent; it ends the masking when it is the final reply.
    std::string ServerLine(std::string_view line);
    bool Masking() const { return masking_; }
    void Reset() { masking_ = false; }

private:
    bool masking_ = false;
};
