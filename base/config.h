#pragma once
// The configuration file: one binary file of 318272 bytes shared by a family of
// programs, holding a main block, ten label settings and ten print settings,
// each setting with a complete printer description and three fonts.
//
// Every block is a plain byte buffer of its exact stored size with offset
// accessors; bytes without an accessor are kept as they were read, so the values
// that other programs keep in the file survive. Numbers are little-endian.
// Lengths read from the file are clamped: a counted string never reads past its
// capacity, a zero-terminated name or path never past its field.
//
// Texts (names of settings, footer, face names) are Windows-1252 bytes. Paths
// and printer names hold the file system's bytes (UTF-8 on Linux); they go
// through PathForDisplay before they enter a message or a displayed text.
//
// Use: the base main window calls initdefprini once at start and ExitConfig
// once at the end; in between everybody works on *MainConfig, *LabelConfig and
// *PrintConfig. The settings dialog moves single settings with
// OpenConfigFile / Read|Write{Label,Print}Setting / CloseConfigFile.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "base/counted.h"
#include "base/shared_types.h"

namespace cfgbytes {
// Little-endian numbers and text fields at a byte position.
std::int32_t GetI32(const unsigned char* p);
void SetI32(unsigned char* p, std::int32_t v);
std::uint32_t GetU32(const unsigned char* p);
void SetU32(unsigned char* p, std::uint32_t v);
std::int16_t GetI16(const unsigned char* p);
void SetI16(unsigned char* p, std::int16_t v);
std::uint16_t GetU16(const unsigned char* p);
void SetU16(unsigned char* p, std::uint16_t v);
// Counted string of capacity cap (cap + 1 bytes); the length byte is clamped.
std::string GetCounted(const unsigned char* p, std::size_t cap);
// Cuts at cap; writes the length byte and the characters only (the bytes behind
// keep what they held, as the stored files show).
void SetCounted(unsigned char* p, std::size_t cap, std::string_view s);
// Zero-terminated text in a field of `field` bytes: at most field - 1 bytes.
std::string GetZ(const unsigned char* p, std::size_t field);
// Clears the field and stores s, cut to field - 1 bytes at a UTF-8 character boundary.
void SetZ(unsigned char* p, std::size_t field, std::string_view s);
// A path field of 1025 bytes: false (field unchanged) when s is over 1024 bytes.
bool SetPath(unsigned char* p, std::string_view s);
} // namespace cfgbytes

// A path made fit for a message or a displayed text: UTF-8 -> Windows-1252,
// '?' for what has no Windows-1252 form.
std::string PathForDisplay(std::string_view path);
// Box 201: the path does not fit a path field (1024 bytes) and is refused.
void ShowPathTooLong(std::string_view path);

#pragma pack(push, 1)

// One font: character set, colour, height, size in points, face, pitch, style.
struct FontRec {
    static constexpr std::size_t Size = 100;
    unsigned char raw[Size];

    enum Style : std::uint8_t { Bold = 1, Italic = 2, Underline = 4, StrikeOut = 8 };

    unsigned char* bytes() { return raw; }
    const unsigned char* bytes() const { return raw; }

    std::uint8_t charset() const { return raw[0]; }
    void setCharset(std::uint8_t v) { raw[0] = v; }
    // Platform colour value 0x00BBGGRR.
    std::int32_t colour() const { return cfgbytes::GetI32(raw + 4); }
    void setColour(std::int32_t v) { cfgbytes::SetI32(raw + 4, v); }
    // Negative: character height, positive: cell height, in pixels at 96 per inch.
    std::int32_t height() const { return cfgbytes::GetI32(raw + 8); }
    void setHeight(std::int32_t v) { cfgbytes::SetI32(raw + 8, v); }
    std::int32_t size() const { return cfgbytes::GetI32(raw + 12); }
    void setSize(std::int32_t v) { cfgbytes::SetI32(raw + 12, v); }
    std::string faceName() const { return cfgbytes::GetCounted(raw + 16, 80); }
    void setFaceName(std::string_view s) { cfgbytes::SetCounted(raw + 16, 80, s); }
    // 0 default, 1 variable, 2 fixed.
    std::uint8_t pitch() const { return raw[97]; }
    void setPitch(std::uint8_t v) { raw[97] = v; }
    std::uint8_t style() const { return raw[98]; }
    void setStyle(std::uint8_t v) { raw[98] = v; }
};
static_assert(sizeof(FontRec) == 100);

