// The grid viewer's PDF file: sizes, page size, fonts, page breaks, strings,
// and the structure of the file (objects, offsets, stream lengths), with a
// picture encoder double. The real pictures: tests/print/ui/grid_viewer_test.cpp.
#include <gtest/gtest.h>

#include <map>
#include <regex>

#include "base/ixport.h"
#include "print/grid_export.h"
#include "print/grid_pdf.h"
#include "tests/print/grid_fixture.h"
#include "tests/support/scripted_file_dialog.h"
#include "tests/support/temp_dir.h"

namespace {

using gridtest::Quote;
using gridtest::Tool;

// Heads and `rows` member rows in four columns of 134 pixels (a table 576 points wide).
GridModel MemberGrid(int rows) {
    GridModel g;
    gridtest::Measure(g);
    g.caption = "medlemsrapport: (alla) \\ klubbar";
    gridtest::Row(g, {"Lnr", "Namn", "Ort"});
    for (int r = 1; r <= rows; ++r)
        gridtest::Row(g, {std::to_string(1000 + r), "Medlem " + std::to_string(r), Ansi("Växjö")});
    // The widths are set last, over whatever the texts gave: 4 * 134 = 536, and the page size adds
    // 40, which makes the 576 points that the expected picture positions count on.
    for (int c = 0; c < g.ColumnCount(); ++c) g.SetColumnWidth(c, 134);
    return g;
}

GridPdfInputs Inputs() {
    GridPdfInputs in;
    in.creator = "KanvoW64 - OK (Test)";
    in.producerName = "KanvoW64";
    in.dateTime = "2031-04-02 19:20:05";
    in.fontStyles = {FontRec::Bold | FontRec::Italic, 0, FontRec::Italic};
    return in;
}

// 284 x 100 pictures for the built-in slots; files give what the map says.
struct FakeEncoder {
    std::map<std::string, std::pair<int, int>> files;
    bool slotsFail = false;
    // False means that the picture cannot be had. An empty file name asks for the built-in picture
    // of the slot, and a file that the map does not list fails as an unreadable one would.
    bool operator()(const CanvasPicture& p, GridPdfPicture& out) const {
        if (p.file.empty()) {
            if (slotsFail) return false;
            out = GridPdfPicture{284, 100, "JPEG-SLOT-" + std::to_string(p.slot)};
            return true;
        }
        const auto it = files.find(p.file);
        if (it == files.end()) return false;
        out = GridPdfPicture{it->second.first, it->second.second, "JPEG-FILE"};
        return true;
    }
};

class GridPdfTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each export leaves its page size in these globals, and the next one weighs its table
        // against the height it finds there. Without the reset a result would depend on the test
        // that ran before.
        PdfPageWidth = 576;
        PdfPageHeight = 792;
        SetGridPdfPictureEncoder(encoder);
        dialog.Install();
    }
    void TearDown() override { SetGridPdfPictureEncoder({}); }

    // The scripted dialog answers with the path, the channel opens it, WriteGridPdf writes to the
    // open file, and the bytes are read only after the close. The path is the same each time, so a
    // second call in a test replaces the first file; it also starts from the page size the first
    // one left.
    std::string Write(const GridModel& g, const GridPdfInputs& in) {
        const std::string path = dir.file("grid.pdf");
        dialog.answer = path;
        std::string chosen;
        EXPECT_TRUE(OpenGridExportFile(NoWindow, "*.pdf", "pdf", chosen));
        EXPECT_EQ(chosen, path);
        WriteGridPdf(g, in);
        EXPECT_TRUE(CloseGridExportFile());
        return testsupport::ReadFileBytes(path);
    }
    // SetUp installs the encoder before a test can change it, so a test that does change it calls
    // this afterwards.
    void UseEncoder() { SetGridPdfPictureEncoder(encoder); }

    testsupport::TempDir dir;
    testsupport::ScriptedFileDialog dialog;
    FakeEncoder encoder;
};

