// The batch chooser's reading of a chosen file's tag line, over any file: the
// chosen line names the file, carries a two-character code and the tag (the
// first line that begins with "*", up to a blank), and a second file of the
// once-only club code is refused while any other is taken.
#include <cstdint>
#include <filesystem>
#include <string>

#include "exchange/action_files.h"
#include "exchange/import_lists.h"
#include "fuzz/fuzz_support.h"

namespace fs = std::filesystem;
using fuzzsupport::Expect;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::QuietMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const fs::path folder = fuzzsupport::FreshDir("batch");
    fuzzsupport::WriteBytes(folder / "a.mdl", bytes);
    fuzzsupport::WriteBytes(folder / "b.mdl", bytes);

    ActionFilesChooser chooser(ImportCaption, ImportNotAllowed, ImportSorter, ImportFilter, folder.string());
    const ChosenFile c = chooser.ChosenFileLine("a.mdl");
    Expect(c.name == "a.mdl", "the chosen line names another file");
    Expect(c.code.size() == 2, "the code is not two characters", c.code);
    Expect(c.line.rfind(c.code + " ", 0) == 0 && c.line.size() >= c.name.size() &&
               c.line.compare(c.line.size() - c.name.size(), c.name.size(), c.name) == 0,
           "the chosen line is not code, tag and name", c.line);

    bool tagLine = false;
    for (std::string_view rest = bytes; !rest.empty();) {
        const std::size_t lf = rest.find('\n');
        if (rest.front() == '*') tagLine = true;
        if (tagLine || lf == std::string_view::npos) break;
        rest.remove_prefix(lf + 1);
    }
    if (!tagLine) {
        Expect(c.code == "99", "a file without a tag line got a code", c.code);
    } else {
        Expect(!c.tag.empty() && c.tag.front() == '*' && c.tag.find(' ') == std::string::npos,
               "the tag is not the tag line's first word", c.tag);
    }

    chooser.Refresh();
    Expect(chooser.files().size() == 2, "the file list does not show the two files");
    chooser.AddChosenFiles({0, 1});
    const bool onceOnly = c.code == "01" || c.code == "99";
    Expect(chooser.chosen().size() == (onceOnly ? 1u : 2u), "the once-only codes were not kept", c.code);
    chooser.DeleteChosenFiles({0});
    Expect(chooser.chosen().size() == (onceOnly ? 0u : 1u), "a chosen line was not taken out");
    return 0;
}
