// The grid viewer's HTML, XML and XSL files and its printout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/canvas_recording.h"
#include "base/config.h"
#include "base/ixport.h"
#include "base/messages.h"
#include "base/report.h"
#include "base/text.h"
#include "print/grid_export.h"
#include "tests/print/grid_fixture.h"
#include "tests/support/scripted_file_dialog.h"
#include "tests/support/temp_dir.h"

namespace {

using gridtest::Quote;
using gridtest::Tool;
using testsupport::ReadFileBytes;

// The folder comes from the build's KLUBB_SOURCE_DIR, so the tests find it from whatever directory
// they run in. It ends in a slash because file names are appended straight to it.
const std::string kGolden = std::string(KLUBB_SOURCE_DIR) + "/tests/print/golden/";

// Writes one file of the grid through the channel and gives its bytes.
template <class F>
std::string Written(const std::string& path, F write) {
    // The grid writers take neither path nor stream: they write to the file this call opened, so
    // it must come before write(), and the close before the reading. EXPECT is used because
    // googletest's ASSERT cannot stand in a function that returns a value.
    EXPECT_TRUE(CreateIxportFile(NoWindow, 'M', path, 0));
    write();
    EXPECT_TRUE(CloseGridExportFile());
    return ReadFileBytes(path);
}

// Compares with the golden file; GOLDEN_UPDATE=1 writes it instead.
void ExpectGolden(const std::string& bytes, const std::string& name) {
    // Only the presence of GOLDEN_UPDATE is tested, so even 0 turns it on. The comparison below
    // then reads back the bytes just written and passes for whatever the writer gave; look through
    // the changed golden files before keeping them.
    if (std::getenv("GOLDEN_UPDATE")) testsupport::WriteFileBytes(kGolden + name, bytes);
    EXPECT_EQ(bytes, ReadFileBytes(kGolden + name)) << name;
}

TEST(GridMarkup, DataIsEscapedBeforeEntitiesAndCutsNeverSplitAnEntity) {
    EXPECT_EQ(GridHtmlText(Ansi("Åsa & <b>\"ö\"</b>")), "&Aring;sa &amp; &lt;b&gt;&quot;&ouml;&quot;&lt;/b&gt;");
    EXPECT_EQ(GridXmlText(Ansi("Åsa & <b>")), Ansi("Åsa &amp; &lt;b&gt;")) << "Latin-1 letters stay bytes";
    EXPECT_EQ(GridXmlText("\x80\x82\x9F\x81\x8D\x8F\x90\x9D"), "&#8364;&#8218;&#376;?????");
    // The literal is split because a hex escape takes every hex digit that follows it, and the c
    // would be one of them. The tab stays, while the control byte, CR and LF each become a
    // question mark, so such a text cannot break a line.
    EXPECT_EQ(GridXmlText("a\tb\x01" "c\r\n"), "a\tb?c??");

    // 250 letters and an ampersand: the entity does not fit the cut and goes whole.
    const std::string longText = std::string(252, 'a') + "&b";
    // 252 letters and the 5 characters of the entity would make 257. The b behind it would still
    // fit, but the cut ends the text at the first piece that does not, so nothing after it is
    // kept.
    EXPECT_EQ(GridHtmlText(longText), std::string(252, 'a'));
    EXPECT_EQ(GridHtmlText(std::string(250, 'a') + Ansi("ö")), std::string(250, 'a')) << "&ouml; would pass 255";
    EXPECT_EQ(GridHtmlText(std::string(249, 'a') + Ansi("ö")), std::string(249, 'a') + "&ouml;");

    struct Case {
        std::string prefix, text, suffix, want;
        std::size_t limit;
    };
    // The limit counts prefix and suffix, which take 7 here. Limit 12 leaves 5: abc fits, the
    // entity after it does not. Limit 15 leaves 8, which abc and the entity fill exactly. With
    // limit 5 the frame alone is too long; it is still written whole, around an empty text.
    for (const Case& c : {Case{"<t>", "abc&amp;d", "</t>", "<t>abc</t>", 12},
                          Case{"<t>", "abc&amp;d", "</t>", "<t>abc&amp;</t>", 15},
                          Case{"<t>", "abc", "</t>", "<t>abc</t>", 255},
                          Case{"<t>", "abc", "</t>", "<t></t>", 5}})
        EXPECT_EQ(FitMarkupLine(c.prefix, c.text, c.suffix, c.limit), c.want) << c.want;
}

// All three writers get the same model, so a change to SmallGrid can alter each golden file, and
// the command tests further down read two of them again. The name given to WriteGridXml becomes
// the stylesheet reference inside the XML.
TEST(GridFiles, HtmlXmlAndXslOfASmallGridAreAsTheGoldenFiles) {
    testsupport::TempDir dir;
    const GridModel g = gridtest::SmallGrid();
    ExpectGolden(Written(dir.file("grid.htm"), [&] { WriteGridHtml(g); }), "grid_small.htm");
    ExpectGolden(Written(dir.file("grid.xml"), [&] { WriteGridXml(g, "grid.xsl"); }), "grid_small.xml");
    ExpectGolden(Written(dir.file("grid.xsl"), [&] { WriteGridXsl(g); }), "grid_small.xsl");
}

TEST(GridFiles, EveryLineEndsInCrLfAndHoldsAtMost255Characters) {
    testsupport::TempDir dir;
    GridModel g = gridtest::SmallGrid();
    g.caption = std::string(300, 'x') + "&";
    g.SetCell(1, 1, " " + std::string(200, '&') + "   ");
    for (const char* ext : {"htm", "xml"}) {
        const std::string bytes = Written(dir.file(std::string("long.") + ext), [&] {
            if (std::string(ext) == "htm") WriteGridHtml(g);
            else WriteGridXml(g, "long.xsl");
        });
        std::size_t start = 0, lines = 0;
        // Each search starts behind the last CR LF found, so start reaches the size of the file
        // only if the file ends in CR LF. A bare LF stays inside a line, where the check in the
        // loop catches it.
        for (std::size_t at = bytes.find("\r\n"); at != std::string::npos; at = bytes.find("\r\n", start)) {
            const std::string line = bytes.substr(start, at - start);
            EXPECT_LE(line.size(), 255u) << ext << ": " << line.substr(0, 40);
            EXPECT_EQ(line.find('\n'), std::string::npos);
            start = at + 2;
            ++lines;
        }
        EXPECT_EQ(start, bytes.size()) << ext << ": the last line ends in CR LF";
        EXPECT_GT(lines, 30u);
        EXPECT_NE(bytes.find(std::string(ext) == "htm" ? "xxx</title>" : "xxx</huvud>"), std::string::npos);
    }
}

TEST(GridFiles, XmlIsWellFormedAndTheStylesheetRendersOneTablePerSection) {
    if (!gridtest::HaveTool("xmllint") || !gridtest::HaveTool("xsltproc")) GTEST_SKIP() << "xmllint/xsltproc missing";
    testsupport::TempDir dir;
    GridModel g = gridtest::SmallGrid();
    // XML forbids two hyphens in a row inside a comment and a raw ampersand or less-than sign in
    // text, so this caption makes the check fail wherever it is written as it stands. The blank in
    // the file names tries the stylesheet reference.
    g.caption = Ansi("rapport -- Åsa & \"co\" <x> --");
    Written(dir.file("med lem.xml"), [&] { WriteGridXml(g, "med lem.xsl"); });
    Written(dir.file("med lem.xsl"), [&] { WriteGridXsl(g); });

    const auto lint = Tool("xmllint --noout " + Quote(dir.file("med lem.xml")) + " " + Quote(dir.file("med lem.xsl")));
    EXPECT_EQ(lint.rc, 0) << lint.out;
    // Tool joins stderr to stdout, so an empty result also rules out warnings that leave the exit
    // code at 0.
    EXPECT_EQ(lint.out, "");
    // The processor finds the stylesheet through the file's own reference.
    const auto html = Tool("cd " + Quote(dir.str()) + " && xsltproc --encoding UTF-8 'med lem.xml'");
    ASSERT_EQ(html.rc, 0) << html.out;
    auto count = [&](const std::string& piece) {
        std::size_t n = 0;
        for (std::size_t at = html.out.find(piece); at != std::string::npos; at = html.out.find(piece, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("<table"), 2u) << "the row with \" -- \" starts a second section";
    EXPECT_EQ(count("<tr>"), 6u) << "heads and three members, then the heading row, the member and the empty row";
    EXPECT_NE(html.out.find("<h2>rapport -- \xc3\x85sa &amp; \"co\" &lt;x&gt; --</h2>"), std::string::npos) << html.out;
    EXPECT_NE(html.out.find("Per \"P\" &amp; &lt;Co&gt;"), std::string::npos);
    EXPECT_NE(html.out.find("\xe2\x82\xacuro \xe2\x80\x9ax?"), std::string::npos) << "euro and low quote";
    EXPECT_NE(html.out.find("V\xc3\xa4xj\xc3\xb6"), std::string::npos);
    EXPECT_EQ(html.out.find("juniorer"), std::string::npos) << "the section row's texts are not written";
}

TEST(GridFiles, ChromiumShowsTheCellsAndNoMarkupFromAHostileCell) {
    const std::string chromium = gridtest::HaveTool("chromium") ? "chromium" : "";
    if (chromium.empty()) GTEST_SKIP() << "chromium missing";
    testsupport::TempDir dir;
    GridModel g = gridtest::SmallGrid();
    g.SetCell(1, 1, "<script>document.title='hacked'</script><b id=\"inj\">fet</b><img src=x onerror=alert(1)>");
    g.caption = "</title><script>alert(2)</script>";
    Written(dir.file("grid.htm"), [&] { WriteGridHtml(g); });
    const auto dom = Tool("HOME=" + Quote(dir.str()) + " timeout 120 " + chromium +
                          " --headless --no-sandbox --disable-gpu --no-first-run --user-data-dir=" +
                          Quote(dir.file("profile")) + " --dump-dom " + Quote("file://" + dir.file("grid.htm")) +
                          " 2>/dev/null");
    ASSERT_EQ(dom.rc, 0) << dom.out;
    EXPECT_NE(dom.out.find("<table"), std::string::npos) << dom.out;
    EXPECT_NE(dom.out.find("&lt;script&gt;document.title='hacked'&lt;/script&gt;&lt;b id=\"inj\"&gt;fet&lt;/b&gt;"),
              std::string::npos)
        << dom.out;
    EXPECT_EQ(dom.out.find("<script"), std::string::npos);
    EXPECT_EQ(dom.out.find("<img"), std::string::npos);
    // The dumped DOM keeps quotes in text as they are but writes a greater-than sign as an entity.
    // A plain one after the attribute would therefore mean that the browser had built a real
    // element from the cell.
    EXPECT_EQ(dom.out.find("id=\"inj\">"), std::string::npos);
    EXPECT_NE(dom.out.find("&lt;/title&gt;&lt;script&gt;alert(2)"), std::string::npos);
    // The Swedish letters arrive through their entities, the other cells as written.
    EXPECT_NE(dom.out.find("V\xc3\xa4xj\xc3\xb6"), std::string::npos);
    EXPECT_NE(dom.out.find("Per \"P\" &amp; &lt;Co&gt;"), std::string::npos);
    EXPECT_NE(dom.out.find("(Kalmar)"), std::string::npos);
}

// --- the commands, through the save dialog ---

class GridCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        dialog.Install();
        config = std::make_unique<ConfigMainBlock>();
        std::memset(config->raw, 0, sizeof config->raw);
        ASSERT_TRUE(config->setExchangeFolder("/tmp/tidigare"));
        MainConfig = config.get();
    }
    // MainConfig is a bare pointer to the block that config frees when the fixture is destroyed,
    // so it must be cleared before that.
    void TearDown() override { MainConfig = nullptr; }

    testsupport::TempDir dir;
    testsupport::ScriptedFileDialog dialog;
    std::unique_ptr<ConfigMainBlock> config;
};

TEST_F(GridCommandTest, XmlCommandWritesTheStylesheetBesideTheChosenFile) {
    const GridModel g = gridtest::SmallGrid();
    // Two dots and a capital extension: only the last part is replaced, so the stylesheet becomes
    // Medlemmar.2031.xsl, and the reference in the XML holds the bare file name without its
    // folder.
    dialog.answer = dir.file("Medlemmar.2031.XML");
    EXPECT_TRUE(ExportGridXml(g, NoWindow));
    ASSERT_EQ(dialog.requests.size(), 1u);
    EXPECT_EQ(dialog.requests[0].folder, "/tmp/tidigare/");
    EXPECT_EQ(dialog.requests[0].defaultExtension, "xml");
    EXPECT_NE(dialog.requests[0].filter.find("*.xml"), std::string::npos);
    EXPECT_EQ(config->exchangeFolder(), dir.str()) << "the chosen folder is remembered";
    const std::string xml = ReadFileBytes(dir.file("Medlemmar.2031.XML"));
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n", 0), 0u) << "no first line";
    EXPECT_NE(xml.find("<?xml-stylesheet href=\"Medlemmar.2031.xsl\" type=\"text/xsl\" ?>"), std::string::npos);
    EXPECT_EQ(ReadFileBytes(dir.file("Medlemmar.2031.xsl")), ReadFileBytes(kGolden + "grid_small.xsl"));
}

TEST_F(GridCommandTest, HtmlCommandWritesTheChosenFileAndNothingWhenCancelled) {
    const GridModel g = gridtest::SmallGrid();
    dialog.answer = dir.file("lista.htm");
    EXPECT_TRUE(ExportGridHtml(g, NoWindow));
    EXPECT_EQ(ReadFileBytes(dir.file("lista.htm")), ReadFileBytes(kGolden + "grid_small.htm"));
    EXPECT_EQ(dialog.requests[0].defaultExtension, "htm");

    EXPECT_EQ(MessageLine.str().rfind("Import/export av ", 0), 0u) << "the channel's summary";
    // An empty answer is how the scripted dialog cancels. The line gets a text of its own first,
    // because the export above has just left its summary there and would hide an unwanted change.
    dialog.answer.clear();
    MessageLine = "tidigare rad";
    EXPECT_FALSE(ExportGridHtml(g, NoWindow));
    EXPECT_EQ(MessageLine.str(), "tidigare rad") << "a cancelled dialog leaves the line as it was";
    EXPECT_FALSE(ExportGridXml(g, NoWindow));
    // A default-made directory_iterator is the end, so this counts the entries: only lista.htm,
    // with no stylesheet beside it and nothing from the two cancelled calls.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    EXPECT_EQ(config->exchangeFolder(), dir.str());
}

TEST_F(GridCommandTest, AFileThatCannotBeCreatedIsReportedAndNoStylesheetFollows) {
    const GridModel g = gridtest::SmallGrid();
    // The folder saknas does not exist, so creating the file fails, and the command must stop
    // before it comes to the stylesheet.
    dialog.answer = dir.file("saknas/lista.xml");
    EXPECT_FALSE(ExportGridXml(g, NoWindow));
    EXPECT_FALSE(std::filesystem::exists(dir.file("saknas/lista.xsl")));
    EXPECT_NE(MessageLine.str().find("Kan ej"), std::string::npos) << MessageLine.str();
}

// --- printing ---

class KeptCanvas : public RecordingCanvas {
public:
    explicit KeptCanvas(RecordingCanvas* keep) : keep_(keep) {}
    // The canvas is handed over as a unique_ptr and is gone when the test looks, so the recording
    // is copied out here, while the base part is still whole. The target must outlive the canvas;
    // it is the fixture's done.
    ~KeptCanvas() override { *keep_ = *this; }

private:
    RecordingCanvas* keep_;
};

class GridPrintTest : public ::testing::Test {
protected:
    void SetUp() override {
        ReportServices s;
        s.makeCanvas = [this](const ReportPrinter&, const ReportJobInfo&) -> std::unique_ptr<PrintCanvas> {
            // The lambda reads noPrinter when a job asks for a canvas, not in SetUp, so a test may
            // set it any time before PrintGrid. The same goes for settings below.
            if (noPrinter) return nullptr;
            return std::make_unique<KeptCanvas>(&done);
        };
        s.pageSettings = [this] { return settings; };
        s.programName = [] { return std::string("KanvoW64"); };
        s.printerFromBlock = [](const PrinterInfoBlock&) {
            ReportPrinter p;
            p.big.pointSize = 14;
            p.medium.pointSize = 10;
            p.small.pointSize = 8;
            return p;
        };
        SetReportServices(std::move(s));
    }
    // The services hold lambdas that captured this fixture, so they must be replaced before it is
    // destroyed.
    void TearDown() override { SetReportServices({}); }

