#pragma once
// The print and label settings dialog ("inställningar") without its window:
// the ten report settings and the ten label settings of the configuration
// file, and the computer name.
//
// Only the selected report and label setting are in memory (*PrintConfig,
// *LabelConfig); the others live in the file. Leaving a setting (another tab,
// another page, a button, closing) stores the page into the current block and
// writes it into its slot of the file; choosing a tab reads that slot. The
// main block's parts (names, selected numbers, the page shown, the computer
// name) stay in memory and reach the file when the program ends.
//
// The window is a KonfigView: the model puts values into it and takes the
// edited values back. Texts are Windows-1252; end-picture paths are the file
// system's bytes.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/config.h"

// What the report page shows and edits.
struct ReportPageValues {
    std::string name;     // "namn": the setting's name (40)
    std::string footer;   // "fottext" (64)
    std::string printer;  // "skrivarval": shown only
    int columns = 1;      // 1..9
    std::array<std::string, 3> fontText;  // big, medium, small, shown only
    // End pictures 1..4 (index 0 unused: picture 0 is not edited here).
    std::array<bool, 5> active{};
    std::array<int, 5> divisor{};
};

// What the label page shows and edits (lengths in 0.1 mm).
struct LabelPageValues {
    std::string name;     // "namn" (40)
    std::string printer;  // "skrivarval": shown only
    int across = 1, copies = 1, rows = 1;
    int top = 0, left = 0, height = 0, width = 0, rowPitch = 0, columnPitch = 0;
    std::array<std::string, 3> fontText;
};

// The ranges of the page's number fields; the four sizes stored unsigned
// cannot go below 0.
struct SpinRange {
    int low, high;
};
inline constexpr SpinRange ColumnRange{1, 9}, DivisorRange{1, 9}, MarginRange{-999, 9999},
    SizeRange{0, 9999}, CopiesRange{1, 99}, RowsRange{1, 99}, AcrossRange{1, 9};

class KonfigView {
public:
    virtual ~KonfigView() = default;
    // Fill the page's controls (fonts from the current block's FontRecs).
    virtual void PutReportPage(const ReportPageValues& values) = 0;
    virtual void PutLabelPage(const LabelPageValues& values) = 0;
    // The page's controls as edited now.
    virtual ReportPageValues TakeReportPage() = 0;
    virtual LabelPageValues TakeLabelPage() = 0;
    // End picture k: a file (false: it did not load, the image keeps what it
    // showed) or the built-in picture of the slot.
    virtual bool ShowPictureFile(int k, const std::string& path) = 0;
    virtual void ShowPictureResource(int k) = 0;
    // A new message into the dialog's status bar (Windows-1252).
    virtual void ShowNewMessage(std::string_view ansi) = 0;
    // The font dialog on rec; OK stores the chosen font into rec.
    virtual bool ChooseFont(FontRec& rec) = 0;
    // The printer dialog on rec; OK writes the chosen printer into rec.
    virtual bool ChoosePrinter(PrinterInfoBlock& rec) = 0;
    // The picture-file dialog starting at `current`; none: cancelled.
    virtual std::optional<std::string> ChoosePictureFile(const std::string& current) = 0;
    // The file-name extensions of the picture formats the program loads
    // (lower case, without the dot).
    virtual std::vector<std::string> PictureFormats() = 0;
};

// "(14) \"Arial\"": the size in points and the face name.
std::string FontDescription(const FontRec& rec);
// Whether the file name's extension is one of `formats` (any case).
bool HasPictureExtension(std::string_view path, const std::vector<std::string>& formats);

class KonfigModel {
public:
    static constexpr int Settings = 10;
    static constexpr int ReportPage = 0, LabelPage = 1;

    explicit KonfigModel(KonfigView& view);

    // Creation: tabs and page from the main block, then both settings read
    // from the file and shown.
    void Create();

    int reportTab() const { return reportTab_; }  // 0..9: setting reportTab + 1
    int labelTab() const { return labelTab_; }
    int page() const { return page_; }             // ReportPage or LabelPage
    // The texts of the tabs: the settings' names.
    std::string ReportTabText(int tab) const;
    std::string LabelTabText(int tab) const;
    std::string computerName() const;

    // The operations behind the controls (n = 1..10).
    void ShowReportSetting();
    void ShowLabelSetting();
    bool SaveReportSlot(int n);
    bool SaveLabelSlot(int n);
    bool LoadReportSlot(int n);  // false: the file could not be opened
    bool LoadLabelSlot(int n);
    void ShowEndPicture(int k);
    void ChooseEndPicture(int k);

    // A tab chosen: the setting left is saved, the new one read. When it
    // cannot be read the tab stays on the setting shown.
    void ChangeReportTab(int tab);
    void ChangeLabelTab(int tab);
    // Another page: the setting of the page left is saved.
    void ChangePage(int page);

    // Buttons and pictures: save, the dialog, show again.
    void ReportFontButton(int which);  // 0 big, 1 medium, 2 small
    void LabelFontButton(int which);
    void ReportPrinterButton();
    void LabelPrinterButton();
    void EndPictureClick(int k);  // 1..4

    // Closing (OK, Esc, the window's close button): both settings saved,
    // the page and the computer name into the main block.
    void Close(std::string_view computerName);

private:
    void ShowNewMessage();

    KonfigView& view_;
    int reportTab_ = 0;
    int labelTab_ = 0;
    int page_ = ReportPage;
};

// Texts of the dialog.
inline constexpr const char* KonfigCaption = "inställningar";