// A printer description: names, three fonts, the device mode, the page-setup
// record with the margins, the names block, the number of report columns.
struct PrinterInfoBlock {
    static constexpr std::size_t Size = 9600;
    static constexpr std::size_t NameField = 81;
    static constexpr std::size_t DevModeAt = 552;       // fixed part, 220 bytes
    static constexpr std::size_t DevModeFixed = 220;
    static constexpr std::size_t DriverDataAt = 772;    // driver-private, never interpreted
    static constexpr std::size_t DriverDataMax = 8193;
    static constexpr std::size_t DevModeArea = 8416;    // 552 .. 8967
    static constexpr std::size_t PageSetupAt = 8968;    // 128 bytes
    static constexpr std::size_t PageSetupSize = 128;
    static constexpr std::size_t DevNamesAt = 9096;
    static constexpr std::size_t DevNamesSize = 496;
    // Page-setup flag: margins in hundredths of a millimetre.
    static constexpr std::uint32_t MarginsInHundredthsMm = 8;

    unsigned char head_[244];
    FontRec fonts[3];  // 0 big ("stor"), 1 medium ("mellan"), 2 small ("liten")
    unsigned char tail_[Size - 544];

    unsigned char* bytes() { return reinterpret_cast<unsigned char*>(this); }
    const unsigned char* bytes() const { return reinterpret_cast<const unsigned char*>(this); }

    std::string driverName() const { return cfgbytes::GetZ(bytes() + 0, NameField); }
    void setDriverName(std::string_view s) { cfgbytes::SetZ(bytes() + 0, NameField, s); }
    std::string deviceName() const { return cfgbytes::GetZ(bytes() + 81, NameField); }
    void setDeviceName(std::string_view s) { cfgbytes::SetZ(bytes() + 81, NameField, s); }
    std::string portName() const { return cfgbytes::GetZ(bytes() + 162, NameField); }
    void setPortName(std::string_view s) { cfgbytes::SetZ(bytes() + 162, NameField, s); }

    FontRec& bigFont() { return fonts[0]; }
    FontRec& mediumFont() { return fonts[1]; }
    FontRec& smallFont() { return fonts[2]; }
    const FontRec& bigFont() const { return fonts[0]; }
    const FontRec& mediumFont() const { return fonts[1]; }
    const FontRec& smallFont() const { return fonts[2]; }

    // 1 when the device data were captured (any non-zero value counts).
    bool stored() const { return bytes()[544] != 0; }
    void setStored(bool v) { bytes()[544] = v ? 1 : 0; }

