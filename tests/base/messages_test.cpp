/*
 * Checks message texts by number, the choice of box by code, and what the message line and the
 * boxes end up holding. A scripted box object is registered before each fixture test; it hands out
 * queued answers and records kind and text, so a test can compare both the button returned and
 * what was shown. MessageLine and the registered boxes are global state, which is why setup clears
 * the line and teardown unregisters the object. The plain TEST cases call text and kind lookups
 * directly, or run with no boxes registered.
 */
#include "base/messages.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "base/codepage.h"

namespace {

// Boxes whose answers the test scripts; records every box shown.
class ScriptedBoxes : public MessageBoxes {
public:
    // The text is an owned copy, because the view passed to Show need not outlive the call.
    struct Shown {
        MessageBoxKind kind;
        std::string text;
    };
    std::deque<int> answers;
    std::vector<Shown> shown;

    // Takes the answers in the order queued. With an empty queue it answers OK, so tests that
    // don't care about the button can leave the queue alone.
    int Show(MessageBoxKind kind, std::string_view ansiText) override {
        shown.push_back({kind, std::string(ansiText)});
        if (answers.empty()) return MsgButtonOk;
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
};

class Messages : public ::testing::Test {
protected:
    void SetUp() override {
        SetMessageBoxes(&boxes);
        MessageLine.clear();
        LastMessageLine.clear();
    }
    // The registration is a plain pointer to a member, so it has to be withdrawn before the
    // fixture is destroyed.
    void TearDown() override { SetMessageBoxes(nullptr); }
    ScriptedBoxes boxes;
};

} // namespace

TEST(MsgText, TableRulesAndPrefixes) {
    struct Case {
        int number;
        std::string text;
    };
    // 9499 and 10500 lie just outside the Btree range 9500 to 10499 and count as unknown. The
    // unknown number follows one blank, right-aligned in six places: 7 gets six blanks in all
    // after the equals sign, while 2147483647 is wider than the field and is written in full.
    const Case cases[] = {
        {9903, "Btree: Filen ej funnen"},
        {10125, "Btree: errornr= 10125"},
        {9500, "Btree: IOresult=  0"},
        {9499, Ansi("Okänt nummer i msgtextanrop=   9499")},
        {10499, "Btree: errornr= 10499"},
        {10500, Ansi("Okänt nummer i msgtextanrop=  10500")},
        {7, Ansi("Okänt nummer i msgtextanrop=      7")},
        {-16, Ansi("Okänt nummer i msgtextanrop=    -16")},
        {-15, "Ogiltigt drivrutinnummer"},
        {0, "Inget fel!"},
        {99, "."},
        // Blanks at either end are part of the texts.
        {303, " existerar redan. Kopiera "},
        {502, "Raderad!              "},
        {311, "Nytt filnamn   :"},
        // Texts kept with their quotes and spelling.
        {518, "Kan ej \"Rename\" fil "},
        {519, " misslyckad \"indexBuild\" "},
        {522, "Kan ej bygga ytterligare index om inte \"OlBas\" vald!"},
        {10150, "Btree: Ogiltigt \"opening mode\""},
        {10002, "Btree: DeleteRec: IOerror, reparatonen lyckad"},
        {10265, Ansi("Btree: PrevKey: Sekevensiellt anrop ej tillåten")},
        {365, Ansi("Printererror. ÅÅtgärda! Printerutskriften klar att fortsätta?")},
        {101, Ansi("Skrivfel på skivan")},
        {530, Ansi("Klass, bana eller <Cr> för alla klasser:")},
        {10193, "Btree: PutRec: F\xf6rs\xf6k att skriva record noll"},
        {324, "Datafiler saknas/ ej i aktuellt bibliotek"},
        {2147483647, Ansi("Okänt nummer i msgtextanrop= 2147483647")},
    };
    for (const auto& c : cases) EXPECT_EQ(MsgText(c.number), c.text) << c.number;
}

TEST(MsgText, NeverLongerThanAHundred) {
    // ASSERT stops at the first text that is too long; EXPECT could report up to 10521 failures,
    // one for each number tried.
    for (int n = -20; n <= 10500; ++n) ASSERT_LE(MsgText(n).size(), MsgTextMax) << n;
    EXPECT_EQ(MsgText(308).size(), 77u);  // one byte per letter
}

// The hundreds decide: below 100, negatives included, goes to the message line, 1xx asks, 2xx
// informs, 3xx offers abort, retry and ignore, and 400 to 999 is an error box.
TEST(MessageKinds, HundredsChooseTheBox) {
    struct Case {
        int code;
        bool line;
        MessageBoxKind kind;
        const char* caption;
    };
    const Case cases[] = {
        {0, true, MessageBoxKind::Error, nullptr},
        {99, true, MessageBoxKind::Error, nullptr},
        {-5, true, MessageBoxKind::Error, nullptr},
        {100, false, MessageBoxKind::Question, "??"},
        {199, false, MessageBoxKind::Question, "??"},
        {201, false, MessageBoxKind::Info, "info"},
        {301, false, MessageBoxKind::AbortRetryIgnore, "error"},
        {400, false, MessageBoxKind::Error, "error"},
        {999, false, MessageBoxKind::Error, "error"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsMessageLineCode(c.code), c.line) << c.code;
        // Kind and caption are compared for box codes only; in the message line rows those two
        // columns are fillers, and the null caption is never used.
        if (!c.line) {
            EXPECT_EQ(MessageBoxKindOf(c.code), c.kind) << c.code;
            EXPECT_STREQ(MessageBoxCaption(MessageBoxKindOf(c.code)), c.caption) << c.code;
        }
    }
}

TEST_F(Messages, MessageLineCodeShowsNoBox) {
    EXPECT_EQ(ShowMessageCode(1, "Klart"), MsgButtonOk);
    EXPECT_EQ(MessageLine.str(), "Klart");
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(Messages, LongTextIsCutTo160) {
    std::string text;
    // The running alphabet shows which end was cut: the first 160 characters start with a, whereas
    // the last 160 of the 200 would start at index 40, the letter o.
    for (int i = 0; i < 200; ++i) text += static_cast<char>('a' + i % 26);
    ShowMessageCode(1, text);
    EXPECT_EQ(MessageLine.str(), text.substr(0, 160));

    ShowMessageCode(201, text);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, text.substr(0, 160));
}

TEST_F(Messages, DosLettersAreConvertedBeforeShowing) {
    // 0x84 is ä in code page 850; the whole text is read in that code page.
    EXPECT_EQ(ShowMessageCode(201, "Fel p\x86 skivan, f\x94rs\x94k igen"), MsgButtonOk);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].kind, MessageBoxKind::Info);
    EXPECT_EQ(boxes.shown[0].text, Ansi("Fel på skivan, försök igen"));

    // The message line gets the converted text too.
    ShowMessageCode(1, "K\x84rt");
    EXPECT_EQ(MessageLine.str(), Ansi("Kärt"));

    // Windows-1252 text without a DOS letter is left alone.
    ShowMessageCode(1, Ansi("Läsfel på skivan"));
    EXPECT_EQ(MessageLine.str(), Ansi("Läsfel på skivan"));
}

