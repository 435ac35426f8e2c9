/*
 * Copies the input in full, turning typographic quotes plain for record fields, and notes the
 * first character the edit must refuse.
 */
#include "base/input_guard.h"

#include "base/codepage.h"

bool IsDosLetterByte(unsigned char b) {
    switch (b) {
    case 0x8F: case 0x8E: case 0x99: case 0x86: case 0x84: case 0x94:
    case 0x90: case 0x82: case 0x9A: case 0x81: case 0x92: case 0x91:
        return true;
    default:
        return false;
    }
}

namespace {
char32_t PlainQuote(char32_t c) {
    switch (c) {
    case U'\u201A': case U'\u2018': case U'\u2019': return U'\'';
    case U'\u201E': case U'\u201C': case U'\u201D': return U'"';
    default: return c;
    }
}
} // namespace

InputCheck CheckInput(std::u32string_view text, InputKind kind) {
    InputCheck r;
    r.text.reserve(text.size());
    for (char32_t c : text) {
        // Comes before the tests because most of these quotes have DOS letter bytes, ’ being 0x92,
        // and would be refused otherwise.
        if (kind == InputKind::RecordField) c = PlainQuote(c);
        // Only the first refusal is kept; later characters are copied untested, so the text stays
        // complete.
        if (r.ok()) {
            const int b = UnicodeToAnsi(c);
            if (b < 0) {
                r.refusal = InputRefusal::NoAnsiForm;
                r.refused = c;
            } else if (kind == InputKind::RecordField && IsDosLetterByte(static_cast<unsigned char>(b))) {
                r.refusal = InputRefusal::DosLetterCode;
                r.refused = c;
            }
        }
        r.text.push_back(c);
    }
    return r;
}