    // --- the device mode (wide-character layout) ---
    // The device name inside the device mode (32 UTF-16 units).
    std::u16string devModeDeviceName() const;
    void setDevModeDeviceName(std::u16string_view s);
    std::uint16_t devModeSize() const { return cfgbytes::GetU16(bytes() + DevModeAt + 68); }
    void setDevModeSize(std::uint16_t v) { cfgbytes::SetU16(bytes() + DevModeAt + 68, v); }
    std::uint16_t devModeSpecVersion() const { return cfgbytes::GetU16(bytes() + DevModeAt + 64); }
    void setDevModeSpecVersion(std::uint16_t v) { cfgbytes::SetU16(bytes() + DevModeAt + 64, v); }
    // Size of the driver-private data as stored (may be damaged).
    std::uint16_t driverExtraRaw() const { return cfgbytes::GetU16(bytes() + DevModeAt + 70); }
    // The same, clamped to what the block can hold.
    std::size_t driverExtra() const { return driverExtraRaw() <= DriverDataMax ? driverExtraRaw() : 0; }
    void setDriverExtra(std::uint16_t v) { cfgbytes::SetU16(bytes() + DevModeAt + 70, v); }
    std::uint32_t devModeFields() const { return cfgbytes::GetU32(bytes() + DevModeAt + 72); }
    void setDevModeFields(std::uint32_t v) { cfgbytes::SetU32(bytes() + DevModeAt + 72, v); }
    // 1 portrait, 2 landscape.
    std::int16_t orientation() const { return cfgbytes::GetI16(bytes() + DevModeAt + 76); }
    void setOrientation(std::int16_t v) { cfgbytes::SetI16(bytes() + DevModeAt + 76, v); }
    // Windows paper number (9 = A4).
    std::int16_t paperSize() const { return cfgbytes::GetI16(bytes() + DevModeAt + 78); }
    void setPaperSize(std::int16_t v) { cfgbytes::SetI16(bytes() + DevModeAt + 78, v); }
    std::int16_t copies() const { return cfgbytes::GetI16(bytes() + DevModeAt + 86); }
    void setCopies(std::int16_t v) { cfgbytes::SetI16(bytes() + DevModeAt + 86, v); }
    // Positive: horizontal resolution in dots per inch; negative: a draft setting.
    std::int16_t printQuality() const { return cfgbytes::GetI16(bytes() + DevModeAt + 90); }
    void setPrintQuality(std::int16_t v) { cfgbytes::SetI16(bytes() + DevModeAt + 90, v); }
    std::int16_t yResolution() const { return cfgbytes::GetI16(bytes() + DevModeAt + 96); }
    void setYResolution(std::int16_t v) { cfgbytes::SetI16(bytes() + DevModeAt + 96, v); }

    // --- the page-setup record ---
    std::uint32_t pageSetupFlags() const { return cfgbytes::GetU32(bytes() + PageSetupAt + 32); }
    void setPageSetupFlags(std::uint32_t v) { cfgbytes::SetU32(bytes() + PageSetupAt + 32, v); }
    std::int32_t paperWidth() const { return cfgbytes::GetI32(bytes() + PageSetupAt + 36); }
    std::int32_t paperHeight() const { return cfgbytes::GetI32(bytes() + PageSetupAt + 40); }
    void setPaperExtent(std::int32_t w, std::int32_t h) {
        cfgbytes::SetI32(bytes() + PageSetupAt + 36, w);
        cfgbytes::SetI32(bytes() + PageSetupAt + 40, h);
    }
    std::int32_t marginLeft() const { return cfgbytes::GetI32(bytes() + PageSetupAt + 60); }
    std::int32_t marginTop() const { return cfgbytes::GetI32(bytes() + PageSetupAt + 64); }
    std::int32_t marginRight() const { return cfgbytes::GetI32(bytes() + PageSetupAt + 68); }
    std::int32_t marginBottom() const { return cfgbytes::GetI32(bytes() + PageSetupAt + 72); }
    void setMargins(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);

    // Number of report columns as stored, and clamped to 1..9.
    std::int32_t columnCountRaw() const { return cfgbytes::GetI32(bytes() + 9592); }
    int columnCount() const {
        const std::int32_t c = columnCountRaw();
        return c < 1 ? 1 : (c > 9 ? 9 : static_cast<int>(c));
    }
    void setColumnCount(std::int32_t v) { cfgbytes::SetI32(bytes() + 9592, v); }
};
static_assert(sizeof(PrinterInfoBlock) == 9600);
static_assert(offsetof(PrinterInfoBlock, fonts) == 244);

