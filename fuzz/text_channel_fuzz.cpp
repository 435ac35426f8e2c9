// The text channel's line reader and its field splitting, over any file: the
// lines read must be those of a plain model of the format (LF or CR LF ends,
// a Ctrl-Z ends the file, lines cut at 1024 characters, DOS letters turned
// into Windows ones), and every field of every line, at each separator the
// readers use, that same model's text between the separators, cleaned and
// cut to a counted string's 255 characters.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/text.h"
#include "base/ixport.h"
#include "base/messages.h"
#include "fuzz/fuzz_support.h"

namespace fs = std::filesystem;
using fuzzsupport::Expect;

namespace {

std::vector<std::string> ModelLines(std::string_view bytes) {
    std::vector<std::string> lines;
    if (const std::size_t end = bytes.find('\x1A'); end != std::string_view::npos) bytes = bytes.substr(0, end);
    while (!bytes.empty()) {
        const std::size_t lf = bytes.find('\n');
        std::string line(bytes.substr(0, lf));
        bytes.remove_prefix(lf == std::string_view::npos ? bytes.size() : lf + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > IxportLineMax) line.resize(IxportLineMax);
        lines.push_back(DosToAnsi(line));
    }
    return lines;
}

// A field is a counted string: at most 255 characters.
std::string ModelClean(std::string_view raw) {
    std::string s(raw.substr(0, 255));
    for (char& ch : s)
        if (static_cast<unsigned char>(ch) < 32 || static_cast<unsigned char>(ch) == 255) ch = ' ';
    const std::size_t last = s.find_last_not_of(' ');
    return last == std::string::npos ? (s.empty() ? s : std::string(" ")) : s.substr(0, last + 1);
}

void CheckFields(const std::string& line, char separator) {
    std::vector<std::string_view> raw;
    std::string_view rest(line);
    for (;;) {
        const std::size_t at = rest.find(separator);
        raw.push_back(rest.substr(0, at));
        if (at == std::string_view::npos) break;
        rest.remove_prefix(at + 1);
    }
    // The readers take at most a few dozen fields: the first 24, the last
    // ones and the one after them.
    for (std::size_t n = 1; n <= raw.size() + 1; n = (n == 24 && raw.size() > 26) ? raw.size() - 1 : n + 1) {
        const std::string field = GetIxportField(line, separator, static_cast<std::int32_t>(n));
        const std::string expected = n <= raw.size() && !raw[n - 1].empty() ? ModelClean(raw[n - 1]) : std::string();
        if (field != expected)
            Expect(false, "a field differs from the text between its separators",
                   "field " + std::to_string(n) + " at '" + std::string(1, separator) + "': [" + field +
                       "] not [" + expected + "]");
    }
    Expect(GetIxportField(line, separator, 0).empty(), "field 0 is not empty");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::QuietMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const fs::path file = fuzzsupport::ScratchDir() / "in.txt";
    fuzzsupport::WriteBytes(file, bytes);

    Expect(OpenIxportRead(NoWindow, 'M', file.string(), 0), "a readable file did not open");
    const std::vector<std::string> model = ModelLines(bytes);
    std::vector<std::string> lines;
    std::string line;
    while (ReadIxportLine(line)) {
        lines.push_back(line);
        if (lines.size() > model.size()) break;
        for (const char separator : {';', ',', '\t', ':', '|'}) CheckFields(line, separator);
    }
    Expect(lines == model, "the lines read differ from the file's lines",
           std::to_string(lines.size()) + " read, " + std::to_string(model.size()) + " in the file");
    Expect(IxportEof(), "the end of the file was not seen");
    Expect(IxportLineCount() == static_cast<std::int32_t>(lines.size()), "the channel counted other lines");
    std::int32_t added = 0, changed = 0, count = 0;
    Expect(CloseIxport(added, changed, count), "reading to the end was reported as a failure");
    return 0;
}
