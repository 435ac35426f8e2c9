/*
 * Moves the values of a page between the view's controls, the one current block in memory and that
 * setting's slot in the configuration file. Saving runs from the controls through the block to the
 * file, loading the other way; since a load or a new showing overwrites the controls, the edits
 * must be taken from them first. Numbers are clamped and texts cut on their way into the block.
 * Tabs count from 0 and settings from 1, hence the "+ 1" in the calls. A message waits in
 * MessageLine until a page is shown.
 */
#include "print/print_settings.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "base/beep.h"
#include "base/codepage.h"
#include "base/messages.h"

namespace {

bool SettingOk(int n) { return n >= 1 && n <= KonfigModel::Settings; }
// Brings any tab number into 0..9, so that the setting number made from it by adding 1 stays
// within 1..10.
int ClampTab(int tab) { return std::clamp(tab, 0, KonfigModel::Settings - 1); }
int Clamp(int v, SpinRange r) { return std::clamp(v, r.low, r.high); }

std::string Cut(std::string_view s, std::size_t n) { return std::string(s.substr(0, std::min(s.size(), n))); }

// The device name inside the device mode, for showing.
std::string DeviceModeName(const PrinterInfoBlock& rec) {
    std::string r;
    // Surrogate halves are not looked up but shown as '?', so a character stored as a pair gives
    // two of them.
    for (char16_t c : rec.devModeDeviceName()) {
        const int b = (c >= 0xD800 && c <= 0xDFFF) ? -1 : UnicodeToAnsi(c);
        r.push_back(b < 0 ? '?' : static_cast<char>(b));
    }
    return r;
}

std::array<std::string, 3> FontTexts(const PrinterInfoBlock& rec) {
    return {FontDescription(rec.fonts[0]), FontDescription(rec.fonts[1]), FontDescription(rec.fonts[2])};
}

bool IsFile(const std::string& path) {
    std::error_code ec;
    // The form with an error code does not throw when the path cannot be examined; such a path
    // simply counts as no file.
    return !path.empty() && std::filesystem::is_regular_file(std::filesystem::path(path), ec);
}

} // namespace

std::string FontDescription(const FontRec& rec) {
    return "(" + std::to_string(rec.size()) + ") \"" + rec.faceName() + "\"";
}

bool HasPictureExtension(std::string_view path, const std::vector<std::string>& formats) {
    const std::size_t slash = path.find_last_of('/');
    // Only the part after the last slash is searched, so the dot in "/a.b/pic" is not taken for
    // the start of an extension.
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    // A name without a dot, or with nothing after its last dot ("pic."), has no extension to
    // compare.
    if (dot == std::string_view::npos || dot + 1 == name.size()) return false;
    std::string ext(name.substr(dot + 1));
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes above 127 can be where char is signed.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return std::find(formats.begin(), formats.end(), ext) != formats.end();
}

KonfigModel::KonfigModel(KonfigView& view) : view_(view) {}

void KonfigModel::Create() {
    if (!MainConfig) return;
    reportTab_ = MainConfig->selectedPrintSetting() - 1;
    labelTab_ = MainConfig->selectedLabelSetting() - 1;
    // Page numbers are stored from 1: 2 is the label page, and any other value opens the report
    // page.
    page_ = MainConfig->settingsPage() == 2 ? LabelPage : ReportPage;
    // Without the file the pages show the settings in memory, so that a
    // close does not store empty controls into them.
    if (!LoadReportSlot(reportTab_ + 1)) ShowReportSetting();
    if (!LoadLabelSlot(labelTab_ + 1)) ShowLabelSetting();
}

std::string KonfigModel::ReportTabText(int tab) const {
    return MainConfig ? MainConfig->printSettingName(ClampTab(tab) + 1) : std::string();
}

std::string KonfigModel::LabelTabText(int tab) const {
    return MainConfig ? MainConfig->labelSettingName(ClampTab(tab) + 1) : std::string();
}

std::string KonfigModel::computerName() const { return MainConfig ? MainConfig->computerName() : std::string(); }

void KonfigModel::ShowNewMessage() {
    // A text equal to the last one shown is neither shown nor beeped again, so repeated showing of
    // a page with the same unloadable picture stays quiet.
    if (MessageLine.view() == LastMessageLine.view()) return;
    LastMessageLine = MessageLine;
    view_.ShowNewMessage(MessageLine.view());
    ErrorBeep();
}