// The text of object n (from "n 0 obj" to its "endobj").
std::string Object(const std::string& pdf, int n) {
    // The line break in front keeps "3 0 obj" from being found inside "13 0 obj". The result runs
    // from the number up to endobj; a number without an object gives an empty string, which the
    // tests use to show that it is unused.
    const std::string head = "\r\n" + std::to_string(n) + " 0 obj\r\n";
    const std::size_t at = pdf.find(head);
    if (at == std::string::npos) return "";
    const std::size_t end = pdf.find("endobj", at);
    return pdf.substr(at + 2, end - at - 2);
}

TEST(GridPdfLayout, SizesFollowTheGridFont) {
    struct Case {
        int s, big, medium, small, bigLine, mediumLine, smallLine;
    };
    // The figures agree with big = 1.25 times the size, small = 2 less than the size, and lines of
    // 1.3 times their font, rounded: size 12 gives 15, 12 and 10 with lines of 20 (19.5), 16
    // (15.6) and 13.
    for (const Case c : {Case{8, 10, 8, 6, 13, 10, 8}, Case{12, 15, 12, 10, 20, 16, 13}, Case{9, 11, 9, 7, 14, 12, 9}}) {
        const GridPdfSizes z = GridPdfSizesFor(c.s);
        EXPECT_EQ(z.big, c.big) << c.s;
        EXPECT_EQ(z.medium, c.medium) << c.s;
        EXPECT_EQ(z.small, c.small) << c.s;
        EXPECT_EQ(z.bigLine, c.bigLine) << c.s;
        EXPECT_EQ(z.mediumLine, c.mediumLine) << c.s;
        EXPECT_EQ(z.smallLine, c.smallLine) << c.s;
    }
}

TEST(GridPdfLayout, PageSizeFollowsTheTableAndTheHeightTheLastExportLeft) {
    PdfPageWidth = 576;
    PdfPageHeight = 792;
    struct Step {
        int columns, width, height;
    };
    // 536 fits the start height: portrait. 900 is more than the 737 left: landscape.
    // 700 is below 655 no more: landscape again; 500 is below 509: portrait.
    for (const Step s : {Step{496, 536, 737}, Step{860, 900, 655}, Step{660, 700, 509}, Step{460, 500, 688}}) {
        // The call adds 40 to the columns and compares the sum with the height left by the step
        // before, so the order of the steps matters. The sides keep the proportion 576 to 792, or
        // 1 to 1.375: 536 * 1.375 = 737 upright, 900 / 1.375 = 655 lying.
        GridPdfPageSize(s.columns);
        EXPECT_EQ(PdfPageWidth, s.width) << s.columns;
        EXPECT_EQ(PdfPageHeight, s.height) << s.columns;
    }
    PdfPageWidth = 576;
    PdfPageHeight = 792;
}

TEST(GridPdfLayout, CourierFaceFromTheFontStyle) {
    EXPECT_EQ(GridPdfCourier(0), "Courier");
    EXPECT_EQ(GridPdfCourier(FontRec::Bold), "Courier-Bold");
    EXPECT_EQ(GridPdfCourier(FontRec::Italic), "Courier-Oblique");
    EXPECT_EQ(GridPdfCourier(FontRec::Bold | FontRec::Italic), "Courier-BoldOblique");
    EXPECT_EQ(GridPdfCourier(FontRec::Underline | FontRec::StrikeOut), "Courier");
}

TEST(GridPdfLayout, PagesBreakBeforeTheFooterAndATinyPageStillTakesItsRows) {
    const GridPdfSizes z = GridPdfSizesFor(8);
    // 792 high: the heads end at 706; 67 rows keep their baselines above 40.
    EXPECT_EQ(GridPdfPageBreaks(1, 792, z), std::vector<int>{});
    EXPECT_EQ(GridPdfPageBreaks(68, 792, z), std::vector<int>{});
    // Row 0 holds the heads, which every page repeats, and the result lists the first row of each
    // page after the first. Page one takes rows 1 to 67, so row 68 opens page two and 68 + 67 =
    // 135 page three.
    EXPECT_EQ(GridPdfPageBreaks(69, 792, z), std::vector<int>{68});
    EXPECT_EQ(GridPdfPageBreaks(151, 792, z), (std::vector<int>{68, 135}));
    // A page too low for the heads puts each row on a page of its own, never none.
    EXPECT_EQ(GridPdfPageBreaks(4, 60, z), (std::vector<int>{2, 3}));
}

