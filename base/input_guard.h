#pragma once
// The check of text typed or pasted into an edit. Every edit whose text is
// kept as Windows-1252 refuses characters without a Windows-1252 form. An
// edit bound to a stored record field also guards against the Windows-1252
// characters whose bytes are DOS letter codes: the system reads such a text
// as DOS code page 850 on every read and would garble it. Of these, the
// typographic quotes ‚ „ ‘ ’ ” (and “ with them) become the plain ' and ",
// and † Ž ™ š (and the unassigned 0x81, 0x8F, 0x90) are refused. Passwords,
// mail texts and file names never pass the DOS-code test: they use AnsiText.
// The Qt edits use it through base/ui/field_edit.h.
#include <string>
#include <string_view>

enum class InputKind {
    RecordField,  // a stored record field: Windows-1252 and the DOS-code guard
    AnsiText,     // any other Windows-1252 text: only the Windows-1252 test
};

enum class InputRefusal {
    None,
    NoAnsiForm,     // the character has no Windows-1252 form
    DosLetterCode,  // its Windows-1252 byte is a DOS letter code
};

struct InputCheck {
    std::u32string text;      // the input with the quotes made plain
    InputRefusal refusal = InputRefusal::None;
    char32_t refused = 0;     // the first refused character
    bool ok() const { return refusal == InputRefusal::None; }
};

// True for the twelve Windows-1252 bytes that read as DOS letters.
bool IsDosLetterByte(unsigned char b);

// Checks a text as typed into an edit of the kind.
InputCheck CheckInput(std::u32string_view text, InputKind kind);
