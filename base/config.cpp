/*
 * Keeps the program's settings in memory blocks and in one binary file of fixed length, and finds
 * the folders and printer they refer to. initdefprini must run first: it describes the printers,
 * sets the paths, creates the blocks and loads them, or fills them with defaults when the file
 * cannot be used. The Read and Write functions move single blocks through the shared descriptor
 * g_fd between OpenConfigFile and CloseConfigFile. ExitConfig merges the blocks into a full image,
 * replaces the file in one step and frees the blocks.
 */
#include "base/config.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "base/codepage.h"
#include "base/end_program.h"
#include "base/messages.h"
#include "base/text.h"

// ---------------------------------------------------------------- bytes ---

namespace cfgbytes {

std::int32_t GetI32(const unsigned char* p) { return static_cast<std::int32_t>(GetU32(p)); }
void SetI32(unsigned char* p, std::int32_t v) { SetU32(p, static_cast<std::uint32_t>(v)); }
// Low byte first, put together byte by byte, so the result depends on neither the host's byte
// order nor the alignment of p. The bytes 01 02 00 00 give 1 + 2 * 256 = 513.
std::uint32_t GetU32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
void SetU32(unsigned char* p, std::uint32_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}
std::int16_t GetI16(const unsigned char* p) { return static_cast<std::int16_t>(GetU16(p)); }
void SetI16(unsigned char* p, std::int16_t v) { SetU16(p, static_cast<std::uint16_t>(v)); }
std::uint16_t GetU16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
void SetU16(unsigned char* p, std::uint16_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

// The first byte holds the length and the text follows without a terminator. A stored length above
// cap is cut to cap, so a damaged length byte cannot lead past the field.
std::string GetCounted(const unsigned char* p, std::size_t cap) {
    const std::size_t n = std::min<std::size_t>(p[0], cap);
    return std::string(reinterpret_cast<const char*>(p + 1), n);
}

// Text longer than cap is cut. Bytes after the new text keep their old values, since the length
// byte tells where it ends. cap must be at most 255 to fit that byte.
void SetCounted(unsigned char* p, std::size_t cap, std::string_view s) {
    const std::size_t n = std::min(s.size(), cap);
    p[0] = static_cast<unsigned char>(n);
    if (n) std::memcpy(p + 1, s.data(), n);
}

std::string GetZ(const unsigned char* p, std::size_t field) {
    const char* c = reinterpret_cast<const char*>(p);
    return std::string(c, strnlen(c, field - 1));
}

void SetZ(unsigned char* p, std::size_t field, std::string_view s) {
    // One byte is kept for the terminator. With field 4 and the four bytes of "abå", n starts at
    // 3, where s[3] is the second half of å, so n drops to 2 and "ab" is stored.
    std::size_t n = std::min(s.size(), field - 1);
    // Never leave half a UTF-8 character behind.
    if (n < s.size())
        while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    std::memset(p, 0, field);
    if (n) std::memcpy(p, s.data(), n);
}

// A path is refused rather than cut, because a shortened path would name another place. On false
// the field is unchanged.
bool SetPath(unsigned char* p, std::string_view s) {
    if (s.size() > LongPathMax) return false;
    SetZ(p, LongPathMax + 1, s);
    return true;
}

} // namespace cfgbytes

std::string PathForDisplay(std::string_view path) { return Utf8ToAnsi(path, '?'); }

namespace {

using namespace cfgbytes;

// Joins surrogate pairs and turns a lone surrogate into '?'. D83D DE00 gives 0x10000 + (0x3D <<
// 10) + 0x200 = 0x1F600.
std::string Utf16ToUtf8(std::u16string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = U'?';
        }
        AppendUtf8(out, c);
    }
    return out;
}

