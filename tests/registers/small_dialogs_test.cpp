// The filter, sort-order, address and date dialogs through their models and
// scripted views.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/codepage.h"
#include "club/defaults.h"
#include "club/member_file.h"
#include "registers/address_dialog.h"
#include "registers/date_dialog.h"
#include "registers/dialog_views.h"
#include "registers/filter_dialog.h"
#include "registers/sort_order_dialog.h"
#include "registers/text_lines.h"

namespace {

// Gives each test its own record with the defaults. The sort tests count on these being priorities
// 1 to 10, all ascending.
InfoRec NewInfo() {
    InfoRec info;
    NewInfoRec(info);
    return info;
}

// --- filter ---

TEST(FilterDialog, TheLastStoredFilterChoosesTheRadioItem) {
    struct Case {
        bool category, classMembers, officials;
        const char* birthYear;
        FilterChoice expected;
    };
    // The filters have a rank: birth year beats officials, officials beat class members, and class
    // members beat categories. With none stored, class members is chosen.
    const Case cases[] = {
        {false, false, false, "", FilterChoice::ClassMembers},
        {true, false, false, "", FilterChoice::Categories},
        {true, true, false, "", FilterChoice::ClassMembers},
        {true, false, true, "", FilterChoice::Officials},
        {false, true, true, "", FilterChoice::Officials},
        {true, true, true, ">55", FilterChoice::BirthYear},
        {false, false, false, "55", FilterChoice::BirthYear},
    };
    for (const Case& c : cases) {
        InfoRec info = NewInfo();
        // The record counts categories from 1 and the model from 0, so Category[3] is checked as
        // categoryChecked[2] below.
        info.Category[3].filter = c.category;
        info.xfilter[1] = c.classMembers;
        info.xfilter[2] = c.officials;
        info.persfilter = c.birthYear;
        const FilterDialogModel m(info);
        EXPECT_EQ(m.choice, c.expected) << c.category << c.classMembers << c.officials << c.birthYear;
        EXPECT_EQ(m.birthYear, c.birthYear);
        EXPECT_EQ(m.categoryChecked[2], c.category);
    }
}

TEST(FilterDialog, OkStoresEveryFilterAndTheMemberListCombinesThem) {
    InfoRec info = NewInfo();
    info.Category[2].Name = "SE";
    info.Category[4].Name = "JU";
    info.Category[4].filter = true;
    info.xfilter[1] = true;
    std::vector<std::string> captions;
    // While this object lives, the function takes the place of the dialog window. It edits the
    // model, and returning true means OK.
    ScopedDialogView<FilterDialogModel> view([&](WindowHandle, FilterDialogModel& m) {
        captions.assign(m.categoryNames.begin(), m.categoryNames.end());
        // Replaces all five marks: Category[2] is switched on, and Category[4], which was on, is
        // switched off.
        m.categoryChecked = {false, true, false, false, false};
        // The radio choice decides both class members and officials, so choosing one clears the
        // other in the record.
        m.choice = FilterChoice::Officials;
        m.birthYear = ">551";
        return true;
    });
    ASSERT_TRUE(RunFilterDialog(NoWindow, info));
    EXPECT_EQ(captions[1], "SE");
    EXPECT_EQ(captions[3], "JU");
    EXPECT_TRUE(info.Category[2].filter);
    EXPECT_FALSE(info.Category[4].filter);
    EXPECT_FALSE(info.xfilter[1]);
    EXPECT_TRUE(info.xfilter[2]);
    // The fourth character typed does not fit and is cut.
    EXPECT_EQ(info.persfilter.str(), ">55");

    // Members of category 2 and officials alike pass; born 1960 passes by year.
    MedlRec medl;
    NewMedlRec(medl);
    medl.persnr = "600101-1234";
    EXPECT_TRUE(MemberPassesFilter(info, medl, true));
    medl.persnr = "500101-1234";
    // Born 1950 fails ">55", and the member has neither a category nor an office that could let
    // the record through.
    EXPECT_FALSE(MemberPassesFilter(info, medl, true));
    medl.avgkod = "SE";
    // The filters are alternatives: the category alone is enough although the year still fails.
    EXPECT_TRUE(MemberPassesFilter(info, medl, true));
    medl.avgkod = "JU";
    // Category JU is no longer filtered and the year still fails, so only the office can let this
    // member through.
    medl.funkt = "ledare";
    EXPECT_TRUE(MemberPassesFilter(info, medl, true));
}

TEST(FilterDialog, CancelAndAMissingViewStoreNothing) {
    InfoRec info = NewInfo();
    info.xfilter[2] = true;
    // A full copy, so the comparison at the end covers every byte of the record and not just the
    // filters.
    const InfoRec before = info;
    {
        // The inner block ends this view's life, so the call after it runs with no view at all.
        ScopedDialogView<FilterDialogModel> view([](WindowHandle, FilterDialogModel& m) {
            m.choice = FilterChoice::Categories;
            m.categoryChecked.fill(true);
            return false;
        });
        EXPECT_FALSE(RunFilterDialog(NoWindow, info));
    }
    // No view is installed here, and the result has to be the same as for Cancel.
    EXPECT_FALSE(RunFilterDialog(NoWindow, info));
    EXPECT_EQ(std::memcmp(&info, &before, sizeof info), 0);
}

// --- sort order ---

std::vector<int> Fields(const SortOrderModel& m) {
    // Lists field numbers from the top row down, which is from the highest priority to the
    // unsorted fields.
    std::vector<int> f;
    for (const auto& r : m.rows()) f.push_back(r.field);
    return f;
}

SortOrder Order(std::initializer_list<int> v) {
    SortOrder o{};
    int k = 1;
    // The position is the field number, counted from 1. The value is its priority: negative sorts
    // descending and 0 leaves the field out.
    for (int x : v) o[k++] = static_cast<std::int8_t>(x);
    return o;
}

TEST(SortOrderDialog, RowsFollowThePriorityWithUnsortedFieldsLastInFieldOrder) {
    struct Case {
        SortOrder order;
        std::vector<int> rows;
    };
    // In the second case field 5 has -1, field 1 has 2 and field 9 has 3, so the rows begin 5, 1,
    // 9 whatever the sign. In the fourth, -100 still ranks before the unsorted fields. In the
    // last, -128 has no positive counterpart in eight bits and field 10 stays at the end.
    const Case cases[] = {
        {Order({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {Order({2, 0, 0, 0, -1, 0, 0, 0, 3, 0}), {5, 1, 9, 2, 3, 4, 6, 7, 8, 10}},
        {Order({0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        // A damaged order with equal priorities keeps field order among them.
        {Order({1, 1, -1, 0, 0, 0, 0, 0, 0, -100}), {1, 2, 3, 10, 4, 5, 6, 7, 8, 9}},
        {Order({0, 0, 0, 0, 0, 0, 0, 0, 0, -128}), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    };
    for (const Case& c : cases) EXPECT_EQ(Fields(SortOrderModel(c.order)), c.rows);
    const SortOrderModel m(Order({2, 0, 0, 0, -1, 0, 0, 0, 3, 0}));
    EXPECT_EQ(m.rows()[0].direction, SortDirection::Descending);
    EXPECT_EQ(m.rows()[1].direction, SortDirection::Ascending);
    // Row 3 is field 2, the first of the unsorted ones after 5, 1 and 9.
    EXPECT_EQ(m.rows()[3].direction, SortDirection::None);
}

TEST(SortOrderDialog, ClassFirstAndDescendingStoresMinusOneAndMovesTheOthersDown) {
    InfoRec info = NewInfo();  // 1..10 ascending
    ScopedDialogView<SortOrderModel> view([](WindowHandle, SortOrderModel& m) {
        // Rows count from zero, so row 8 holds field 9. Each MoveUp returns the new row, and the
        // loop ends at the top.
        int r = 8;  // "tävl.klass"
        while (r > 0) r = m.MoveUp(r);
        EXPECT_EQ(m.MoveUp(0), 0);
        // The text is converted to the program's code page and padded to 21 characters, since the
        // direction is found from the whole stored text.
        m.SetDirection(0, SortDirectionOfText(Ansi("öa omvänd ordning    ")));
        m.SetDirection(5, SortDirection::None);  // "födelseår " now on row 6
        return true;
    });
    ASSERT_TRUE(RunSortDialog(NoWindow, info));
    const std::vector<int> stored(info.SortOrdn.begin(), info.SortOrdn.end());
    // A priority is the row's place counted from 1. Field 9 on top and descending gives -1, and
    // field 1 gets 2. Field 5 on the sixth row gives 0, and the 6 is left unused, so field 6 gets
    // 7.
    EXPECT_EQ(stored, (std::vector<int>{2, 3, 4, 5, 0, 7, 8, 9, -1, 10}));
}

TEST(SortOrderDialog, MovesKeepEveryFieldOnceAndStopAtTheEnds) {
    SortOrderModel m(Order({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    // A move past the end returns the row unchanged.
    EXPECT_EQ(m.MoveDown(9), 9);
    // The row is lifted out and put in at the target, so the rows between shift up by one instead
    // of two rows changing places.
    EXPECT_EQ(m.Move(0, 6), 6);
    EXPECT_EQ(Fields(m), (std::vector<int>{2, 3, 4, 5, 6, 7, 1, 8, 9, 10}));
    EXPECT_EQ(m.Move(9, 0), 0);
    EXPECT_EQ(Fields(m), (std::vector<int>{10, 2, 3, 4, 5, 6, 7, 1, 8, 9}));
    // A target beyond the end is held to the last row. Row 3 holds field 4 here, which therefore
    // ends up last.
    EXPECT_EQ(m.Move(3, 99), 9);
    EXPECT_EQ(m.MoveDown(-1), -1);
    // A source row that does not exist is returned as given, and nothing moves.
    EXPECT_EQ(m.Move(12, 0), 12);
    EXPECT_EQ(Fields(m), (std::vector<int>{10, 2, 3, 5, 6, 7, 1, 8, 9, 4}));
}

TEST(SortOrderDialog, CancelPutsTheOpeningOrderBack) {
    InfoRec info = NewInfo();
    info.SortOrdn = Order({0, -3, 1, 0, 0, 0, 0, 0, 2, 0});
    const SortOrder before = info.SortOrdn;
    ScopedDialogView<SortOrderModel> view([](WindowHandle, SortOrderModel& m) {
        // The model is really reordered before the Cancel; otherwise an unchanged record would
        // prove nothing.
        m.Move(0, 9);
        return false;
    });
    EXPECT_FALSE(RunSortDialog(NoWindow, info));
    EXPECT_EQ(std::memcmp(&info.SortOrdn, &before, sizeof before), 0);
}

TEST(SortOrderDialog, TextsHaveTheirStoredWidths) {
    for (int k = 1; k <= SortFieldCount; ++k) EXPECT_EQ(SortFieldName(k).size(), 10u) << k;
    for (SortDirection d : {SortDirection::None, SortDirection::Ascending, SortDirection::Descending}) {
        EXPECT_EQ(SortDirectionText(d).size(), 21u);
        // Text and direction must convert both ways, since the view hands back the text that was
        // shown.
        EXPECT_EQ(SortDirectionOfText(SortDirectionText(d)), d);
    }
    // A text that is none of the three stored ones counts as unsorted.
    EXPECT_EQ(SortDirectionOfText("aö"), SortDirection::None);
}

// --- address ---

TAdress Adress(std::initializer_list<const char*> lines) {
    TAdress a;
    // Every byte is cleared first, because addresses are compared with memcmp and leftovers behind
    // a short text would count as differences.
    std::memset(&a, 0, sizeof a);
    int k = 1;
    for (const char* l : lines) a[k++] = l;
    return a;
}

TEST(AdressDialog, MemoTextLeavesOutEmptyLinesAtTheEnd) {
    struct Case {
        TAdress adress;
        std::string memo;
    };
    // An empty line between two filled ones is kept, as in "a", "", "c"; only those at the end are
    // left out.
    const Case cases[] = {
        {Adress({"OK Skogen", "Box 12", "123 45 Ort", "", ""}), "OK Skogen\nBox 12\n123 45 Ort"},
        {Adress({"a", "", "c", "", ""}), "a\n\nc"},
        {Adress({"", "", "", "", ""}), "\n"},  // a break stays while the text is shorter than three
        {Adress({"x", "", "", "", ""}), "x"},
    };
    for (const Case& c : cases) EXPECT_EQ(AdressMemoText(c.adress), c.memo);
}

TEST(AdressDialog, MemoLinesAreCutDroppedAndTheLastGetsABlank) {
    struct Case {
        std::string memo;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"OK Skogen\nBox 12\n\n\n", {"OK Skogen", "Box 12 ", "", "", ""}},
        {"OK Skogen\r\nBox 12", {"OK Skogen", "Box 12 ", "", "", ""}},
        {"1\n2\n3\n4\n5\n6", {"1", "2", "3", "4", "5"}},
        {"Idrottsföreningen Skogsluffarna", {"Idrottsföreningen Skog", "", "", "", ""}},
        {"", {" ", "", "", "", ""}},
    };
    for (const Case& c : cases) {
        // Converted before the split, so that ö takes one byte and the cut at 22 counts characters
        // as they are stored.
        const TAdress a = AdressFromMemo(Ansi(c.memo));
        for (int k = 1; k <= 5; ++k) EXPECT_EQ(a[k].str(), Ansi(c.lines[static_cast<std::size_t>(k - 1)])) << c.memo << k;
    }
    // Nothing of an earlier text stays in the bytes past a line.
    TAdress a = AdressFromMemo("ab");
    // The stored line is "ab " in bytes 0 to 2, so this is the first byte past it.
    EXPECT_EQ(a[1].data[3], 0);
}

TEST(AdressDialog, TwoEmptyLinesTypedAtTheEndAreGoneWhenItOpensAgain) {
    TAdress adress = Adress({"Gamla", "", "", "", ""});
    std::string shownSecond;
    ScopedDialogView<AdressDialogModel> view([&](WindowHandle, AdressDialogModel& m) {
        m.adress = AdressFromMemo("Klubben\nBox 1\n\n");
        return true;
    });
    ASSERT_TRUE(EditAdress(NoWindow, adress));
    EXPECT_EQ(adress[2].str(), "Box 1 ");
    // The added blank is part of the text from now on and is shown when the dialog opens again.
    EXPECT_EQ(AdressMemoText(adress), "Klubben\nBox 1 ");

    const TAdress before = adress;
    // Opened and confirmed again unchanged, it stays as it was: the blank after
    // the last line is not added a second time.
    for (const char* memo : {"Klubben\nBox 1 ", "\n"}) {
        const TAdress once = AdressFromMemo(memo);
        // Sends the stored address through its own memo text, just as opening and confirming
        // without typing does.
        const TAdress twice = AdressFromMemo(AdressMemoText(once));
        EXPECT_EQ(std::memcmp(&once, &twice, sizeof once), 0) << memo;
    }

    // Installed while the first view is still alive; the newest one is used.
    ScopedDialogView<AdressDialogModel> cancel([](WindowHandle, AdressDialogModel& m) {
        m.adress = AdressFromMemo("annat");
        return false;
    });
    EXPECT_FALSE(EditAdress(NoWindow, adress));
    EXPECT_EQ(std::memcmp(&adress, &before, sizeof adress), 0);
}

TEST(TextLines, GiroLinesLoseEveryBreakAtTheEnd) {
    EXPECT_EQ(JoinTextLines({"", "", ""}, 2), "");
    EXPECT_EQ(JoinTextLines({"a", "b", ""}, 2), "a\nb");
    // The line break at the end does not become a line of its own, but the last line gets its
    // blank here too.
    EXPECT_EQ(SplitTextLines("a\nb\n\n", 2, 9), (std::vector<std::string>{"a", "b "}));
}

// --- date ---

TEST(DateDialog, PresetsOpenOnTheirDateWithTodayFillingTheGaps) {
    const CalendarDate today{2026, 12, 27};
    // Day 31 is longer than any February, so filling a missing day from this date tests the limit
    // of the month.
    const CalendarDate jan31{2025, 1, 31};
    struct Case {
        const char* preset;
        CalendarDate from;
        CalendarDate shown;
        const char* suffix;
    };
    // A day of 00 is taken from today: "2015-06-00" gives the 27th. A missing month takes both
    // month and day from today, while a missing year or an impossible month gives today's date in
    // full. A day too large is reduced to the month's last, so June 31 becomes June 30.
    const Case cases[] = {
        {"2015-06-13", today, {2015, 6, 13}, ""},
        {"2015-06-13A", today, {2015, 6, 13}, "A"},
        {"2015-06-00", today, {2015, 6, 27}, ""},
        {"2015-00-13", today, {2015, 12, 27}, ""},  // no month: the day is not read
        {"0000-06-13", today, today, ""},
        {"", today, today, ""},
        {"2015", today, {2015, 12, 27}, ""},
        {"15-06-13", today, today, ""},             // no four-digit year
        {"abcd-06-13", today, today, ""},
        {"2015-13-01", today, today, ""},           // a bad month gives today
        {"2015-06-31", today, {2015, 6, 30}, ""},   // held to the month
        {"2024-02-00", jan31, {2024, 2, 29}, ""},
        {"2023-02-00", jan31, {2023, 2, 28}, ""},
        {"2015-06-xy", today, {2015, 6, 27}, ""},
        {"2015-06-13 lång text", today, {2015, 6, 13}, " lång text"},
    };
    for (const Case& c : cases) {
        const DatePickModel m(Ansi(c.preset), c.from);
        EXPECT_EQ(m.shown(), c.shown) << c.preset;
        // The suffix is what follows the ten characters of the date, with a leading blank kept.
        EXPECT_EQ(m.suffix(), Ansi(c.suffix)) << c.preset;
    }
}

TEST(DateDialog, TheLetterStaysOnlyOnTheUnchangedDate) {
    // A fixed clock keeps the real date out of the test. It is set for the whole program and is
    // therefore reset at the end.
    SetClock([] { return ClockReading{2026, 12, 27, 10, 0, 0, 0, 7}; });
    // Captured by reference, so changing it between calls makes the same view pick another date.
    CalendarDate pick{2015, 6, 13};
    ScopedDialogView<DatePickModel> view([&](WindowHandle, DatePickModel& m) {
        m.picked = pick;
        return true;
    });
    std::string day, date = "2015-06-13A";
    ASSERT_TRUE(PickDate(NoWindow, day, date));
    // The picked date equals the one the dialog opened on, so the letter behind it survives.
    EXPECT_EQ(date, "2015-06-13A");
    // The weekday is filled out with blanks to eight characters, with ö as a single byte.
    EXPECT_EQ(day, "L\xf6rdag  ");
    pick = {2015, 6, 14};
    ASSERT_TRUE(PickDate(NoWindow, day, date));
    // Another date was picked, and the letter belonged to the old one.
    EXPECT_EQ(date, "2015-06-14");
    EXPECT_EQ(day, "S\xf6ndag  ");
    pick = {987, 1, 5};
    date = "";
    ASSERT_TRUE(PickDate(NoWindow, day, date));
    // The year is written with four digits, zeros first, so the text can be read as a date again.
    EXPECT_EQ(date, "0987-01-05");
    SetClock({});
}

TEST(DateDialog, CancelLeavesBothTexts) {
    ScopedDialogView<DatePickModel> view([](WindowHandle, DatePickModel& m) {
        // The model is changed before the Cancel, so unchanged texts show that the pick was thrown
        // away.
        m.picked = {2000, 1, 1};
        return false;
    });
    std::string day = "Onsdag  ", date = "2031-04-02B";
    EXPECT_FALSE(PickDate(NoWindow, day, date));
    EXPECT_EQ(day, "Onsdag  ");
    EXPECT_EQ(date, "2031-04-02B");
}

TEST(DateDialog, WeekdaysAndMonthLengths) {
    // Weekdays run from Monday as 1 to Sunday as 7.
    EXPECT_EQ(WeekdayOf({2026, 12, 27}), 7);
    EXPECT_EQ(WeekdayOf({2024, 2, 29}), 4);
    EXPECT_EQ(WeekdayOf({2000, 1, 1}), 6);
    EXPECT_EQ(WeekdayOf({1900, 3, 1}), 4);
    // A century year is a leap year only when 400 divides it, so 1900 has 28 days in February and
    // 2000 has 29.
    EXPECT_EQ(DaysInMonth(1900, 2), 28);
    EXPECT_EQ(DaysInMonth(2000, 2), 29);
    // A month outside the calendar gives 0 days instead of an error.
    EXPECT_EQ(DaysInMonth(2025, 13), 0);
}

} // namespace