// The plain variants skip the code page conversion but keep the limit of 160 characters.
TEST_F(Messages, PlainLeavesDosBytesAlone) {
    ShowMessagePlain(201, "K\x84rt");
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "K\x84rt");
    ShowMessagePlain(1, std::string(170, 'x'));
    EXPECT_EQ(MessageLine.size(), 160u);

    // The message line shown plainly, box and answer as ShowMessageLine gives them.
    MessageLine = "\"/hem/\x8Eilina\"";  // Windows-1252 Ž, the byte of DOS Ä
    boxes.answers = {MsgButtonNo};
    EXPECT_FALSE(ShowMessageLinePlain(101));
    // The second box is the one for 101; the call with code 1 in between wrote to the message line
    // and added none.
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[1].text, "\"/hem/\x8Eilina\"");
    EXPECT_TRUE(ShowMessageLinePlain(1));
    EXPECT_EQ(MessageLine.str(), "\"/hem/\x8Eilina\"");
}

TEST_F(Messages, BoxReturnsTheButtonPressed) {
    // Each call takes one answer, and the failure value is passed back unchanged just like a real
    // button.
    boxes.answers = {MsgButtonRetry, MsgButtonNo, MsgButtonFailed};
    EXPECT_EQ(ShowMessageCode(301, "Skrivfel"), MsgButtonRetry);
    EXPECT_EQ(ShowMessageCode(101, "Radera?"), MsgButtonNo);
    EXPECT_EQ(ShowMessageCode(401, "Fel"), MsgButtonFailed);
    ASSERT_EQ(boxes.shown.size(), 3u);
    EXPECT_EQ(boxes.shown[0].kind, MessageBoxKind::AbortRetryIgnore);
    EXPECT_EQ(boxes.shown[1].kind, MessageBoxKind::Question);
    EXPECT_EQ(boxes.shown[2].kind, MessageBoxKind::Error);
    // A box leaves the message line as it was.
    EXPECT_TRUE(MessageLine.empty());
}