std::u16string Utf8ToUtf16(std::string_view s) {
    std::u16string out;
    std::size_t i = 0;
    while (i < s.size()) {
        char32_t c;
        if (!DecodeUtf8(s, i, c)) { out += u'?'; continue; }
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

// Cuts UTF-8 at max bytes without splitting a character.
std::string CutUtf8(std::string s, std::size_t max) {
    if (s.size() <= max) return s;
    // s[max] exists because s is longer than max. If it is a continuation byte the cut would fall
    // inside a character, so n moves back to that character's first byte.
    std::size_t n = max;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    s.resize(n);
    return s;
}

// Messages that carry paths or printer names are Windows-1252 throughout, so
// they skip the DOS code-page test.
void MessageLineText(const std::string& text) { ShowMessagePlain(1, text); }
void InfoBox(const std::string& text) { ShowMessagePlain(201, text); }

} // namespace

void ShowPathTooLong(std::string_view path) {
    InfoBox(Ansi("Sökvägen är för lång (högst 1024 tecken): \"") + PathForDisplay(path) + "\"");
}

// -------------------------------------------------------------- blocks ---

std::u16string PrinterInfoBlock::devModeDeviceName() const {
    std::u16string s;
    for (int i = 0; i < 32; ++i) {
        const char16_t c = GetU16(bytes() + DevModeAt + 2 * i);
        if (!c) break;
        s += c;
    }
    return s;
}

void PrinterInfoBlock::setDevModeDeviceName(std::u16string_view s) {
    std::memset(bytes() + DevModeAt, 0, 64);
    const std::size_t n = std::min<std::size_t>(s.size(), 31);
    for (std::size_t i = 0; i < n; ++i) SetU16(bytes() + DevModeAt + 2 * i, s[i]);
}

// Four consecutive 32-bit values in the page setup area. Their unit follows from the page setup
// flags, which are not touched here, so flags and margins must be kept in step.
void PrinterInfoBlock::setMargins(std::int32_t left, std::int32_t top, std::int32_t right,
                                  std::int32_t bottom) {
    SetI32(bytes() + PageSetupAt + 60, left);
    SetI32(bytes() + PageSetupAt + 64, top);
    SetI32(bytes() + PageSetupAt + 68, right);
    SetI32(bytes() + PageSetupAt + 72, bottom);
}

namespace {
bool PictureIndexOk(int k) { return k >= 0 && k < PrintSettingBlock::PictureCount; }
// A picture record takes 1032 bytes: a path field of 1025, the active flag at 1025 and the divisor
// at 1028. Picture 2 starts at 10720 + 2064 = 12784.
std::size_t PictureAt(int k) { return 10720 + 1032 * static_cast<std::size_t>(k); }
bool SettingOk(int n) { return n >= 1 && n <= 10; }
bool SlotOk(int s) { return s >= 0 && s < ConfigMainBlock::SlotCount; }
} // namespace

std::string PrintSettingBlock::pictureFile(int k) const {
    return PictureIndexOk(k) ? GetZ(bytes() + PictureAt(k), 1025) : std::string();
}
bool PrintSettingBlock::setPictureFile(int k, std::string_view path) {
    return PictureIndexOk(k) && SetPath(bytes() + PictureAt(k), path);
}
bool PrintSettingBlock::pictureActive(int k) const {
    return PictureIndexOk(k) && bytes()[PictureAt(k) + 1025] != 0;
}
void PrintSettingBlock::setPictureActive(int k, bool v) {
    if (PictureIndexOk(k)) bytes()[PictureAt(k) + 1025] = v ? 1 : 0;
}
std::int32_t PrintSettingBlock::pictureDivisorRaw(int k) const {
    return PictureIndexOk(k) ? GetI32(bytes() + PictureAt(k) + 1028) : 0;
}
// The stored value may be anything, so it is held to 1..9: 0 gives 1 and 12 gives 9. An index out
// of range gives 1.
int PrintSettingBlock::pictureDivisor(int k) const {
    const std::int32_t d = pictureDivisorRaw(k);
    return d < 1 ? 1 : (d > 9 ? 9 : static_cast<int>(d));
}
void PrintSettingBlock::setPictureDivisor(int k, std::int32_t v) {
    if (PictureIndexOk(k)) SetI32(bytes() + PictureAt(k) + 1028, v);
}

std::int32_t ConfigMainBlock::slotClubNumber(int s) const {
    return SlotOk(s) ? GetI32(raw + 7220 + 4 * s) : 0;
}
void ConfigMainBlock::setSlotClubNumber(int s, std::int32_t v) {
    if (SlotOk(s)) SetI32(raw + 7220 + 4 * s, v);
}
std::string ConfigMainBlock::slotDataDir(int s) const {
    return SlotOk(s) ? GetZ(raw + 7344 + 1025 * s, 1025) : std::string();
}
bool ConfigMainBlock::setSlotDataDir(int s, std::string_view p) {
    return SlotOk(s) && SetPath(raw + 7344 + 1025 * s, p);
}
// A name takes 41 bytes (length byte and 40 characters) and settings count from 1, so the base
// lies one name early: setting 1 is at 59359 + 41 = 59400.
std::string ConfigMainBlock::labelSettingName(int n) const {
    return SettingOk(n) ? GetCounted(raw + 59359 + 41 * n, 40) : std::string();
}
void ConfigMainBlock::setLabelSettingName(int n, std::string_view s) {
    if (SettingOk(n)) SetCounted(raw + 59359 + 41 * n, 40, s);
}
std::string ConfigMainBlock::printSettingName(int n) const {
    return SettingOk(n) ? GetCounted(raw + 59769 + 41 * n, 40) : std::string();
}
void ConfigMainBlock::setPrintSettingName(int n, std::string_view s) {
    if (SettingOk(n)) SetCounted(raw + 59769 + 41 * n, 40, s);
}

// ------------------------------------------------------------- globals ---

ConfigMainBlock* MainConfig = nullptr;
LabelSettingBlock* LabelConfig = nullptr;
PrintSettingBlock* PrintConfig = nullptr;
PrinterInfoBlock* PrinterInfo = nullptr;
// The default settings start as copies of this block, so it must be filled before they are built.
PrinterInfoBlock DefaultPrinter{};
TLongPathName ConfigFileName{};
bool UseConfigFile = false;
bool ConfigFileOpen = false;
TLongPathName DataRootDir{};
CountedStr<10> CompanyFolderName("qvkdata");
AppSlot CurrentAppSlot = OwnAppSlot;

namespace {

std::unique_ptr<ConfigMainBlock> g_main;
std::unique_ptr<LabelSettingBlock> g_label;
std::unique_ptr<PrintSettingBlock> g_print;
std::unique_ptr<PrinterInfoBlock> g_printerInfo;
// Descriptor of the open settings file, or -1. ConfigFileOpen must change together with it.
int g_fd = -1;
std::string g_documents;
// Whether a rebuild may put a new file in place: only where none was, or
// over a file that was read and found to have another length. A file that is
// there but cannot be opened stays untouched.
bool g_mayReplace = false;

void FreeBlocks() {
    MainConfig = nullptr;
    LabelConfig = nullptr;
    PrintConfig = nullptr;
    PrinterInfo = nullptr;
    g_main.reset();
    g_label.reset();
    g_print.reset();
    g_printerInfo.reset();
}

// At program end no pointer is left to freed blocks.
struct Finalisation {
    // g_finalisation is declared after the owning pointers, so it is destroyed before them.
    ~Finalisation() { FreeBlocks(); }
} g_finalisation;

// The printer system without any printer: printing goes to a PDF file.
class PdfOnlyPrinterSystem : public PrinterSystem {
public:
    bool DescribeCurrent(PrinterInfoBlock& rec) override { DescribePdfPrinter(rec); return true; }
    bool DescribeDefault(PrinterInfoBlock& rec) override { DescribePdfPrinter(rec); return true; }
    // A record that names a device cannot be selected here, which makes initdefprini tell the user
    // that the stored printer is not available.
    bool Select(const PrinterInfoBlock& rec) override { return rec.deviceName().empty(); }
};
PdfOnlyPrinterSystem g_pdfOnly;
PrinterSystem* g_printers = nullptr;

PrinterSystem& Printers() { return g_printers ? *g_printers : g_pdfOnly; }

} // namespace

void SetPrinterSystem(PrinterSystem* system) { g_printers = system; }
PrinterSystem* InstalledPrinterSystem() { return g_printers; }

// ------------------------------------------------------------- folders ---

namespace {

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// XDG_DOCUMENTS_DIR from user-dirs.dirs ("$HOME/Dokument" and the like).
std::string UserDirsDocuments() {
    const std::string home = Env("HOME");
    std::ifstream in(ConfigHomeFolder() + "/user-dirs.dirs");
    std::string line;
    // A line that gives no absolute path is passed over and the search goes on. With HOME=/home/u
    // the value "$HOME/Dokument" becomes /home/u/Dokument.
    while (std::getline(in, line)) {
        const std::string key = "XDG_DOCUMENTS_DIR=";
        if (line.rfind(key, 0) != 0) continue;
        std::string v = line.substr(key.size());
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        if (v.rfind("$HOME", 0) == 0) v = home + v.substr(5);
        if (!v.empty() && v[0] == '/') return v;
    }
    return {};
}

std::string StripTrailingSlash(std::string p) {
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

} // namespace

void SetDocumentsFolder(std::string folder) { g_documents = std::move(folder); }

// A relative XDG_CONFIG_HOME is ignored. The result is empty when HOME is unset too, and
// SetUpConfigFileName then builds a relative name.
std::string ConfigHomeFolder() {
    const std::string xdg = Env("XDG_CONFIG_HOME");
    if (!xdg.empty() && xdg[0] == '/') return StripTrailingSlash(xdg);
    const std::string home = Env("HOME");
    return home.empty() ? std::string() : StripTrailingSlash(home) + "/.config";
}

// The first usable source wins: the folder from SetDocumentsFolder, the environment,
// user-dirs.dirs, then Documents under HOME. Relative values from the environment and the file are
// passed over. Without HOME the last step gives an empty string.
std::string DocumentsFolder() {
    if (!g_documents.empty()) return StripTrailingSlash(g_documents);
    const std::string xdg = Env("XDG_DOCUMENTS_DIR");
    if (!xdg.empty() && xdg[0] == '/') return StripTrailingSlash(xdg);
    const std::string fromFile = UserDirsDocuments();
    if (!fromFile.empty()) return StripTrailingSlash(fromFile);
    const std::string home = Env("HOME");
    return home.empty() ? std::string() : StripTrailingSlash(home) + "/Documents";
}

namespace {

bool IsDir(const std::string& p) {
    struct stat st {};
    return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakeDirs(const std::string& p) {
    std::error_code ec;
    std::filesystem::create_directories(p, ec);
    return IsDir(p);
}

std::string BaseName() { return AnsiToUtf8(CompanyFolderName.view()); }

// Makes the settings folder when it is missing and sets ConfigFileName. With XDG_CONFIG_HOME=/c
// and base b the name becomes /c/b/b.P64. A folder that cannot be made is reported, but the name
// is set all the same.
void SetUpConfigFileName() {
    std::string name = ConfigHomeFolder();
    const std::string base = BaseName();
    if (!name.empty() && !IsDir(name + "/" + base)) {
        if (!MakeDirs(name + "/" + base))
            InfoBox("kan inte skapa path \"" + PathForDisplay(name) + "\" ");
    }
    if (!name.empty()) name += "/";
    name += base;
    if (!name.empty()) name += "/";
    name += base + ".P64";
    if (!ConfigFileName.assign(name)) {
        ShowPathTooLong(name);
        // An empty name makes the later open and write steps give up.
        ConfigFileName.assign("");
    }
}

// Makes the text and data folders side by side and stores the data one as DataRootDir, which
// MainConfigDefaults uses as the data directory. A folder that could not be made shows up later,
// when ChangeToDataDir cannot enter it.
void SetUpDataRootDir() {
    std::string root = DocumentsFolder();
    if (!root.empty() && !IsDir(root + "/KanvoW64")) MakeDirs(root + "/KanvoW64");
    if (!root.empty()) root += "/";
    root += "KanvoW64";
    if (!root.empty()) {
        if (!IsDir(root + "/text")) MakeDirs(root + "/text");
        if (!IsDir(root + "/data")) MakeDirs(root + "/data");
        root += "/data";
    }
    if (!DataRootDir.assign(root)) {
        ShowPathTooLong(root);
        DataRootDir.assign("");
    }
}

} // namespace

// ---------------------------------------------------------- file access ---

namespace {

// Loops because pread may return fewer bytes than asked, and repeats the call after a signal. An
// end of file before n bytes counts as failure. The offset is explicit, so the descriptor's own
// position does not matter.
bool ReadFully(int fd, std::size_t off, void* buf, std::size_t n) {
    auto* p = static_cast<unsigned char*>(buf);
    std::size_t done = 0;
    while (done < n) {
        const ssize_t r = pread(fd, p + done, n - done, static_cast<off_t>(off + done));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        done += static_cast<std::size_t>(r);
    }
    return true;
}

bool WriteFully(int fd, std::size_t off, const void* buf, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(buf);
    std::size_t done = 0;
    while (done < n) {
        const ssize_t r = pwrite(fd, p + done, n - done, static_cast<off_t>(off + done));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        done += static_cast<std::size_t>(r);
    }
    return true;
}

// Reads a block in full or leaves `block` as it was.
template <class Block>
bool ReadBlock(std::size_t off, Block& block) {
    if (g_fd < 0) return false;
    auto tmp = std::make_unique<Block>();
    // sizeof(Block) is also the length in the file, so the block types must keep their exact size
    // and plain byte layout.
    if (!ReadFully(g_fd, off, tmp.get(), sizeof(Block))) return false;
    std::memcpy(&block, tmp.get(), sizeof(Block));
    return true;
}

template <class Block>
bool WriteBlock(std::size_t off, const Block& block) {
    return g_fd >= 0 && WriteFully(g_fd, off, &block, sizeof(Block));
}

std::string ConfigDir() {
    const std::string name(ConfigFileName.view());
    const auto slash = name.rfind('/');
    return slash == std::string::npos ? std::string(".") : (slash == 0 ? "/" : name.substr(0, slash));
}

// The rename is recorded in the folder, so the folder is synced apart from the file. A failure is
// ignored, since the new file is already in place.
void SyncDir(const std::string& dir) {
    const int d = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d >= 0) {
        fsync(d);
        close(d);
    }
}

// Writes the whole file through a temporary file in the same folder that is
// renamed over the old one, so a crash leaves either the old or the new file.
bool WriteFileAtomically(const std::vector<unsigned char>& image, mode_t mode) {
    const std::string name(ConfigFileName.view());
    if (name.empty()) return false;
    std::string tmpl = name + ".tmpXXXXXX";
    const int fd = mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0) return false;
    // mkostemp creates the file for its owner only, so the wanted mode is set here. fsync comes
    // before the rename, or a crash could leave the final name on incomplete data.
    bool ok = WriteFully(fd, 0, image.data(), image.size()) && fchmod(fd, mode) == 0 && fsync(fd) == 0;
    ok = (close(fd) == 0) && ok;
    if (ok) ok = rename(tmpl.c_str(), name.c_str()) == 0;
    if (!ok) {
        unlink(tmpl.c_str());
        return false;
    }
    SyncDir(ConfigDir());
    return true;
}

template <class Block>
void Put(std::vector<unsigned char>& image, std::size_t off, const Block& block) {
    std::memcpy(image.data() + off, &block, sizeof(Block));
}

// The complete default file for the current main block's data directories.
std::vector<unsigned char> DefaultImage(ConfigMainBlock& main) {
    std::vector<unsigned char> image(ConfigFileSize, 0);
    auto label = std::make_unique<LabelSettingBlock>();
    auto print = std::make_unique<PrintSettingBlock>();
    for (int n = 1; n <= 10; ++n) {
        LabelSettingDefaultsInto(n, *label, main);
        Put(image, LabelSettingOffset(n), *label);
    }
    for (int n = 1; n <= 10; ++n) {
        PrintSettingDefaultsInto(n, *print, main);
        Put(image, PrintSettingOffset(n), *print);
    }
    // Building the settings has also put their default names into main, so main is copied into the
    // image last.
    Put(image, MainConfigOffset, main);
    return image;
}

// On true g_fd is open and the length is exact, so the blocks can be read at their fixed offsets.
// On false g_mayReplace tells RebuildWithDefaults whether it may put a file in place.
bool OpenAndCheckConfigFile() {
    g_mayReplace = false;
    if (!UseConfigFile) return false;
    CloseConfigFile();
    const std::string name(ConfigFileName.view());
    if (name.empty()) return false;
    // O_NONBLOCK keeps open from waiting when the name belongs to a device or the like; the
    // S_ISREG test then turns it down.
    const int fd = open(name.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        struct stat st {};
        // lstat, unlike stat, also finds a symbolic link whose target is gone, so such a link
        // counts as present and is not replaced.
        g_mayReplace = lstat(name.c_str(), &st) != 0 && errno == ENOENT;
        return false;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return false;
    }
    if (static_cast<std::size_t>(st.st_size) != ConfigFileSize) {
        close(fd);
        g_mayReplace = true;
        InfoBox("Versionskonflikt av konfigurationsfilen \"" + PathForDisplay(name) + Ansi("\" Nollställer. "));
        return false;
    }
    g_fd = fd;
    ConfigFileOpen = true;
    return true;
}

// Rebuilds the file (when it is used) and the blocks in memory with defaults.
void RebuildWithDefaults() {
    // Comes first because it clears the whole main block, to which DefaultImage then adds the
    // setting names. The last two calls fill the label and print blocks in memory for the selected
    // settings, which are both 1 by then.
    MainConfigDefaults();
    CommSettingDefaults();
    const std::vector<unsigned char> image = DefaultImage(*MainConfig);
    if (UseConfigFile && g_mayReplace) WriteFileAtomically(image, 0644);
    LabelSettingDefaults(MainConfig->selectedLabelSetting());
    PrintSettingDefaults(MainConfig->selectedPrintSetting());
}

} // namespace

bool OpenConfigFile() {
    CloseConfigFile();
    if (!UseConfigFile) return false;
    const std::string name(ConfigFileName.view());
    if (!name.empty()) {
        const int fd = open(name.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
        struct stat st {};
        // Unlike OpenAndCheckConfigFile this accepts a regular file of any length, so ExitConfig
        // compares the size itself.
        if (fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
            g_fd = fd;
            ConfigFileOpen = true;
        } else if (fd >= 0) {
            close(fd);
        }
    }
    return ConfigFileOpen;
}

void CloseConfigFile() {
    if (g_fd >= 0) {
        fsync(g_fd);
        close(g_fd);
    }
    g_fd = -1;
    ConfigFileOpen = false;
}

void ReadMainConfig() {
    if (!MainConfig) return;
    if (!ConfigFileOpen) {
        MainConfigDefaults();
        return;
    }
    // A failed read leaves the block as it was, without a message.
    ReadBlock(MainConfigOffset, *MainConfig);
}

void WriteMainConfig() {
    if (MainConfig && ConfigFileOpen) WriteBlock(MainConfigOffset, *MainConfig);
}

void ReadLabelSetting(int n) {
    // The label block holds one setting at a time, so reading n replaces the one held before.
    if (LabelConfig && ConfigFileOpen && SettingOk(n)) ReadBlock(LabelSettingOffset(n), *LabelConfig);
}

void WriteLabelSetting(int n) {
    if (!LabelConfig || !SettingOk(n)) return;
    if (!ConfigFileOpen) {
        LabelSettingDefaults(n);
        return;
    }
    WriteBlock(LabelSettingOffset(n), *LabelConfig);
}

void ReadPrintSetting(int n) {
    if (!PrintConfig || !SettingOk(n)) return;
    if (!ConfigFileOpen) {
        // This also puts the default name of setting n back into the main block.
        PrintSettingDefaults(n);
        return;
    }
    ReadBlock(PrintSettingOffset(n), *PrintConfig);
}

void WritePrintSetting(int n) {
    if (PrintConfig && ConfigFileOpen && SettingOk(n)) WriteBlock(PrintSettingOffset(n), *PrintConfig);
}

// ------------------------------------------------------------ defaults ---

namespace {

std::string TwoDigits(int n) { return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10); }

void SetFont(FontRec& f, std::string_view face, std::uint8_t style, std::int32_t height, std::int32_t size) {
    f.setFaceName(face);
    f.setStyle(style);
    f.setHeight(height);
    f.setSize(size);
}

// Row n - 1 holds what sets default label setting n apart; the values that the ten have in common
// are set in LabelSettingDefaultsInto.
struct LabelRow {
    const char* name;  // UTF-8
    std::int32_t left;
    std::uint16_t height, rowPitch, columnPitch, width;
    std::int32_t top;
    std::uint16_t field16, across, rows;
    std::uint8_t byte9644;
    std::int16_t paper;  // 0: not set
};

constexpr LabelRow kLabelRows[10] = {
    {"Laser 3x8", -50, 320, 360, 703, 600, -20, 30, 3, 8, 1, 0},
    {"Laser 6x8", 0, 370, 370, 349, 348, 0, 30, 6, 8, 1, 0},
    {"Laser 2x8", -30, 300, 356, 1060, 900, -10, 30, 2, 8, 1, 0},
    {"Löpande 2x12 I", -50, 230, 254, 1040, 900, 0, 0, 2, 11, 0, 40},
    {"Löpande 2x12 II", -100, 230, 254, 930, 750, 0, 0, 2, 11, 0, 40},
    {"Löpande 3x12", -100, 200, 254, 918, 800, 0, 0, 3, 11, 0, 40},
    {"Löpande 1x8", 80, 300, 380, 1810, 1790, -30, 0, 1, 8, 0, 40},
    {"Löpande 1x12 I", 190, 240, 254, 1800, 1750, -40, 0, 1, 12, 0, 40},
    {"Löpande 1x12 II", 70, 220, 254, 1910, 1850, -30, 0, 1, 12, 0, 40},
    {"Giroblanketter", 25, 1018, 1018, 1850, 1850, 10, 0, 1, 1, 0, 27},
};

constexpr const char* kPrintNames[10] = {
    "arial.stående", "arial.liggande", "Courier.stående", "Courier.liggande", "Arial.stående",
    "Arial.liggande", "Proprinter.A3.40,36,16", "quorvikdata", "quorvikdata", "quorvikdata",
};

} // namespace

std::string DefaultFooterText() { return "##www.kanvow64.example.se#kontakt@kanvow64.example##"; }

// Clears the block first, so fields not set below are zero or empty. DataRootDir and
// CurrentAppSlot must be ready before the call, because the data directories are filled from them.
void MainConfigDefaults() {
    if (!MainConfig) return;
    ConfigMainBlock& m = *MainConfig;
    std::memset(m.raw, 0, sizeof m.raw);
    m.setSelectedLabelSetting(1);
    m.setSelectedPrintSetting(1);
    SetPath(m.raw + 10, "c:\\windows\\command\\system32");
    SetPath(m.raw + 2060, "*.*");
    m.setComputerName("vremlodator.DatorID.ejdef");
    m.setCurrentDataDir(DataRootDir.view());
    m.setImportFlag(1);
    m.setSlotDataDir(CurrentAppSlot, DataRootDir.view());
    m.setCommSettingName(Ansi("Kommunikationsinställning default"));
    // These names are temporary during a rebuild: DefaultImage replaces them with those in
    // kLabelRows and kPrintNames.
    for (int n = 1; n <= 10; ++n) {
        m.setLabelSettingName(n, Ansi("Etikettinställning") + TwoDigits(n) + " default");
        m.setPrintSettingName(n, Ansi("Utskriftsinställning") + TwoDigits(n) + " default");
    }
    m.setSettingsPage(1);
    m.setFormScale(1);
}

void CommSettingDefaults() {
    // Replaces the name MainConfigDefaults gave, so it must run after it.
    if (MainConfig) MainConfig->setCommSettingName("Com3:96,n,8,1");
}

// Fills b and also writes the setting's name into main, so a caller that must keep its names
// passes a copy, as ExitConfig does. An n outside 1..10 changes nothing.
void LabelSettingDefaultsInto(int n, LabelSettingBlock& b, ConfigMainBlock& main) {
    if (!SettingOk(n)) return;
    std::memset(&b, 0, sizeof b);
    // Must come after the memset and before the margins, fonts and paper below, which change parts
    // of this copy.
    b.printer = DefaultPrinter;
    PrinterInfoBlock& p = b.printer;
    p.setMargins(0, 0, 0, 0);
    SetFont(p.bigFont(), "Courier New", FontRec::Bold, 16, 16);
    SetFont(p.mediumFont(), "Courier New", FontRec::Bold, 12, 12);
    SetFont(p.smallFont(), "Courier New", FontRec::Bold, 10, 10);
    p.setColumnCount(1);
    b.setEtcopies(1);
    SetI32(b.bytes() + 24, 10);
    SetI32(b.bytes() + 28, 10);
    b.bytes()[32] = 0;

    const LabelRow& r = kLabelRows[n - 1];
    main.setLabelSettingName(n, Ansi(r.name));
    b.setEtXmarg(r.left);
    b.setEtYh(r.height);
    b.setEtYdeln(r.rowPitch);
    b.setEtXdeln(r.columnPitch);
    b.setEtXw(r.width);
    b.setEtYmarg(r.top);
    SetU16(b.bytes() + 16, r.field16);
    b.setEtXn(r.across);
    b.setEtYn(r.rows);
    b.bytes()[9644] = r.byte9644;
    // 0 keeps the default printer's paper. Settings 4 to 9 get paper 40 and setting 10 gets paper
    // 27.
    if (r.paper) p.setPaperSize(r.paper);

    // Settings 4 and 5 replace the shared fonts from above, so this must stay below them.
    if (n == 4 || n == 5) {
        SetFont(p.bigFont(), "Courier 5cpi", FontRec::Bold, 16, 15);
        SetFont(p.mediumFont(), "Courier 10cpi", FontRec::Bold, 12, 15);
        SetFont(p.smallFont(), "Courier 17cpi", 0, 10, 15);
        for (FontRec& f : p.fonts) f.setPitch(2);
    }
    if (n == 10) {
        p.setOrientation(2);
        p.bigFont().setSize(16);
        p.mediumFont().setSize(14);
        p.smallFont().setSize(12);
    }
}

void PrintSettingDefaultsInto(int n, PrintSettingBlock& b, ConfigMainBlock& main) {
    if (!SettingOk(n)) return;
    std::memset(&b, 0, sizeof b);
    b.printer = DefaultPrinter;
    PrinterInfoBlock& p = b.printer;
    p.setMargins(500, 500, 100, 0);
    SetFont(p.bigFont(), "Arial", FontRec::Bold, 14, 14);
    SetFont(p.mediumFont(), "Arial", FontRec::Bold, 11, 11);
    SetFont(p.smallFont(), "Arial", FontRec::Bold, 8, 8);
    p.setColumnCount(1);
    b.setOption(2, 1);
    // Only picture 0 is active; the others get divisors but stay off through the memset.
    b.setPictureActive(0, true);
    b.setPictureDivisor(0, 6);
    b.setPictureDivisor(1, 4);
    for (int k = 2; k <= 4; ++k) b.setPictureDivisor(k, 5);
    b.setFottext(DefaultFooterText());

    main.setPrintSettingName(n, Ansi(kPrintNames[n - 1]));
    // Settings 2, 4 and 6 are landscape, as their names in kPrintNames say; the others are
    // portrait.
    p.setOrientation((n == 2 || n == 4 || n == 6) ? 2 : 1);
    if (n == 3) {
        for (FontRec& f : p.fonts) f.setFaceName("Courier New");
        p.bigFont().setSize(16);
        p.mediumFont().setSize(12);
        p.smallFont().setSize(8);
    } else if (n == 4) {
        for (FontRec& f : p.fonts) f.setFaceName("Courier New");
        p.bigFont().setSize(16);
        p.mediumFont().setSize(14);
        p.smallFont().setSize(10);
    }
}

void LabelSettingDefaults(int n) {
    if (LabelConfig && MainConfig) LabelSettingDefaultsInto(n, *LabelConfig, *MainConfig);
}

void PrintSettingDefaults(int n) {
    if (PrintConfig && MainConfig) PrintSettingDefaultsInto(n, *PrintConfig, *MainConfig);
}

// ------------------------------------------------------------ printers ---

void DescribePdfPrinter(PrinterInfoBlock& rec) {
    PrinterDescription d;
    d.driver = "PDF";
    WritePrinterDescription(d, rec);
}

// Turns a description into the full record: names, DEVMODE, page setup and DEVNAMES. The names
// must be set before MakeDevNames, which reads them back from rec.
void WritePrinterDescription(const PrinterDescription& d, PrinterInfoBlock& rec) {
    // Cut before it is compared with the stored name. Comparing the full text would take a longer
    // name for another printer each time and throw away its driver data.
    const std::string device = CutUtf8(d.device, 80);
    unsigned char* b = rec.bytes();
    if (rec.deviceName() != device || !rec.stored()) {
        // Another printer: its driver-private data would mean nothing to this one.
        std::memset(b + PrinterInfoBlock::DevModeAt, 0, PrinterInfoBlock::DevModeArea);
    }
    rec.setDriverName(d.driver);
    rec.setDeviceName(device);
    rec.setPortName(d.port);
    rec.setStored(true);
    rec.setDevModeDeviceName(Utf8ToUtf16(device));
    rec.setDevModeSpecVersion(0x0401);
    rec.setDevModeSize(PrinterInfoBlock::DevModeFixed);
    rec.setDriverExtra(static_cast<std::uint16_t>(rec.driverExtra()));
    // These bits tell a reader which DEVMODE members count. Earlier bits stay, and those for the
    // values set below are added.
    rec.setDevModeFields(rec.devModeFields() | DmOrientation | DmPaperSize | DmCopies | DmPrintQuality |
                         DmYResolution);
    rec.setOrientation(d.orientation == 2 ? 2 : 1);
    rec.setPaperSize(d.paper);
    rec.setCopies(1);
    rec.setPrintQuality(d.resolution);
    rec.setYResolution(d.resolution);

    // The area is rebuilt from zero, so flags, paper extent and margins must be set after this
    // line. The structure starts with its own size.
    std::memset(b + PrinterInfoBlock::PageSetupAt, 0, PrinterInfoBlock::PageSetupSize);
    SetU32(b + PrinterInfoBlock::PageSetupAt, PrinterInfoBlock::PageSetupSize);
    rec.setPageSetupFlags(PrinterInfoBlock::MarginsInHundredthsMm);
    rec.setPaperExtent(d.paperWidth, d.paperHeight);
    rec.setMargins(d.marginLeft, d.marginTop, d.marginRight, d.marginBottom);
    MakeDevNames(rec);
}

// The reverse of WritePrinterDescription. An orientation other than 2 becomes 1. A print quality
// of 0 or less becomes 0, because DEVMODE uses negative values for quality levels, not dots per
// inch.
PrinterDescription ReadPrinterDescription(const PrinterInfoBlock& rec) {
    PrinterDescription d;
    d.driver = rec.driverName();
    d.device = rec.deviceName();
    d.port = rec.portName();
    d.orientation = rec.orientation() == 2 ? 2 : 1;
    d.paper = rec.paperSize();
    d.resolution = rec.printQuality() > 0 ? rec.printQuality() : 0;
    const bool metric = rec.pageSetupFlags() & PrinterInfoBlock::MarginsInHundredthsMm;
    // Otherwise thousandths of an inch: 1/1000 in = 2.54/100 mm.
    auto mm100 = [metric](std::int32_t v) -> std::int32_t {
        if (metric) return v;
        // Rounds half away from zero: 500 thousandths of an inch give (127000 + 50) / 100 = 1270,
        // that is 12.70 mm. The product is taken in long long so that a large v cannot overflow
        // it.
        const long long x = static_cast<long long>(v) * 254;
        return static_cast<std::int32_t>((x >= 0 ? x + 50 : x - 50) / 100);
    };
    d.paperWidth = mm100(rec.paperWidth());
    d.paperHeight = mm100(rec.paperHeight());
    d.marginLeft = mm100(rec.marginLeft());
    d.marginTop = mm100(rec.marginTop());
    d.marginRight = mm100(rec.marginRight());
    d.marginBottom = mm100(rec.marginBottom());
    return d;
}

void gettheprinter(PrinterInfoBlock& rec) { Printers().DescribeCurrent(rec); }

bool getdefdevmode(PrinterInfoBlock& rec) {
    if (Printers().DescribeDefault(rec)) return true;
    MessageLine = "pagesetupdlg error: 0";
    return false;
}

void Setdefdevmode(const PrinterInfoBlock& rec) {
    if (rec.stored()) Printers().Select(rec);
    else MessageLine = "Error! Kan ej finna default skrivare.";
}

bool SelectStoredPrinter() { return PrintConfig && Printers().Select(PrintConfig->printer); }

// Builds a DEVNAMES structure: four 16-bit words (three offsets counted in characters and a flag
// word), then the three zero-ended names. "PDF" with an empty device and port gives the offsets 4,
// 8 and 9.
void MakeDevNames(PrinterInfoBlock& rec) {
    unsigned char* p = rec.bytes() + PrinterInfoBlock::DevNamesAt;
    std::memset(p, 0, PrinterInfoBlock::DevNamesSize);
    const std::u16string names[3] = {Utf8ToUtf16(rec.driverName()), Utf8ToUtf16(rec.deviceName()),
                                     Utf8ToUtf16(rec.portName())};
    std::size_t at = 4;  // in characters from the start of the structure
    for (int i = 0; i < 3; ++i) {
        const std::u16string& s = names[i];
        // The limit bounds the whole at 4 + 3 * 81 = 247 characters or 494 bytes, which
        // DevNamesSize must hold.
        const std::size_t n = std::min<std::size_t>(s.size(), 80);
        SetU16(p + 2 * i, static_cast<std::uint16_t>(at));
        for (std::size_t k = 0; k < n; ++k) SetU16(p + 2 * (at + k), s[k]);
        SetU16(p + 2 * (at + n), 0);
        at += n + 1;
    }
    SetU16(p + 6, 0);  // not the default printer
}

void DevNamesToNames(const unsigned char* devnames, std::size_t size, std::string& driver,
                     std::string& device, std::string& port) {
    std::string* out[3] = {&driver, &device, &port};
    // Cleared first, so a missing or too short block gives three empty names, and a bad offset
    // empties only its own name.
    for (int i = 0; i < 3; ++i) out[i]->clear();
    if (!devnames || size < 8) return;
    const std::size_t chars = size / 2;
    for (int i = 0; i < 3; ++i) {
        const std::size_t at = GetU16(devnames + 2 * i);
        // An offset below 4 would point into the header words, and one from chars upwards past the
        // block.
        if (at < 4 || at >= chars) continue;
        std::u16string s;
        for (std::size_t k = at; k < chars; ++k) {
            const char16_t c = GetU16(devnames + 2 * k);
            if (!c) break;
            s += c;
        }
        *out[i] = CutUtf8(Utf16ToUtf8(s), 80);
    }
}

// -------------------------------------------------------- data directory ---

void ChangeToDataDir(TLongPathName& dir) {
    // Moves the process to dir and then writes back where it really is. An empty dir means no
    // move. A failed move is reported, and dir becomes the folder the process was already in.
    const std::string wanted(dir.view());
    if (!wanted.empty() && chdir(wanted.c_str()) != 0) {
        // Saved at once, before building the message can change errno.
        const int err = errno;
        MessageLineText("Kan ej byta till biblioteket \"" + PathForDisplay(wanted) + "\" " + ZeroPadInt(err, 3));
    }
    std::vector<char> buf(4096);
    while (!getcwd(buf.data(), buf.size())) {
        // Only a too small buffer is worth another try, and growth stops once it is above 1 MiB.
        // On giving up, dir stays as it was.
        if (errno != ERANGE || buf.size() > (1u << 20)) return;
        buf.resize(buf.size() * 2);
    }
    const std::string cwd = StripTrailingSlash(buf.data());
    if (cwd.size() > LongPathMax) {
        ShowPathTooLong(cwd);
        return;
    }
    dir.assign(cwd);
    if (MainConfig) MainConfig->setCurrentDataDir(cwd);
}

// ------------------------------------------------------- start and end ---

void initdefprini(AppSlot slot, bool useFile, std::string_view /*name*/) {
    if (!MemoryAvailable(97472)) {
        ShowMessageCode(201, "Minnesbrist!!initdefprini");
        EndProgram(8);
    }
    // A second call starts over: changes still held in the old blocks are gone unless they were
    // saved before.
    CloseConfigFile();
    FreeBlocks();
    CurrentAppSlot = slot < ConfigMainBlock::SlotCount ? slot : OwnAppSlot;

    g_printerInfo = std::make_unique<PrinterInfoBlock>();
    PrinterInfo = g_printerInfo.get();
    gettheprinter(*PrinterInfo);
    g_main = std::make_unique<ConfigMainBlock>();
    g_label = std::make_unique<LabelSettingBlock>();
    g_print = std::make_unique<PrintSettingBlock>();
    MainConfig = g_main.get();
    LabelConfig = g_label.get();
    PrintConfig = g_print.get();
    // The default printer and the folder names must be ready before the file is tried, since
    // RebuildWithDefaults copies both into the settings.
    std::memset(&DefaultPrinter, 0, sizeof DefaultPrinter);
    getdefdevmode(DefaultPrinter);

    SetUpConfigFileName();
    SetUpDataRootDir();

    UseConfigFile = useFile;
    ConfigFileOpen = false;

    bool ok = false;
    if (useFile && OpenAndCheckConfigFile()) {
        // The main block is read first because it tells which label and print setting to load. One
        // failed read makes ok false, and the defaults then replace what was loaded.
        ok = ReadBlock(MainConfigOffset, *MainConfig) &&
             ReadBlock(LabelSettingOffset(MainConfig->selectedLabelSetting()), *LabelConfig) &&
             ReadBlock(PrintSettingOffset(MainConfig->selectedPrintSetting()), *PrintConfig);
    }
    CloseConfigFile();
    if (ok && !SelectStoredPrinter()) {
        // The settings stay; only this run prints elsewhere.
        const std::string device = PrintConfig->printer.deviceName();
        MessageLineText("Skrivaren \"" + PathForDisplay(device) +
                        Ansi("\" kan inte väljas, utskrift sker på standardskrivaren"));
    }
    // After a failed read of a file with the right length the file itself stays, because
    // g_mayReplace is then false.
    if (!ok) RebuildWithDefaults();

    TLongPathName dir{};
    // The stored directory may have gone since the last run, so the slot gets back the folder
    // ChangeToDataDir ended in.
    dir.assign(MainConfig->slotDataDir(CurrentAppSlot));
    ChangeToDataDir(dir);
    MainConfig->setSlotDataDir(CurrentAppSlot, dir.view());
}

void ExitConfig() {
    if (!MainConfig) return;
    if (UseConfigFile && OpenConfigFile()) {
        // Built from the file as it is now: the settings dialog may have
        // written other settings in place during the run.
        struct stat st {};
        std::vector<unsigned char> image;
        mode_t mode = 0644;
        if (fstat(g_fd, &st) == 0) {
            // The file's permissions carry over to its replacement; 07777 drops the file type
            // bits.
            mode = st.st_mode & 07777;
            if (static_cast<std::size_t>(st.st_size) == ConfigFileSize) {
                image.resize(ConfigFileSize);
                // A failed read is handled like a wrong length: the empty image makes the code
                // below start from the defaults.
                if (!ReadFully(g_fd, 0, image.data(), image.size())) image.clear();
            }
        }
        CloseConfigFile();
        if (image.empty()) {
            // DefaultImage writes default names into the main block it is given, so it gets a
            // copy. Otherwise the names in MainConfig would be lost just before they are saved.
            auto scratch = std::make_unique<ConfigMainBlock>(*MainConfig);
            image = DefaultImage(*scratch);
        }
        // The blocks in memory go over the image last, so they win over the file and the defaults.
        // Settings not selected keep what the image holds.
        Put(image, MainConfigOffset, *MainConfig);
        Put(image, LabelSettingOffset(MainConfig->selectedLabelSetting()), *LabelConfig);
        Put(image, PrintSettingOffset(MainConfig->selectedPrintSetting()), *PrintConfig);
        if (!WriteFileAtomically(image, mode))
            MessageLineText("Kan ej spara konfigurationsfilen \"" + PathForDisplay(ConfigFileName.view()) + "\"");
    }
    CloseConfigFile();
    // Copied before FreeBlocks frees the record, because Setdefdevmode still needs it to select
    // that printer again.
    const PrinterInfoBlock start = *PrinterInfo;
    FreeBlocks();
    Setdefdevmode(start);
}