TEST(GridPdfLayout, StringsAreEscapedAndCutWithoutSplittingAnEscape) {
    EXPECT_EQ(PdfStringLine("(", "a(b)c\\d\r\n", ") Tj"), "(a\\(b\\)c\\\\d\\r\\n) Tj");
    // 10 characters: room for "(" + 5 + ") Tj"; the fifth would be half an escape.
    EXPECT_EQ(PdfStringLine("(", "abcd(e", ") Tj", 10), "(abcd) Tj");
    // Here abc and the two characters of the escape fill the room of 5 exactly. In the case above
    // abcd leaves only 1, so the escape is dropped, and the e behind it too.
    EXPECT_EQ(PdfStringLine("(", "abc(e", ") Tj", 10), "(abc\\() Tj");
    const std::string line = PdfStringLine("  << /Title (", std::string(300, ')'), ")");
    // Prefix and suffix take 14 of the default 255 and leave 241. 120 escaped parentheses make
    // 240, and the odd place stays empty rather than hold half an escape: 14 + 240 = 254.
    EXPECT_EQ(line.size(), 254u);
    EXPECT_EQ(line.substr(line.size() - 3), "\\))");
}

// Pictures take one number each from 18 on, and every page then takes a block of six. Two pictures
// put the pages at 20, 26 and 32, the page count at 38 and the page list at 39; the page tree,
// object 13, points at both by reference.
TEST_F(GridPdfTest, ThreePagesWithTwoPicturesNumberTheirObjectsAfterTheLastPage) {
    GridPdfInputs in = Inputs();
    in.pictures[1] = ReportPicture{"", true, 4};
    in.pictures[3] = ReportPicture{dir.file("saknas.jpg"), true, 0};  // missing file, divisor 0
    const std::string pdf = Write(MemberGrid(149), in);

    ASSERT_EQ(pdf.rfind("%PDF-1.4\r\n", 0), 0u);
    EXPECT_NE(Object(pdf, 13).find("/Kids 39 0 R"), std::string::npos) << Object(pdf, 13);
    EXPECT_NE(Object(pdf, 13).find("/Count 38 0 R"), std::string::npos);
    EXPECT_NE(Object(pdf, 13).find("/MediaBox [0 0 576 792]"), std::string::npos);
    // The names follow the slots, Im2 and Im4 for slots 1 and 3, while the object numbers run on
    // without a gap. Slot 3 names a missing file and still gets an object, because the slot's
    // built-in picture takes its place.
    EXPECT_NE(Object(pdf, 2).find("/Im2 18 0 R\r\n               /Im4 19 0 R"), std::string::npos) << Object(pdf, 2);
    EXPECT_NE(Object(pdf, 15).find("/BaseFont /Courier-BoldOblique"), std::string::npos);
    EXPECT_NE(Object(pdf, 16).find("/BaseFont /Courier\r\n"), std::string::npos);
    EXPECT_NE(Object(pdf, 17).find("/BaseFont /Courier-Oblique"), std::string::npos);
    EXPECT_EQ(Object(pdf, 38), "38 0 obj\r\n3\r\n");
    EXPECT_EQ(Object(pdf, 39), "39 0 obj\r\n[\r\n20 0 R\r\n26 0 R\r\n32 0 R\r\n]\r\n");
    for (int page : {20, 26, 32}) {
        EXPECT_NE(Object(pdf, page).find("/Type /Page\r\n"), std::string::npos) << page;
        // Page n stands at 14 + 6n, so the division turns 20, 26 and 32 into 1, 2 and 3. The text
        // of a page is the object right after it.
        EXPECT_NE(Object(pdf, page + 1).find("(Sida " + std::to_string((page - 14) / 6) + ") Tj"), std::string::npos);
        EXPECT_NE(Object(pdf, page + 1).find("( Lnr   ) Tj"), std::string::npos) << "heads on every page";
        EXPECT_NE(Object(pdf, page + 1).find("(medlemsrapport: \\(alla\\) \\\\ klubbar) Tj"), std::string::npos);
        EXPECT_EQ(Object(pdf, page + 5), "") << "the sixth number of a page stays unused";
    }
    EXPECT_NE(Object(pdf, 10).find("/CreationDate (D:20310402192005)"), std::string::npos);
    EXPECT_NE(Object(pdf, 10).find("/Creator (KanvoW64 - OK \\(Test\\))"), std::string::npos);
    EXPECT_NE(Object(pdf, 21).find("     (KanvoW64: visningar 2031-04-02 19:20:05) Tj\r\n  ET\r\n"), std::string::npos);
}