// A label sheet, continuous labels or giro forms; lengths in 0.1 mm.
struct LabelSettingBlock {
    static constexpr std::size_t Size = 9776;
    unsigned char head_[40];
    PrinterInfoBlock printer;  // label printer and the three label fonts
    unsigned char tail_[Size - 9640];

    unsigned char* bytes() { return reinterpret_cast<unsigned char*>(this); }
    const unsigned char* bytes() const { return reinterpret_cast<const unsigned char*>(this); }

    std::int32_t EtXmarg() const { return cfgbytes::GetI32(bytes() + 0); }   // left margin
    void setEtXmarg(std::int32_t v) { cfgbytes::SetI32(bytes() + 0, v); }
    std::uint16_t EtYh() const { return cfgbytes::GetU16(bytes() + 4); }     // label height
    void setEtYh(std::uint16_t v) { cfgbytes::SetU16(bytes() + 4, v); }
    std::uint16_t EtYdeln() const { return cfgbytes::GetU16(bytes() + 6); }  // row pitch
    void setEtYdeln(std::uint16_t v) { cfgbytes::SetU16(bytes() + 6, v); }
    std::uint16_t EtXdeln() const { return cfgbytes::GetU16(bytes() + 8); }  // column pitch
    void setEtXdeln(std::uint16_t v) { cfgbytes::SetU16(bytes() + 8, v); }
    std::uint16_t EtXw() const { return cfgbytes::GetU16(bytes() + 10); }    // label width
    void setEtXw(std::uint16_t v) { cfgbytes::SetU16(bytes() + 10, v); }
    std::int32_t EtYmarg() const { return cfgbytes::GetI32(bytes() + 12); }  // top margin
    void setEtYmarg(std::int32_t v) { cfgbytes::SetI32(bytes() + 12, v); }
    std::uint16_t EtXn() const { return cfgbytes::GetU16(bytes() + 18); }    // labels across
    void setEtXn(std::uint16_t v) { cfgbytes::SetU16(bytes() + 18, v); }
    std::uint16_t EtYn() const { return cfgbytes::GetU16(bytes() + 20); }    // label rows
    void setEtYn(std::uint16_t v) { cfgbytes::SetU16(bytes() + 20, v); }
    // Copies of each label; 0 or less: ask when printing starts.
    std::int32_t Etcopies() const { return cfgbytes::GetI32(bytes() + 9640); }
    void setEtcopies(std::int32_t v) { cfgbytes::SetI32(bytes() + 9640, v); }
};
static_assert(sizeof(LabelSettingBlock) == 9776);
static_assert(offsetof(LabelSettingBlock, printer) == 40);

// Paged reports: footer, printer with fonts, margins and columns, end pictures.
struct PrintSettingBlock {
    static constexpr std::size_t Size = 16016;
    static constexpr int PictureCount = 5;
    unsigned char head_[1096];
    PrinterInfoBlock printer;
    unsigned char tail_[Size - 10696];

    unsigned char* bytes() { return reinterpret_cast<unsigned char*>(this); }
    const unsigned char* bytes() const { return reinterpret_cast<const unsigned char*>(this); }

    // Footer text of every report page (at most 64 characters).
    std::string fottext() const { return cfgbytes::GetCounted(bytes() + 1026, 64); }
    void setFottext(std::string_view s) { cfgbytes::SetCounted(bytes() + 1026, 64, s); }
    // Option bytes 1..21 (kept, not read by this system).
    std::uint8_t option(int k) const { return (k >= 1 && k <= 21) ? bytes()[10696 + k - 1] : 0; }
    void setOption(int k, std::uint8_t v) { if (k >= 1 && k <= 21) bytes()[10696 + k - 1] = v; }
    // End picture k = 0..4: file name, active, size divisor (raw and clamped to 1..9).
    std::string pictureFile(int k) const;
    bool setPictureFile(int k, std::string_view path);  // false: over 1024 bytes, refused
    bool pictureActive(int k) const;
    void setPictureActive(int k, bool v);
    std::int32_t pictureDivisorRaw(int k) const;
    int pictureDivisor(int k) const;
    void setPictureDivisor(int k, std::int32_t v);
};
static_assert(sizeof(PrintSettingBlock) == 16016);
static_assert(offsetof(PrintSettingBlock, printer) == 1096);