    RecordingCanvas done;
    ReportPageSettings settings;
    bool noPrinter = false;
};

TEST_F(GridPrintTest, PrintsTheTitleTheRowsInMeasuredColumnsAndTheEndPictures) {
    settings.pictures[1] = ReportPicture{"", true, 4};
    const GridModel g = gridtest::SmallGrid();
    ASSERT_TRUE(PrintGrid(g, NoWindow));
    EXPECT_TRUE(done.ended);
    const CanvasOp* title = done.FindText(g.caption);
    ASSERT_NE(title, nullptr);
    const CanvasOp* head = done.FindText(" Lnr   ");
    const CanvasOp* name = done.FindText(" Namn   ");
    const CanvasOp* member = done.FindText(Ansi(" Åsa Öberg   "));
    const CanvasOp* town = done.FindText(Ansi(" Växjö   "));
    ASSERT_TRUE(head && name && member && town);
    EXPECT_GT(title->font.pointSize, head->font.pointSize) << "the title in the big font, the rows in the small";
    EXPECT_GT(head->y, title->y);
    // The second column starts behind the widest cell of the first, which is the section row's: "B
    // -- juniorer" has 13 characters, and one blank before and three after make 17. In the small
    // font of 8 points that is 17 * 5 * 8 = 680 units.
    EXPECT_EQ(name->x, member->x) << "a column starts at the same place in every row";
    // The widest cell of the first column sets where the second starts (the
    // recording canvas: five units per character and point).
    EXPECT_EQ(name->x - head->x, 17 * 5 * head->font.pointSize);
    EXPECT_GT(member->y, head->y);
    EXPECT_EQ(town->y, member->y);
    const bool picture = std::any_of(done.ops.begin(), done.ops.end(),
                                     [](const CanvasOp& op) { return op.kind == CanvasOp::Picture && op.slot == 1; });
    EXPECT_TRUE(picture) << "the end picture of slot 1";
}

TEST_F(GridPrintTest, WithoutAPrinterNothingIsPrintedAndTheJobIsLeftClean) {
    noPrinter = true;
    EXPECT_FALSE(PrintGrid(gridtest::SmallGrid(), NoWindow));
    EXPECT_FALSE(PrinterPrinting());
    EXPECT_FALSE(done.begun);
}

} // namespace