TEST_F(GridPdfTest, OffsetsAndStreamLengthsAreExact) {
    GridPdfInputs in = Inputs();
    in.pictures[0] = ReportPicture{"", true, 3};
    in.pictures[2] = ReportPicture{"", true, 5};
    const std::string pdf = Write(MemberGrid(149), in);

    // The table gives every object where it stands; the free entries chain the unused numbers.
    const std::size_t xref = pdf.rfind("\r\nxref\r\n");
    ASSERT_NE(xref, std::string::npos);
    // The match results hold iterators into the searched string, so tail is static to outlive the
    // lambda; with a plain local, reading m afterwards would be undefined.
    const std::smatch m = [&] {
        std::smatch r;
        const std::regex start("startxref\r\n([0-9]+)\r\n%%EOF\r\n$");
        static std::string tail;
        tail = pdf.substr(pdf.size() - 60);
        std::regex_search(tail, r, start);
        return r;
    }();
    ASSERT_FALSE(m.empty());
    EXPECT_EQ(std::stoul(m[1].str()), xref + 2);
    // The 8 skips the word xref with the line breaks around it, and the heading line takes 6 more.
    // Each entry is then exactly 20 characters: 10 digits, a blank, 5 digits, a blank, the letter
    // n or f at place 17, CR LF.
    const std::string table = pdf.substr(xref + 8);
    ASSERT_EQ(table.rfind("0 40\r\n", 0), 0u) << table.substr(0, 20);
    int free = 0, used = 0;
    for (int k = 0; k < 40; ++k) {
        const std::string entry = table.substr(6 + 20 * k, 20);
        ASSERT_EQ(entry.size(), 20u);
        ASSERT_EQ(entry.substr(18), "\r\n");
        const long long value = std::stoll(entry.substr(0, 10));
        if (entry[17] == 'n') {
            ++used;
            EXPECT_EQ(pdf.compare(static_cast<std::size_t>(value), std::to_string(k).size() + 6, std::to_string(k) + " 0 obj"),
                      0)
                << k;
        } else {
            ++free;
            EXPECT_EQ(entry[17], 'f');
            // In a free entry the 10 digits are no offset but the number of the next free object;
            // 0 leads back to entry 0, the head of the chain.
            if (value != 0) {
                EXPECT_EQ(table[6 + 20 * value + 17], 'f') << "free entry " << k << " links to a free one";
            }
        }
    }
    // The sum is 27. A page block uses five of its six numbers, so the 13 free ones include one
    // left over from each page, and entry 0.
    EXPECT_EQ(used, 1 + 4 + 3 + 2 + 3 * 5 + 2);  // resources, info to page tree, fonts, pictures, pages, count and list
    EXPECT_EQ(free, 40 - used);
    EXPECT_NE(pdf.find("/Size 40\r\n"), std::string::npos);

    // Every stream is as long as its /Length says, direct or through its length object.
    std::size_t streams = 0;
    for (std::size_t at = pdf.find("stream\r\n"); at != std::string::npos; at = pdf.find("stream\r\n", at + 1)) {
        // The search also hits the tail of endstream, which starts no stream.
        if (at > 3 && pdf.compare(at - 3, 3, "end") == 0) continue;
        const std::size_t dict = pdf.rfind("<<", at);
        const std::string d = pdf.substr(dict, at - dict);
        std::smatch lm;
        ASSERT_TRUE(std::regex_search(d, lm, std::regex("/Length ([0-9]+)( 0 R)?")));
        long long length = std::stoll(lm[1].str());
        // With "0 R" behind it the number names the object that holds the length. Object returns
        // that number, 8 characters of heading with its line break, and then the value, so the
        // digits plus 8 are skipped.
        if (lm[2].matched) length = std::stoll(Object(pdf, static_cast<int>(length)).substr(lm[1].str().size() + 8));
        const std::size_t data = at + 8;
        const std::size_t end = pdf.find("endstream", data);
        const std::size_t after = data + static_cast<std::size_t>(length);
        EXPECT_TRUE(after == end || (after + 2 == end && pdf.compare(after, 2, "\r\n") == 0))
            << "stream at " << at << ": length " << length << ", data ends at " << end - data;
        ++streams;
    }
    EXPECT_EQ(streams, 2u + 3u * 2u);

    // (qpdf reads the picture data too: the real pictures are checked in the viewer's test.)
}