// The main block: selected settings, data directories, setting names, window.
struct ConfigMainBlock {
    static constexpr std::size_t Size = 60352;
    static constexpr int SlotCount = 31;  // program slots 0..30
    unsigned char raw[Size];

    unsigned char* bytes() { return raw; }
    const unsigned char* bytes() const { return raw; }

    // Number of the club (database) in use.
    std::int32_t clubNumber() const { return cfgbytes::GetI32(raw + 4); }
    void setClubNumber(std::int32_t v) { cfgbytes::SetI32(raw + 4, v); }
    // Selected settings 1..10 (a stored value outside that range counts as 1).
    int selectedLabelSetting() const { return (raw[8] >= 1 && raw[8] <= 10) ? raw[8] : 1; }
    void setSelectedLabelSetting(int n) { raw[8] = static_cast<unsigned char>(n); }
    int selectedPrintSetting() const { return (raw[9] >= 1 && raw[9] <= 10) ? raw[9] : 1; }
    void setSelectedPrintSetting(int n) { raw[9] = static_cast<unsigned char>(n); }
    // Computer name (at most 31 characters).
    std::string computerName() const { return cfgbytes::GetCounted(raw + 3085, 31); }
    void setComputerName(std::string_view s) { cfgbytes::SetCounted(raw + 3085, 31, s); }
    // The data directory in use.
    std::string currentDataDir() const { return cfgbytes::GetZ(raw + 5167, 1025); }
    bool setCurrentDataDir(std::string_view p) { return cfgbytes::SetPath(raw + 5167, p); }
    // Folder last used for import and export files.
    std::string exchangeFolder() const { return cfgbytes::GetZ(raw + 6192, 1025); }
    bool setExchangeFolder(std::string_view p) { return cfgbytes::SetPath(raw + 6192, p); }
    // Flag of the exchange import, stored back unchanged.
    std::uint8_t importFlag() const { return raw[7217]; }
    void setImportFlag(std::uint8_t v) { raw[7217] = v; }
    // Per program slot s = 0..30: remembered club number and data directory.
    std::int32_t slotClubNumber(int s) const;
    void setSlotClubNumber(int s, std::int32_t v);
    std::string slotDataDir(int s) const;
    bool setSlotDataDir(int s, std::string_view p);
    // Names of the settings, n = 1..10 (at most 40 characters); entry 0 is the
    // communication setting.
    std::string commSettingName() const { return cfgbytes::GetCounted(raw + 59359, 40); }
    void setCommSettingName(std::string_view s) { cfgbytes::SetCounted(raw + 59359, 40, s); }
    std::string labelSettingName(int n) const;
    void setLabelSettingName(int n, std::string_view s);
    std::string printSettingName(int n) const;
    void setPrintSettingName(int n, std::string_view s);
    // Page the settings dialog shows first: 1 reports, 2 labels.
    std::int32_t settingsPage() const { return cfgbytes::GetI32(raw + 60220); }
    void setSettingsPage(std::int32_t v) { cfgbytes::SetI32(raw + 60220, v); }
    // Form scale in percent.
    std::int16_t formScale() const { return cfgbytes::GetI16(raw + 60224); }
    void setFormScale(std::int16_t v) { cfgbytes::SetI16(raw + 60224, v); }
    // Main window geometry; 0 means not set.
    std::int32_t windowLeft() const { return cfgbytes::GetI32(raw + 60228); }
    void setWindowLeft(std::int32_t v) { cfgbytes::SetI32(raw + 60228, v); }
    std::int32_t windowTop() const { return cfgbytes::GetI32(raw + 60232); }
    void setWindowTop(std::int32_t v) { cfgbytes::SetI32(raw + 60232, v); }
    std::int32_t windowWidth() const { return cfgbytes::GetI32(raw + 60236); }
    void setWindowWidth(std::int32_t v) { cfgbytes::SetI32(raw + 60236, v); }
    std::int32_t windowHeight() const { return cfgbytes::GetI32(raw + 60240); }
    void setWindowHeight(std::int32_t v) { cfgbytes::SetI32(raw + 60240, v); }
};
static_assert(sizeof(ConfigMainBlock) == 60352);