void KonfigModel::ShowReportSetting() {
    if (!MainConfig || !PrintConfig) return;
    const int n = MainConfig->selectedPrintSetting();
    if (SettingOk(n)) {
        ReportPageValues v;
        v.footer = PrintConfig->fottext();
        v.name = MainConfig->printSettingName(n);
        v.printer = DeviceModeName(PrintConfig->printer);
        v.fontText = FontTexts(PrintConfig->printer);
        // The raw stored number may lie outside what the control accepts, so it is brought into
        // 1..9 before it is shown; the divisors below are treated alike.
        v.columns = Clamp(PrintConfig->printer.columnCountRaw(), ColumnRange);
        for (int k = 1; k <= 4; ++k) {
            v.active[k] = PrintConfig->pictureActive(k);
            v.divisor[k] = Clamp(PrintConfig->pictureDivisorRaw(k), DivisorRange);
        }
        view_.PutReportPage(v);
        // Picture 0 is shown too, although the page values carry switches and divisors for 1..4
        // only. This must come before ShowNewMessage, which passes on the message a failed picture
        // leaves.
        for (int k = 0; k <= 4; ++k) ShowEndPicture(k);
    }
    ShowNewMessage();
}

void KonfigModel::ShowLabelSetting() {
    if (!MainConfig || !LabelConfig) return;
    const int n = MainConfig->selectedLabelSetting();
    if (SettingOk(n)) {
        const LabelSettingBlock& b = *LabelConfig;
        LabelPageValues v;
        v.name = MainConfig->labelSettingName(n);
        v.printer = DeviceModeName(b.printer);
        v.fontText = FontTexts(b.printer);
        v.across = b.EtXn();
        v.copies = b.Etcopies();
        v.rows = b.EtYn();
        v.top = b.EtYmarg();
        v.left = b.EtXmarg();
        v.height = b.EtYh();
        v.width = b.EtXw();
        v.rowPitch = b.EtYdeln();
        v.columnPitch = b.EtXdeln();
        view_.PutLabelPage(v);
    }
    ShowNewMessage();
}

void KonfigModel::ShowEndPicture(int k) {
    if (!PrintConfig || k < 0 || k > 4) return;
    const std::string path = PrintConfig->pictureFile(k);
    // An empty path, or one whose file is gone, falls back to the built-in picture without a
    // message; only a file that is there and does not load gives one.
    if (!IsFile(path)) {
        view_.ShowPictureResource(k);
        return;
    }
    if (!view_.ShowPictureFile(k, path)) MessageLine = Cut("kan ej ladda filen \"" + PathForDisplay(path) + "\"", 160);
}

bool KonfigModel::SaveReportSlot(int n) {
    if (!SettingOk(n) || !MainConfig || !PrintConfig) return true;
    MainConfig->setSelectedPrintSetting(n);
    // Takes the edits before anything is written: the block must hold them when WritePrintSetting
    // is called.
    const ReportPageValues v = view_.TakeReportPage();
    PrintConfig->setFottext(Cut(v.footer, 64));
    MainConfig->setPrintSettingName(n, Cut(v.name, 40));
    PrintConfig->printer.setColumnCount(Clamp(v.columns, ColumnRange));
    for (int k = 1; k <= 4; ++k) {
        PrintConfig->setPictureDivisor(k, Clamp(v.divisor[k], DivisorRange));
        PrintConfig->setPictureActive(k, v.active[k]);
    }
    // When the file does not open, the edits still stand in the current block in memory.
    if (OpenConfigFile()) {
        MainConfig->setSelectedPrintSetting(n);
        WritePrintSetting(n);
        CloseConfigFile();
    }
    return true;
}

bool KonfigModel::SaveLabelSlot(int n) {
    if (!SettingOk(n) || !MainConfig || !LabelConfig) return true;
    const LabelPageValues v = view_.TakeLabelPage();
    LabelSettingBlock& b = *LabelConfig;
    MainConfig->setLabelSettingName(n, Cut(v.name, 40));
    // Clamps before narrowing to 16 bits: a height of -1 becomes 0, where the bare cast would give
    // 65535.
    auto u16 = [](int value, SpinRange r) { return static_cast<std::uint16_t>(Clamp(value, r)); };
    b.setEtXn(u16(v.across, AcrossRange));
    b.setEtcopies(Clamp(v.copies, CopiesRange));
    b.setEtYn(u16(v.rows, RowsRange));
    b.setEtYmarg(Clamp(v.top, MarginRange));
    b.setEtXmarg(Clamp(v.left, MarginRange));
    b.setEtYh(u16(v.height, SizeRange));
    b.setEtXw(u16(v.width, SizeRange));
    b.setEtYdeln(u16(v.rowPitch, SizeRange));
    b.setEtXdeln(u16(v.columnPitch, SizeRange));
    if (OpenConfigFile()) {
        MainConfig->setSelectedLabelSetting(n);
        WriteLabelSetting(n);
        CloseConfigFile();
    }
    return true;
}