TEST_F(GridPdfTest, EndPicturesFillRowsFromTheBottomRightAndOnlyWhereTheTableLeftRoom) {
    GridPdfInputs in = Inputs();
    for (int i : {0, 1, 2}) in.pictures[static_cast<std::size_t>(i)] = ReportPicture{"", true, 4};
    // 142 x 50 points each: left edges at 432, 288 and 144, bottoms at 2, tops at 52.
    const std::string pdf = Write(MemberGrid(5), in);
    const std::string pictures = Object(pdf, 24);  // one page after three pictures: 21 .. 25
    for (int x : {432, 288, 144}) {
        // The width is (576 - 2 * 4) / 4 = 142, and the height keeps the 284 to 100 shape. The
        // first left edge is 576 - 2 - 142 = 432, and each next one lies 142 + 2 further left.
        EXPECT_NE(pictures.find("  " + std::to_string(x) + " 52 m\r\n  " + std::to_string(x + 142) + " 52 l\r\n"),
                  std::string::npos)
            << x << "\n" << pictures;
    }
    // The picture lies one point inside its frame on each side: 140 by 48 at 433, 3 within 142 by
    // 50 at 432, 2.
    EXPECT_NE(pictures.find("   140 0 0 48 433 3 cm\r\n   /Im1 Do\r\n"), std::string::npos) << pictures;

    // Five pictures of divisor 2 (286 x 100): two to a row, the third row starts again at the right.
    in.pictures.fill(ReportPicture{"", true, 2});
    const std::string five = Write(MemberGrid(5), in);
    // Five pictures take objects 18 to 22, so the page is 23 and its pictures are 26, three after
    // it. The second left edge is 288 - 286 - 2 = 0, which leaves no place for a third, and each
    // new row rises by 100 + 2.
    const std::string rows = Object(five, 26);
    EXPECT_NE(rows.find("  288 102 m"), std::string::npos) << rows;  // row 1: 288 and 0
    EXPECT_NE(rows.find("  0 102 m"), std::string::npos);
    EXPECT_NE(rows.find("  288 204 m"), std::string::npos) << "row 2 stands 2 points above row 1";
    EXPECT_NE(rows.find("  288 306 m"), std::string::npos) << "row 3 starts at the right edge again";

    // A full page leaves no room: its pictures are left out, the last page shows them.
    const std::string full = Write(MemberGrid(75), in);
    EXPECT_EQ(Object(full, 26).find(" m\r\n"), std::string::npos) << Object(full, 26);
    EXPECT_NE(Object(full, 32).find(" m\r\n"), std::string::npos);
}

TEST_F(GridPdfTest, PicturesThatCannotBeHadAreLeftOutOfTheResourcesAndPages) {
    encoder.slotsFail = true;
    encoder.files[dir.file("logo.png")] = {100, 100};
    testsupport::WriteFileBytes(dir.path() / "logo.png", "x");
    UseEncoder();
    GridPdfInputs in = Inputs();
    in.pictures[0] = ReportPicture{dir.file("logo.png"), true, 12};  // divisor clamped to 9
    in.pictures[1] = ReportPicture{"", true, 4};                     // the slot's own fails too
    in.pictures[2] = ReportPicture{dir.file("logo.png"), false, 4};  // not active
    const std::string pdf = Write(MemberGrid(3), in);
    // Only slot 0 yields a picture, so the page starts at 19 and its pictures are object 22. The
    // name Im1 appears alone, since a name without an object behind it would be a broken
    // reference.
    EXPECT_NE(Object(pdf, 2).find("/XObject <<\r\n               /Im1 18 0 R\r\n             >>"), std::string::npos)
        << Object(pdf, 2);
    EXPECT_NE(Object(pdf, 18).find("/Width 100"), std::string::npos);
    EXPECT_NE(Object(pdf, 19).find("/Type /Page"), std::string::npos);
    // (576 - 18) div 9 = 62 points wide.
    EXPECT_NE(Object(pdf, 22).find("  512 64 m\r\n"), std::string::npos) << Object(pdf, 22);
    EXPECT_EQ(Object(pdf, 22).find("/Im2"), std::string::npos);
}