#pragma pack(pop)

// --- the file ---
constexpr std::size_t ConfigFileSize = 318272;
constexpr std::size_t MainConfigOffset = 0;
// Offsets of label setting n and print setting n, n = 1..10.
constexpr std::size_t LabelSettingOffset(int n) { return 50576 + 9776 * static_cast<std::size_t>(n); }
constexpr std::size_t PrintSettingOffset(int n) { return 142096 + 16016 * static_cast<std::size_t>(n); }
static_assert(LabelSettingOffset(1) == 60352);
static_assert(LabelSettingOffset(10) + LabelSettingBlock::Size == PrintSettingOffset(1));
static_assert(PrintSettingOffset(1) == 158112);
static_assert(PrintSettingOffset(10) + PrintSettingBlock::Size == ConfigFileSize);

// --- globals ---
extern ConfigMainBlock* MainConfig;     // nullptr before initdefprini and after ExitConfig
extern LabelSettingBlock* LabelConfig;  // the selected label setting
extern PrintSettingBlock* PrintConfig;  // the selected print setting
extern PrinterInfoBlock* PrinterInfo;   // the printer current at start
extern PrinterInfoBlock DefaultPrinter; // the system's default printer as found at start
extern TLongPathName ConfigFileName;
extern bool UseConfigFile;
extern bool ConfigFileOpen;
extern TLongPathName DataRootDir;       // .../KanvoW64/data below the documents folder
extern CountedStr<10> CompanyFolderName; // "qvkdata" until the main window sets "KanvoW64"
extern AppSlot CurrentAppSlot;           // OwnAppSlot unless initdefprini is told otherwise

// --- folders ---
// The documents folder; empty: $XDG_DOCUMENTS_DIR, else $HOME/Documents.
// The Qt side passes QStandardPaths::DocumentsLocation here.
void SetDocumentsFolder(std::string folder);
// The folder that holds the configuration folder: $XDG_CONFIG_HOME when it is an
// absolute path, else $HOME/.config.
std::string ConfigHomeFolder();
std::string DocumentsFolder();

// --- the printer system behind the configuration ---
// Installed by the Qt side (base/ui/printer.h). Without one there is no printer
// and the default description is that of a PDF file.
class PrinterSystem {
public:
    virtual ~PrinterSystem() = default;
    // Describes the printer current for this run into rec (gettheprinter);
    // false leaves rec unchanged.
    virtual bool DescribeCurrent(PrinterInfoBlock& rec) = 0;
    // Describes the system's default printer (a PDF file when there is none).
    virtual bool DescribeDefault(PrinterInfoBlock& rec) = 0;
    // Makes the printer named in rec current; false when it cannot be selected.
    virtual bool Select(const PrinterInfoBlock& rec) = 0;
};
void SetPrinterSystem(PrinterSystem* system);  // nullptr: none
PrinterSystem* InstalledPrinterSystem();

