/*
 * Routes each message by the hundreds of its code, to the shared MessageLine or to the installed
 * boxes. Texts are cut to their limit, converted from DOS letters unless a plain variant is used,
 * and then handed to ShowCut. The line variants may first load a preset into MessageLine and
 * afterwards reduce the button to true or false. The box pointer is kept without ownership, so it
 * must be removed before its object dies.
 */
#include "base/messages.h"

#include <algorithm>
#include <cstdio>

#include "base/codepage.h"
#include "base/text.h"

MyMsgStrng MessageLine{};
MyMsgStrng LastMessageLine{};

namespace {

MessageBoxes* g_boxes = nullptr;

std::string Cut(std::string_view text, std::size_t max) {
    return std::string(text.substr(0, std::min(text.size(), max)));
}

// The number right-aligned in 6 places; wider numbers keep every digit.
std::string Number6(int number) {
    std::string digits = std::to_string(number);
    if (digits.size() < 6) digits.insert(0, 6 - digits.size(), ' ');
    return digits;
}

// The DOS code-page codes of Å, Ä, Ö, å, ä, ö.
bool HoldsDosLetter(std::string_view text) {
    // The unsigned type matters: as a signed char, 0x8F would be negative and match none of the
    // labels below.
    for (unsigned char c : text) {
        switch (c) {
            // In Windows-1252 some of these codes are other signs, such as 0x84 and 0x94 for
            // quotation marks, so a text holding them would be converted by mistake; the plain
            // variants skip this test.
            case 0x8F: case 0x8E: case 0x99: case 0x86: case 0x84: case 0x94:
                return true;
            default:
                break;
        }
    }
    return false;
}

int ShowCut(int code, const std::string& text) {
    if (IsMessageLineCode(code)) {
        MessageLine = text;
        return MsgButtonOk;
    }
    const MessageBoxKind kind = MessageBoxKindOf(code);
    if (!g_boxes) {
        // No window system: keep the message visible somewhere.
        std::fprintf(stderr, "[%s] %s\n", MessageBoxCaption(kind), AnsiToUtf8(text).c_str());
        return MsgButtonFailed;
    }
    return g_boxes->Show(kind, text);
}

} // namespace

std::string MsgText(int number) {
    std::string_view listed;
    const bool found = LookupMsgText(number, listed);
    std::string text;
    // An unlisted 9500 gives "Btree: errornr=  9500"; the final cut to MsgTextMax counts the
    // prefix too.
    if (number >= 9500 && number <= 10499) {
        text = "Btree: ";
        if (found) text += listed;
        else text += "errornr=" + Number6(number);
    } else if (found) {
        text = listed;
    } else {
        text = Ansi("Okänt nummer i msgtextanrop= ") + Number6(number);
    }
    return Cut(text, MsgTextMax);
}

// Division truncates toward zero, so -99 to -1 also count as message-line codes.
bool IsMessageLineCode(int code) { return code / 100 == 0; }

MessageBoxKind MessageBoxKindOf(int code) {
    switch (code / 100) {
        case 1: return MessageBoxKind::Question;
        case 2: return MessageBoxKind::Info;
        case 3: return MessageBoxKind::AbortRetryIgnore;
        default: return MessageBoxKind::Error;
    }
}

const char* MessageBoxCaption(MessageBoxKind kind) {
    switch (kind) {
        case MessageBoxKind::Question: return "??";
        case MessageBoxKind::Info: return "info";
        case MessageBoxKind::AbortRetryIgnore:
        case MessageBoxKind::Error: break;
    }
    return "error";
}

void SetMessageBoxes(MessageBoxes* boxes) { g_boxes = boxes; }
MessageBoxes* InstalledMessageBoxes() { return g_boxes; }

int ShowMessageCode(int code, std::string_view text) {
    std::string t = Cut(text, MessageTextMax);
    // The second cut holds the limit whatever length the conversion returns.
    if (HoldsDosLetter(t)) t = Cut(DosToAnsi(t), MessageTextMax);
    return ShowCut(code, t);
}

int ShowMessagePlain(int code, std::string_view text) {
    return ShowCut(code, Cut(text, MessageTextMax));
}

namespace {
bool ShowLine(int code, bool plain) {
    // The last two digits choose the preset and the hundreds the display: 107 asks text 324 as a
    // question, while 7 just puts it on the line. Other endings show what MessageLine already
    // holds.
    switch (code % 100) {
        case 7: MessageLine = MsgText(324); break;
        case 31: MessageLine = MsgText(325); break;
        case 33: MessageLine = MsgText(326); break;
        case 36: MessageLine = MsgText(329); break;
        case 39: MessageLine = MsgText(330); break;
        case 0:
        case 34: MessageLine.clear(); break;
        default: break;
    }
    // A copy: a message-line code writes MessageLine itself.
    const std::string text = MessageLine.str();
    const int button = plain ? ShowMessagePlain(code, text) : ShowMessageCode(code, text);
    switch (button) {
        case MsgButtonAbort:
        case MsgButtonCancel:
        case MsgButtonNo:
            return false;
        // With no boxes installed, 101 therefore gives false, but 201 and 301 give true.
        case MsgButtonFailed:
            // A question that was never seen must not count as Yes.
            return !(!IsMessageLineCode(code) && MessageBoxKindOf(code) == MessageBoxKind::Question);
        default:
            return true;
    }
}
} // namespace

bool ShowMessageLine(int code) { return ShowLine(code, false); }
bool ShowMessageLinePlain(int code) { return ShowLine(code, true); }