TEST_F(GridPdfTest, OneRowGivesOnePageWithTheHeadsAndWideTablesGetLandscapePages) {
    GridModel g = MemberGrid(0);
    g.SetRowCount(1);
    const std::string pdf = Write(g, Inputs());
    // Without pictures the single page takes the numbers 18 to 23, so the count is 24 and the text
    // of the page 19.
    EXPECT_EQ(Object(pdf, 24), "24 0 obj\r\n1\r\n");
    EXPECT_NE(Object(pdf, 19).find("( Lnr   ) Tj"), std::string::npos);

    GridModel wide = MemberGrid(2);
    for (int c = 0; c < wide.ColumnCount(); ++c) wide.SetColumnWidth(c, 300);
    const std::string landscape = Write(wide, Inputs());
    // 4 * 300 + 40 = 1240 is more than the height of 792 that the first export left, so the page
    // lies down: 1240 / 1.375 gives 902.
    EXPECT_NE(Object(landscape, 13).find("/MediaBox [0 0 1240 902]"), std::string::npos) << Object(landscape, 13);
    if (gridtest::HaveTool("pdfinfo")) {
        const auto info = Tool("pdfinfo " + Quote(dir.file("grid.pdf")));
        EXPECT_TRUE(std::regex_search(info.out, std::regex("Pages: +1\n"))) << info.out;
        EXPECT_NE(info.out.find("1240 x 902 pts"), std::string::npos) << info.out;
    }
}

TEST_F(GridPdfTest, LongCaptionAndCellsKeepTheirFramesWithinTheLineLimit) {
    GridModel g = MemberGrid(2);
    g.caption = std::string(400, '(');
    // Escaping doubles both texts, the caption to 800 characters and the cell to 510, so both must
    // be cut to fit a line.
    g.SetCell(1, 1, std::string(255, '\\'));
    const std::string pdf = Write(g, Inputs());
    std::size_t start = 0;
    for (std::size_t at = pdf.find("\r\n"); at != std::string::npos && at < pdf.find("xref"); at = pdf.find("\r\n", start)) {
        const std::string line = pdf.substr(start, at - start);
        EXPECT_LE(line.size(), 255u) << line.substr(0, 30);
        // A cut string still ends in a whole escape: an even run of backslashes before its ")".
        for (const std::string_view suffix : {std::string_view(") Tj"), std::string_view(")")}) {
            // Lines without escaped parentheses in a row are passed over, which leaves the
            // caption's. An odd run of backslashes before the closing parenthesis would escape it,
            // and the string would run on past its line.
            if (!line.ends_with(suffix) || line.find("\\(\\(") == std::string::npos) continue;
            std::size_t slashes = 0;
            for (std::size_t i = line.size() - suffix.size(); i > 0 && line[i - 1] == '\\'; --i) ++slashes;
            EXPECT_EQ(slashes % 2, 0u) << line;
            break;
        }
        if (line.find("\\\\\\\\") != std::string::npos) {
            EXPECT_TRUE(line.ends_with(") Tj")) << line;
            std::size_t slashes = 0;
            for (std::size_t i = line.size() - 4; i > 0 && line[i - 1] == '\\'; --i) ++slashes;
            EXPECT_EQ(slashes % 2, 0u) << line;
        }
        start = at + 2;
    }
    if (gridtest::HaveTool("qpdf")) {
        const auto check = Tool("qpdf --check " + Quote(dir.file("grid.pdf")));
        EXPECT_EQ(check.rc, 0) << check.out;
        EXPECT_EQ(check.out.find("WARNING"), std::string::npos) << check.out;
    }
}

} // namespace