// The fields of a printer description that this system reads and writes.
// Lengths in hundredths of a millimetre; names in the file system's bytes.
struct PrinterDescription {
    std::string driver, device, port;  // device = the print queue; empty: the default printer
    std::int16_t orientation = 1;      // 1 portrait, 2 landscape
    std::int16_t paper = 9;            // Windows paper number
    std::int16_t resolution = 1200;    // dots per inch
    std::int32_t paperWidth = 21000, paperHeight = 29700;
    std::int32_t marginLeft = 0, marginTop = 0, marginRight = 0, marginBottom = 0;
};
// Device-mode field bits.
constexpr std::uint32_t DmOrientation = 0x1, DmPaperSize = 0x2, DmCopies = 0x100,
                        DmPrintQuality = 0x400, DmYResolution = 0x2000;
// Writes a description into rec: names, the device-mode fields, the page-setup
// record (flags 8: hundredths of a millimetre) and the names block; fonts and
// column count stay. The driver-private bytes stay when rec already describes
// the same device, and are cleared for another one.
void WritePrinterDescription(const PrinterDescription& d, PrinterInfoBlock& rec);
// Reads those fields; margins stored in thousandths of an inch are converted,
// a print quality that is not positive gives resolution 0.
PrinterDescription ReadPrinterDescription(const PrinterInfoBlock& rec);

// The description of printing to a PDF file: device name empty, A4 portrait,
// 1200 dots per inch, page-setup margins in hundredths of a millimetre.
void DescribePdfPrinter(PrinterInfoBlock& rec);

// --- start and end ---
// Reads the file or rebuilds it with defaults, loads the selected settings,
// selects the stored report printer and enters the slot's data directory.
void initdefprini(AppSlot slot, bool useFile, std::string_view name);
// Writes the main block and the two selected settings (a temporary file renamed
// over the old one), frees the blocks and makes the start printer current again.
void ExitConfig();

// --- block access for the settings dialog (n = 1..10) ---
bool OpenConfigFile();
void CloseConfigFile();
void ReadMainConfig();
void WriteMainConfig();
void ReadLabelSetting(int n);
void WriteLabelSetting(int n);
void ReadPrintSetting(int n);
void WritePrintSetting(int n);

// --- defaults ---
void MainConfigDefaults();
void CommSettingDefaults();
void LabelSettingDefaults(int n);  // into *LabelConfig and the name into *MainConfig
void PrintSettingDefaults(int n);  // into *PrintConfig and the name into *MainConfig
// The same into given blocks.
void LabelSettingDefaultsInto(int n, LabelSettingBlock& block, ConfigMainBlock& main);
void PrintSettingDefaultsInto(int n, PrintSettingBlock& block, ConfigMainBlock& main);
// The default footer text (52 characters).
std::string DefaultFooterText();
// The maker's addresses that the link labels and the about boxes open:
// placeholders in the reserved example domains, kept here beside the footer.
inline constexpr std::string_view MakerWebAddress = "www.kanvow64.example";
inline constexpr std::string_view MakerMailAddress = "kontakt@kanvow64.example";
inline constexpr std::string_view MakerSupportMailAddress = "support@kanvow64.example";
inline constexpr std::string_view MakerManualFolder = "https://www.kanvow64.example/manual/";
inline constexpr std::string_view MakerManualFile = "medlemszelm.html";

// --- printers ---
void gettheprinter(PrinterInfoBlock& rec);
bool getdefdevmode(PrinterInfoBlock& rec);
void Setdefdevmode(const PrinterInfoBlock& rec);
// Selects the printer of *PrintConfig; false when it cannot be selected.
bool SelectStoredPrinter();
// Builds the wide-character names block at 9096 from the three names.
void MakeDevNames(PrinterInfoBlock& rec);
// Reads the three names from a names block of `size` bytes; offsets outside the
// block give empty names. Each name is cut to 80 bytes.
void DevNamesToNames(const unsigned char* devnames, std::size_t size, std::string& driver,
                     std::string& device, std::string& port);

// --- data directory ---
// Enters dir (when not empty); the current directory then goes into dir and
// into the main block's data directory in use. A failure puts "Kan ej byta till
// biblioteket ..." into the message line.
void ChangeToDataDir(TLongPathName& dir);