bool KonfigModel::LoadReportSlot(int n) {
    if (!SettingOk(n) || !MainConfig || !OpenConfigFile()) return false;
    ReadPrintSetting(n);
    CloseConfigFile();
    // The number changes only after the file was opened, and before the page is shown, because
    // ShowReportSetting takes the setting's name by it.
    MainConfig->setSelectedPrintSetting(n);
    ShowReportSetting();
    return true;
}

bool KonfigModel::LoadLabelSlot(int n) {
    if (!SettingOk(n) || !MainConfig || !OpenConfigFile()) return false;
    ReadLabelSetting(n);
    CloseConfigFile();
    MainConfig->setSelectedLabelSetting(n);
    ShowLabelSetting();
    return true;
}

void KonfigModel::ChangeReportTab(int tab) {
    tab = ClampTab(tab);
    if (tab == reportTab_) return;
    // The old setting must be saved first, since reading the new one replaces the only block in
    // memory. The tab number follows only when the load succeeds, so a later save still goes to
    // the slot whose values are shown.
    SaveReportSlot(reportTab_ + 1);
    if (LoadReportSlot(tab + 1)) reportTab_ = tab;
}

void KonfigModel::ChangeLabelTab(int tab) {
    tab = ClampTab(tab);
    if (tab == labelTab_) return;
    SaveLabelSlot(labelTab_ + 1);
    if (LoadLabelSlot(tab + 1)) labelTab_ = tab;
}

void KonfigModel::ChangePage(int page) {
    // Any number other than LabelPage means the report page.
    page = page == LabelPage ? LabelPage : ReportPage;
    if (page == page_) return;
    // The page left keeps its choices: its setting is saved, and the page
    // shown again is not read back from the file.
    if (page_ == ReportPage) SaveReportSlot(reportTab_ + 1);
    else SaveLabelSlot(labelTab_ + 1);
    page_ = page;
}

void KonfigModel::ReportFontButton(int which) {
    if (!PrintConfig || which < 0 || which > 2) return;
    // Saves the controls first, because the showing at the end refills them from the block and
    // would lose edits not yet taken. The font is chosen after this save, so it stands in the
    // block in memory until the next save.
    SaveReportSlot(MainConfig->selectedPrintSetting());
    view_.ChooseFont(PrintConfig->printer.fonts[which]);
    ShowReportSetting();
}

void KonfigModel::LabelFontButton(int which) {
    if (!LabelConfig || which < 0 || which > 2) return;
    // The same order as for the report font: take the edits, let the dialog change the block, then
    // show the block again.
    SaveLabelSlot(MainConfig->selectedLabelSetting());
    view_.ChooseFont(LabelConfig->printer.fonts[which]);
    ShowLabelSetting();
}

void KonfigModel::ReportPrinterButton() {
    if (!PrintConfig) return;
    SaveReportSlot(MainConfig->selectedPrintSetting());
    view_.ChoosePrinter(PrintConfig->printer);
    ShowReportSetting();
}

void KonfigModel::LabelPrinterButton() {
    if (!LabelConfig) return;
    SaveLabelSlot(MainConfig->selectedLabelSetting());
    view_.ChoosePrinter(LabelConfig->printer);
    ShowLabelSetting();
}

void KonfigModel::EndPictureClick(int k) {
    // Picture 0 is refused here, while ChooseEndPicture itself accepts it.
    if (!PrintConfig || k < 1 || k > 4) return;
    SaveReportSlot(MainConfig->selectedPrintSetting());
    ChooseEndPicture(k);
    ShowReportSetting();
}

void KonfigModel::ChooseEndPicture(int k) {
    if (!PrintConfig || k < 0 || k > 4) return;
    const std::vector<std::string> formats = view_.PictureFormats();
    for (;;) {
        const std::optional<std::string> chosen = view_.ChoosePictureFile(PrintConfig->pictureFile(k));
        if (!chosen) {
            // Cancel takes the picture away: printing uses the built-in one.
            PrintConfig->setPictureFile(k, "");
            return;
        }
        // A file of another format opens the dialog again, starting from the path still stored;
        // the loop ends with a cancel or with a file whose extension fits.
        if (!HasPictureExtension(*chosen, formats)) continue;
        // A path that does not fit is refused, never cut.
        if (!PrintConfig->setPictureFile(k, *chosen)) ShowPathTooLong(*chosen);
        return;
    }
}

void KonfigModel::Close(std::string_view computerName) {
    // Both pages are saved whichever is showing. Each save checks the configuration blocks itself,
    // so these calls can stand before the test of MainConfig.
    SaveReportSlot(reportTab_ + 1);
    SaveLabelSlot(labelTab_ + 1);
    if (!MainConfig) return;
    // Stored as 1 for the report page and 2 for the label page, the numbers Create reads back.
    MainConfig->setSettingsPage(page_ + 1);
    MainConfig->setComputerName(Cut(computerName, 31));
}
