#pragma once
// The mail settings file: a small INI reader and writer of our own. Values
// are taken exactly as they stand after "=" (a legacy value with commas stays
// one text), keys and sections match without regard to case, and the file is
// written for its owner only (mode 0600) through a temporary file and rename.
#include <string>
#include <string_view>
#include <vector>

class MailIni {
public:
    // False when the file cannot be read (then nothing is held).
    bool Load(const std::string& path);
    // False when the key is not there.
    bool Get(std::string_view section, std::string_view key, std::string& value) const;
    // Sets a value; CR and LF are removed (a value is one line).
    void Set(std::string_view section, std::string_view key, std::string_view value);
    bool Save(const std::string& path, std::string& error) const;

private:
    struct Entry {
        std::string section, key, value;
    };
    std::vector<Entry> entries_;
};

// The multi-line message in one INI value: "\" as "\\", LF as "\n", CR dropped.
std::string EscapeIniText(std::string_view text);
std::string UnescapeIniText(std::string_view text);
// Makes the folder (and its parents) when missing, the new ones for the owner only.
bool MakePrivateFolder(const std::string& folder);