TEST_F(Messages, PresetsOfTheMessageLine) {
    struct Case {
        int code;
        std::string line;  // what MessageLine holds afterwards
    };
    // Three outcomes are covered: a preset replaces the line, 0 and 34 empty it, and 16 and 1
    // leave it alone.
    const Case cases[] = {
        {7, "Datafiler saknas/ ej i aktuellt bibliotek"},
        {31, Ansi("Filerna öppna....")},
        {33, Ansi("Filerna stängda..")},
        {36, "Printerutskriften klar..!"},
        {39, "Databas ej vald/ datafiler saknas!"},
        {0, ""},
        {34, ""},
        {16, "tidigare"},
        {1, "tidigare"},
    };
    for (const auto& c : cases) {
        // Seeded anew for each code, so that an emptied line can be told from an untouched one.
        MessageLine = "tidigare";
        EXPECT_TRUE(ShowMessageLine(c.code)) << c.code;
        EXPECT_EQ(MessageLine.str(), c.line) << c.code;
    }
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(Messages, PresetGoesIntoTheBoxOfItsCode) {
    // 231: an information box with the preset of 31.
    MessageLine = "tidigare";
    // The hundreds pick the box and the remainder the preset: 231 is 2 for information and 31 for
    // the text.
    EXPECT_TRUE(ShowMessageLine(231));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].kind, MessageBoxKind::Info);
    EXPECT_EQ(boxes.shown[0].text, Ansi("Filerna öppna...."));
}

TEST_F(Messages, LineAnswerFromTheButton) {
    struct Case {
        int code;
        int button;
        bool result;
    };
    // A question is true for Yes alone. In the other boxes a failed display counts as going on,
    // while Abort and Cancel give false.
    const Case cases[] = {
        {101, MsgButtonYes, true},
        {101, MsgButtonNo, false},
        // A question box that never showed is not a Yes.
        {101, MsgButtonFailed, false},
        {201, MsgButtonOk, true},
        {201, MsgButtonFailed, true},
        {301, MsgButtonAbort, false},
        {301, MsgButtonRetry, true},
        {301, MsgButtonIgnore, true},
        {301, MsgButtonFailed, true},
        {401, MsgButtonCancel, false},
        {401, MsgButtonFailed, true},
    };
    for (const auto& c : cases) {
        // Cleared in each round, so the single box counted below belongs to this case.
        boxes.shown.clear();
        boxes.answers = {c.button};
        MessageLine = "Ska posten raderas?";
        EXPECT_EQ(ShowMessageLine(c.code), c.result) << c.code << " button " << c.button;
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, "Ska posten raderas?");
    }
}

// Uses TEST, not the fixture, since the fixture would register boxes. Without any, the raw result
// is the failure value, which a question turns into false and an information box into true.
TEST(MessagesWithoutBoxes, FailedBoxNeverAnswersYes) {
    SetMessageBoxes(nullptr);
    MessageLine = "Ska posten raderas?";
    EXPECT_FALSE(ShowMessageLine(101));
    EXPECT_TRUE(ShowMessageLine(201));
    EXPECT_EQ(ShowMessageCode(301, "x"), MsgButtonFailed);
}
