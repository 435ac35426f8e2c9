#pragma once
// The label register: up to 299 free label texts of the club (return
// addresses, stickers, pictures) in the register file "Etikett" of the data
// directory, the register binding that lists, adds, changes, deletes and
// prints them on label sheets, and the label dialog's logic. Texts are
// Windows-1252; a label's lines are separated by CR LF. A picture label holds
// "BITMAP" followed by the picture's path, converted to Windows-1252.
//
// The Qt side: print/ui/label_register_window.h (ShowEtikettRegister).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/counted.h"
#include "base/shared_types.h"
#include "base/window_base.h"
#include "registers/reg_form.h"
#include "storage/file_block.h"

using TEtikett = CountedStr<240>;

#pragma pack(push, 1)
struct TEtikettRec {
    std::int32_t DataStatus;  // 0 for a record in use
    TEtikett Etk;             // the label text, lines separated by CR LF
    unsigned char pad[3];
};
#pragma pack(pop)
static_assert(sizeof(TEtikettRec) == 248);
static_assert(offsetof(TEtikettRec, Etk) == 4);
static_assert(offsetof(TEtikettRec, pad) == 245);

// At most this many labels in the register.
constexpr int MaxLabels = 299;
// The text an empty label is stored with.
inline constexpr const char* EmptyLabelText = "XXX";

// The current label: read, edited, stored and printed from here.
extern TEtikettRec CurEtikett;
extern FileBlockPtr EtikettFile;  // the open label file, null when none
extern bool EtikettFileOpen;

// The key of a label as it is stored: its first line cut to 30 characters,
// "XXX" for an empty text.
std::string LabelKey(std::string_view text);

// --- file layer (outcome in IsamSuccess) ---
// Opens "Etikett" in the data directory dir, created when it does not exist;
// EtikettFileOpen tells the outcome; CurEtikett is cleared.
void OpenEtikettFile(const std::string& dir);
// The same in the data directory of the installed club data (none
// installed: the file stays closed).
void OpenEtikettFile();
void CloseEtikettFile();
void NewEtikettRec();
// The register's navigation step, into CurEtikett.
void SelectEtikett(FixtRtnTypes mode, std::string_view key, std::int32_t& rec, bool& exists, bool& fileEnd);
// Stores CurEtikett, a new label (add) or over record rec; an empty text is
// stored as "XXX". A key that another label holds is refused (IsamSuccess
// false, the message line says so) and nothing is stored.
void StoreEtikett(bool add, std::int32_t& rec);
void PutEtikett(std::int32_t rec);
// Takes the label's key out (record rec, or the label of key with FindRtn),
// and with removeRecord the label too ("Etikett ..., raderad..." in the
// message line).
void DeleteEtikett(FixtRtnTypes mode, std::string_view key, std::int32_t rec, bool removeRecord);
// The record that holds key, 0 when none (or no file is open).
std::int32_t EtikettKeyHolder(std::string_view key);
// Records in use, -1 when the file cannot be counted.
std::int32_t EtikettUsed();

// --- the register ---
std::string LabelRegisterCaption();  // "etikettegister"

class TEEtikettRegForm : public RegBinding {
public:
    // Makes the label dialog of an add (true) or a change on CurEtikett.
    std::function<std::unique_ptr<RegEditDialog>(bool add)> makeDialog;

    std::string FormRegStr() override;
    // CurEtikett becomes a new label; true (full) at 299 labels, or when the
    // file cannot be counted.
    bool CheckBeforeAdding() override;
    int DoTheDialog(TERegFormDlg& form, bool add, int ix, std::int32_t rec) override;
    void FixtSelect(FixtRtnTypes rtn, std::string_view key, std::int32_t& rc, bool& exists, bool& fileEnd) override;
    bool PutRecSelect(std::int32_t rec) override;
    bool AddRecSelect(bool recs, std::int32_t& rec) override;
    bool DelRecSelect(FixtRtnTypes rtn, std::string_view key, std::int32_t rec, bool recs) override;
    // The selected labels on label sheets.
    bool StartPrint(TERegFormDlg& form) override;
    void StopPrint(TERegFormDlg& form) override;
    void DoThePrint(TERegFormDlg& form, int i, int n) override;
};

// --- the label dialog ("etikett") ---

// Where the picture of a label stands.
enum class LabelPicture {
    None,     // a text label: the picture is left as it is
    Missing,  // a picture label whose file does not exist
    Present,  // a picture label whose file exists (path: its UTF-8 path)
};

class TEtikettDlg {
public:
    // Takes the copy of CurEtikett for Cancel.
    TEtikettDlg();

    TEtikettRec tmpEtikett;
    // The copies edit ("1" at first) and the picture formats the chooser
    // lists (extensions without the dot; the view puts in what Qt reads).
    std::string copiesText = "1";
    std::vector<std::string> pictureFormats{"bmp", "jpg", "jpeg", "png"};

    // The memo text of CurEtikett, lines separated by '\n'.
    std::string MemoText() const;
    // CurEtikett's text := the memo's lines each followed by CR LF, cut to 240.
    void TakeEtikettText(std::string_view memo);

    // OK: takes the text; false (the dialog stays open, message for the
    // status bar) when another label holds the key it will be stored under.
    bool Ok(std::string_view memo, std::string& message);
    // Cancel: CurEtikett as it was when the dialog opened.
    void Cancel();

    // "S&kriv": takes the text and prints the label n times (n from the start
    // of the copies text; nothing when n < 1). The number of jobs started
    // (0 or 1) for tests.
    int Print(WindowHandle owner, std::string_view memo);

    // The picture of CurEtikett; path gets the picture's UTF-8 path, message
    // the status text when it is missing ("kan ej ladda filen ...", beep).
    LabelPicture ShowEtikettPicture(std::string& path, std::string& message) const;
    // The status text for a picture that exists but does not load.
    static std::string PictureLoadFailed(std::string_view ansiFile);

    // The picture chooser's request filter ("bilder|*.bmp;*.jpg...").
    std::string PictureFilter() const;
    // A chosen picture (UTF-8 path as the file system has it): CurEtikett :=
    // "BITMAP" and the path. False, with a message and nothing changed, when
    // the path has no Windows-1252 form or does not fit in the label.
    bool TakePicture(std::string_view utf8Path, std::string& message);
    // The chooser itself, through the program's file dialog; true when a
    // picture was taken (message: why a chosen one was refused).
    bool ChoosePicture(WindowHandle owner, std::string& message);
};
