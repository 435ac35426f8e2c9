// The configuration file read at start. The file always has its one size
// (any other size is put back to the defaults), so the input is laid over
// the default file the program writes: its first part over the main block,
// the second over the label setting the main block selects, the third over
// the selected print setting; a fourth part, when there is one, is the
// whole file as it stands. The start reads it, every field the program
// shows or prints with is read, the settings dialog's reads of all ten
// settings run, and the end writes it back: the file written must be one the
// next start takes as it is.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/config.h"
#include "base/messages.h"
#include "fuzz/fuzz_support.h"

namespace fs = std::filesystem;
using fuzzsupport::Expect;

namespace {

// A printer system that knows one queue, so that a stored printer is looked at.
class OnePrinter : public PrinterSystem {
public:
    bool DescribeCurrent(PrinterInfoBlock& rec) override {
        DescribePdfPrinter(rec);
        return true;
    }
    bool DescribeDefault(PrinterInfoBlock& rec) override { return DescribeCurrent(rec); }
    bool Select(const PrinterInfoBlock& rec) override {
        const PrinterDescription d = ReadPrinterDescription(rec);
        return d.device.empty() || d.device == "kontoret";
    }
};

OnePrinter printer;
fs::path home;
fs::path configPath;
std::string defaultImage;
// The start enters the data folder: the fuzzer's own folder is entered again
// after each run, as it writes its corpus by relative names.
fs::path startFolder;

// Sinks the values so that nothing is optimised away.
volatile std::size_t sink = 0;
void Take(const std::string& s) { sink = sink + s.size(); }
void TakeOne(std::size_t v) { sink = sink + v; }
template <typename... V>
void TakeAll(V... v) {
    (TakeOne(static_cast<std::size_t>(v)), ...);
}

void ReadPrinter(const PrinterInfoBlock& p) {
    Take(p.driverName());
    Take(p.deviceName());
    Take(p.portName());
    for (const FontRec* f : {&p.bigFont(), &p.mediumFont(), &p.smallFont()}) {
        Take(f->faceName());
        TakeAll(f->height(), f->size(), f->colour(), f->charset(), f->pitch(), f->style());
    }
    TakeAll(p.devModeDeviceName().size());
    TakeAll(p.devModeSize(), p.devModeSpecVersion(), p.driverExtra(), p.devModeFields());
    TakeAll(p.orientation(), p.paperSize(), p.copies(), p.printQuality(), p.yResolution());
    TakeAll(p.paperWidth(), p.paperHeight(), p.marginLeft(), p.marginTop(), p.marginRight(), p.marginBottom());
    TakeAll(p.columnCount(), p.stored());
    const PrinterDescription d = ReadPrinterDescription(p);
    Take(d.driver + d.device + d.port);
    std::string driver, device, port;
    DevNamesToNames(p.bytes() + 9096, sizeof(PrinterInfoBlock) - 9096, driver, device, port);
    Take(driver + device + port);
}

void ReadEverything() {
    const ConfigMainBlock& m = *MainConfig;
    TakeAll(m.clubNumber(), m.selectedLabelSetting(), m.selectedPrintSetting(), m.importFlag());
    Take(m.computerName() + m.currentDataDir() + m.exchangeFolder() + m.commSettingName());
    for (int s = 0; s < ConfigMainBlock::SlotCount; ++s) {
        TakeAll(m.slotClubNumber(s));
        Take(m.slotDataDir(s));
    }
    for (int n = 1; n <= 10; ++n) Take(m.labelSettingName(n) + m.printSettingName(n));
    TakeAll(m.settingsPage(), m.formScale(), m.windowLeft(), m.windowTop(), m.windowWidth(), m.windowHeight());

    const LabelSettingBlock& l = *LabelConfig;
    TakeAll(l.EtXmarg(), l.EtYh(), l.EtYdeln(), l.EtXdeln(), l.EtXw(), l.EtYmarg(), l.EtXn(), l.EtYn(),
         l.Etcopies());
    ReadPrinter(l.printer);

    const PrintSettingBlock& p = *PrintConfig;
    Take(p.fottext());
    for (int k = 1; k <= 21; ++k) TakeAll(p.option(k));
    for (int k = 0; k <= 4; ++k) {
        Take(p.pictureFile(k));
        TakeAll(p.pictureActive(k), p.pictureDivisorRaw(k), p.pictureDivisor(k));
    }
    ReadPrinter(p.printer);
}

// The bytes around `at`, control characters as dots.
std::string Printable(const std::string& s, std::size_t at) {
    std::string p = s.substr(at > 30 ? at - 30 : 0, 60);
    for (char& c : p)
        if (static_cast<unsigned char>(c) < 32) c = '.';
    return p;
}

void Overlay(std::string& image, std::size_t at, std::size_t blockSize, std::string_view part) {
    image.replace(at, std::min(part.size(), blockSize), part.substr(0, blockSize));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    startFolder = fs::current_path();
    home = fuzzsupport::ScratchDir() / "home";
    fuzzsupport::UseHome(home);
    fuzzsupport::QuietMessages();
    SetPrinterSystem(&printer);
    // The default file, as a first start writes it.
    initdefprini(OwnAppSlot, true, "");
    configPath = std::string(ConfigFileName.view());
    ExitConfig();
    defaultImage = fuzzsupport::ReadBytes(configPath);
    Expect(defaultImage.size() == ConfigFileSize, "no default configuration file");
    fs::current_path(startFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string_view> parts = fuzzsupport::SplitParts(data, size, 4);
    std::string image;
    if (parts.size() == 4) {
        image.assign(parts[3]);
    } else {
        image = defaultImage;
        Overlay(image, MainConfigOffset, ConfigMainBlock::Size, parts[0]);
        ConfigMainBlock main;
        std::memcpy(main.raw, image.data() + MainConfigOffset, ConfigMainBlock::Size);
        if (parts.size() > 1)
            Overlay(image, LabelSettingOffset(main.selectedLabelSetting()), LabelSettingBlock::Size, parts[1]);
        if (parts.size() > 2)
            Overlay(image, PrintSettingOffset(main.selectedPrintSetting()), PrintSettingBlock::Size, parts[2]);
    }
    fuzzsupport::WriteBytes(configPath, image);
    Expect(chdir(home.c_str()) == 0, "no home folder");

    initdefprini(OwnAppSlot, true, "");
    ReadEverything();
    if (OpenConfigFile()) {
        for (int n = 1; n <= 10; ++n) {
            ReadLabelSetting(n);
            ReadPrintSetting(n);
            ReadEverything();
        }
        CloseConfigFile();
    }
    ExitConfig();
    const std::string written = fuzzsupport::ReadBytes(configPath);
    Expect(written.size() == ConfigFileSize, "the configuration written back has another size",
           std::to_string(written.size()));

    // The next start takes the file as it was written.
    initdefprini(OwnAppSlot, true, "");
    ReadEverything();
    ExitConfig();
    const std::string again = fuzzsupport::ReadBytes(configPath);
    std::size_t at = 0;
    while (at < again.size() && at < written.size() && again[at] == written[at]) ++at;
    Expect(again == written, "a start and end without changes changed the file at",
           std::to_string(at) + ": " + Printable(written, at) + " / " + Printable(again, at));
    fs::current_path(startFolder);
    return 0;
}
