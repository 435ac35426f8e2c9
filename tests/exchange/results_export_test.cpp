// The results exports: the text pieces by table, the Ventura file and the
// page of the results club byte for byte against the golden files (with the
// lines the layout must show checked on their own), the page with hostile
// texts in headless Chromium, and how the commands meet the pick, the save
// dialog and the progress window. KLUBB_UPDATE_GOLDEN=1 writes the golden
// files anew.
#include "exchange/results_export.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "base/text.h"
#include "exchange/publish_text.h"
#include "registers/pick_lists.h"
#include "tests/exchange/results_fixture.h"
#include "tests/print/grid_fixture.h"

namespace {

using exchangetest::GoldenPath;
using testsupport::ReadFileBytes;

using exchangetest::CrLfLines;

// Any value of the variable, even an empty one, makes this write the file first. The comparison
// then reads back what was just written, so an update run says nothing about whether the output is
// right; the new golden files have to be looked at.
void ExpectGolden(const std::string& name, const std::string& bytes) {
    const std::string path = GoldenPath(name);
    if (std::getenv("KLUBB_UPDATE_GOLDEN")) testsupport::WriteFileBytes(path, bytes);
    EXPECT_EQ(bytes, ReadFileBytes(path)) << name;
}

// The record starts zeroed, so fields not passed here are 0 or empty. segrtid is the winner's time
// and ltid the entry's own, both in seconds.
persanmRec EntryOf(const char* klass, std::int16_t plats, std::int16_t startande, std::int32_t segrtid,
                   std::int32_t ltid, std::uint8_t mark = 0) {
    persanmRec e{};
    e.klass = Ansi(klass);
    e.plats = plats;
    e.startande = startande;
    e.segrtid = segrtid;
    e.ltid = ltid;
    e.mark = mark;
    return e;
}

// Class and name are padded with dots to fixed columns; "H21" gets six dots to fill nine places.
// Then come place, start number and time. A time of 2712 s prints as 045:12, and against the
// winner's 2507 s the difference of 205 s prints as [+003:25]. Full minutes drop the seconds: 3000
// s is 050. A class containing "Pre", in either case, shows whole minutes only, its own and then
// the winner's: 45 [ 41]. The codes for godkänd and fullföljt replace both place and start number.
TEST(ResultTexts, PageLinesPadAndTime) {
    struct Case {
        const char* klass;
        std::int16_t plats, startande;
        std::int32_t segrtid, ltid;
        const char* first;
        const char* last;
        const char* text;  // UTF-8
    } const cases[] = {
        {"H21", 2, 12, 2507, 2712, "Per", "Berg", "H21...... Per Berg......................  2 ( 12) 045:12 [+003:25]"},
        {"Pre", 2, 12, 2507, 2712, "Per", "Berg", "Pre...... Per Berg......................  2 ( 12)  45 [ 41]"},
        {"H21", 1, 0, 2507, 2507, "Per", "Berg", "H21...... Per Berg......................  1       041:47"},
        {"h21pre", 1, 0, 2507, 2507, "Per", "Berg", "h21pre... Per Berg......................  1        41 [ 41]"},
        {"D21", rcGodkand, 30, 2800, 3000, "Anna", "Ek", "D21...... Anna Ek.......................godkänd 050 [+003:20]"},
        {"D45", rcFullfoljt, 0, 0, 0, "Fia", "Ek", "D45...... Fia Ek........................fullföljt"},
        // Own time not after the winner's: no difference; no own time: nothing.
        {"H21", 1, 5, 2507, 2400, "A", "B", "H21...... A B...........................  1 (  5) 040"},
        {"H21", 3, 5, 2507, 0, "A", "B", "H21...... A B...........................  3 (  5)"},
        // A long class is never shortened; the name is cut: 15, then 45 in all.
        {"ABCDEFGH", 1, 0, 0, 0, "Bcdefghijklmno", "Abcdefghijklmnopqrstuvwxyzabcd",
         "ABCDEFGH. Bcdefghijklmno Abcdefghijklmnopqrstuvwxyzabcd  1      "},
        {"H21", 1, 0, 0, 0, "Bo", "Abcdefghijklmnopqrstuvwxyzabcd", "H21...... Bo Abcdefghijklmnopqrstuvwxyzabcd  1      "},
    };
    // Names are passed in as separate arguments, not in the record, as the entry itself has no
    // name to print.
    for (const Case& c : cases) {
        EXPECT_EQ(HtmlEntryText(EntryOf(c.klass, c.plats, c.startande, c.segrtid, c.ltid), Ansi(c.first),
                                Ansi(c.last)),
                  Ansi(c.text))
            << c.text;
    }
    // A team line carries no time, and its name already holds team, class and runners, so it is
    // padded as one piece.
    laganmRec row{};
    row.namn = "Lag 1/H21/Berg";
    row.plats = 1;
    row.startande = 12;
    EXPECT_EQ(HtmlTeamText(row), "Lag 1/H21/Berg........................  1 ( 12)");
    // A start number of 0 means none. Six blanks take the place of " ( 12)", so the line keeps its
    // width.
    row.startande = 0;
    EXPECT_EQ(HtmlTeamText(row), "Lag 1/H21/Berg........................  1      ");
}

// Two steps are tested apart: first the tab-separated text of a row, then its wrapping as a tagged
// paragraph, which also does the escaping.
TEST(ResultTexts, VenturaParagraphs) {
    // The angle brackets are still single here; doubling them is left to the paragraph step, and
    // doing it in both would double them twice.
    EXPECT_EQ(VenturaEntryText(EntryOf("H21", 12, 0, 0, 0, bcSilver), "Per", "<Berg>"), "H21\tPer <Berg>\t12\t S");
    // The medal column is two characters wide even when empty, so no mark gives two blanks, silver
    // a blank and S, and the youth master's mark uM.
    EXPECT_EQ(VenturaEntryText(EntryOf("D21", rcGodkand, 0, 0, 0), "A", "B"), Ansi("D21\tA B\tgodkänd\t  "));
    EXPECT_EQ(VenturaEntryText(EntryOf("D21", rcFullfoljt, 0, 0, 0, bcYouthMaster), "A", "B"),
              Ansi("D21\tA B\tfullföljt\tuM"));
    laganmRec row{};
    row.namn = "Lag 1";
    row.plats = 3;
    // The name fills the first column and the second stays empty, so the place lands in the same
    // column as for a single entry.
    EXPECT_EQ(VenturaTeamText(row), "Lag 1\t\t3");

    // The paragraph mark becomes the two empty lines before it; "<" doubles;
    // the DOS letters of the tags come out as codes, Windows letters as they are.
    EXPECT_EQ(VenturaParagraphLine("Resultat_entr", "H21\tPer <Berg>\t12\t S"),
              "\r\n\r\n@Resultat_entr = H21\tPer <<Berg>>\t12\t S");
    EXPECT_EQ(VenturaParagraphLine("Resultat_entr", "x", true), "<B>\r\n\r\n@Resultat_entr = x<D>");
    // Byte 0x84 is the DOS letter ä and comes out as its decimal code 132, while 0xC4, the Windows
    // letter Ä, passes through unchanged.
    EXPECT_EQ(VenturaParagraphLine("Resultat_t\x84vl", "OK \xc4lgen\t31-04-12"),
              "\r\n\r\n@Resultat_t<132>vl = OK \xc4lgen\t31-04-12");
    // The text part is converted in the same way as the tag: the constant for an unknown first
    // name holds a DOS letter too.
    EXPECT_EQ(VenturaParagraphLine("Resultat_entr", std::string(VenturaUnknownFirstName) + " ev. raderad medlem"),
              "\r\n\r\n@Resultat_entr = Ok<132>nd ev. raderad medlem");
    // A line is at most 255 characters, and a bold one keeps its end.
    const std::string longBold = VenturaParagraphLine("Resultat_entr", std::string(300, 'x'), true);
    // Bold marks, line breaks and tag take 27 of the 255 characters, so 228 of the 300 x remain.
    // The text has to be cut before the closing mark is added; otherwise the mark would be lost
    // and bold would run on into the next paragraph.
    EXPECT_EQ(longBold.size(), 255u);
    EXPECT_EQ(longBold.substr(longBold.size() - 3), "<D>");
    EXPECT_EQ(VenturaParagraphLine("Resultat_entr", std::string(300, 'y')).size(), 255u);
}

// An address comes from club data and ends up in a link, so only http and https may pass. An
// address without a scheme gets http in front. In example.se:8080/x the colon belongs to a port,
// not to a scheme, so that one is linked as well.
TEST(ResultTexts, OnlyHttpAddressesBecomeLinks) {
    struct Case {
        const char* url;
        bool link;
        const char* href;
    } const cases[] = {
        {"https://example.se/a?b=1&c=2", true, "https://example.se/a?b=1&c=2"},
        {"HTTP://EXAMPLE.SE", true, "HTTP://EXAMPLE.SE"},
        {"www.example.se", true, "http://www.example.se"},
        {"example.se:8080/x", true, "http://example.se:8080/x"},
        {"//example.se", true, "http:////example.se"},
        {" javascript:alert(1)", true, "http:// javascript:alert(1)"},  // no scheme of its own: becomes http
        {"javascript:alert(1)", false, ""},
        {"JavaScript:alert(1)", false, ""},
        {"data:text/html,<b>x</b>", false, ""},
        {"vbscript:x", false, ""},
        {"ftp://example.se", false, ""},
        {"", false, ""},
        {"   ", false, ""},
    };
    for (const Case& c : cases) {
        // Starts with old content to show that a refused address empties the result rather than
        // leaving the previous link in it.
        std::string href = "old";
        EXPECT_EQ(WebPageHref(c.url, href), c.link) << c.url;
        EXPECT_EQ(href, c.link ? c.href : "") << c.url;
    }
    AnmRec anm{};
    anm.tDatum = "31-04-12";
    anm.Arr = Ansi("OK Älgen & Co");
    anm.Tvl = "<Sprint>";
    // The quotes in the address have to become entities, or the first one would end the href
    // attribute early.
    anm.arrurl = "www.algen.se/?a=1&b=\"2\"";
    EXPECT_EQ(HtmlCompetitionLine(anm), "<B>31-04-12 .. <A href=\"http://www.algen.se/?a=1&amp;b=&quot;2&quot;\" "
                                        "target=\"blank\">OK &Auml;lgen &amp; Co</A>, &lt;Sprint&gt;</B>");
    // A refused address is not dropped: it follows the organizer's name in parentheses as plain
    // text. An empty one, tested next, leaves no parentheses.
    anm.arrurl = "javascript:alert(1)";
    EXPECT_EQ(HtmlCompetitionLine(anm), "<B>31-04-12 .. OK &Auml;lgen &amp; Co (javascript:alert(1)), &lt;Sprint&gt;</B>");
    anm.arrurl.clear();
    EXPECT_EQ(HtmlCompetitionLine(anm), "<B>31-04-12 .. OK &Auml;lgen &amp; Co, &lt;Sprint&gt;</B>");
    // A result line is escaped after its padding and never cut.
    EXPECT_EQ(HtmlResultLine(Ansi("<Lt>.. Åsa"), true), "<PRE><B>&lt;Lt&gt;.. &Aring;sa</B></PRE>");
    // Each ö grows to a six-character entity, so 300 letters give 1800 characters plus 11 for the
    // surrounding tags. The limit of 255 in the Ventura lines does not apply here.
    EXPECT_EQ(HtmlResultLine(std::string(300, '\xf6'), false).size(), 5u + 300 * 6 + 6);
}

class ResultsExportTest : public exchangetest::ResultsTest {};

// Runs the whole export with scripted dialogs: the pick takes its competitions, the save dialog
// answers with the path in answer, and the file is then read back.
TEST_F(ResultsExportTest, VenturaFileOfThePickedCompetitions) {
    BuildResultsClub();
    answer = out.file("resultat.mdl");
    const ExportOutcome o = ExportResultsVentura(*club, NoWindow);
    ASSERT_EQ(pickCaptions, std::vector<std::string>{Ansi("Välj tävling(ar)")});
    EXPECT_TRUE(o.opened && o.closedOk);
    // Counts the competitions written, not the rows and not the ones picked.
    EXPECT_EQ(o.records, 3);  // Nattcupen publishes nothing
    const std::string bytes = ReadFileBytes(answer);
    // The golden file guards every byte; the checks that follow spell out the important parts, so
    // that they still hold after the golden files have been written anew.
    ExpectGolden("resultat.mdl", bytes);

    const auto lines = CrLfLines(bytes);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], std::string("; ") + exchangetest::SampleCaption);
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "");
    // Byte 0x94, the DOS letter ö, comes out as its code 148.
    EXPECT_EQ(lines[3], "@Resultat_huvu = Resultatb<148>rs 2031-04-02");
    // Each paragraph after two empty lines; a winner's after "<B>" and one.
    const std::string want =
        "\r\n\r\n@Resultat_t<132>vl = OK \xc4lgen\t31-04-12\r\n"
        "<B>\r\n\r\n@Resultat_entr = H21\tBo Berg\t1\t G<D>\r\n"
        "\r\n\r\n@Resultat_entr = H21\tDan <<lt>>\t2\t S\r\n"
        "\r\n\r\n@Resultat_entr = Pre\tCecilia Carlsson\t3\tuS\r\n"
        "\r\n\r\n@Resultat_entr = D21\tAnna Andersson\tgodk\xe4nd\t B\r\n"
        "\r\n\r\n@Resultat_entr = D45\tFia \xd6" "berg\tfullf\xf6ljt\tuM\r\n"
        "\r\n\r\n@Resultat_entr = H40\tOk<132>nd ev. raderad medlem\t4\t S\r\n"
        "\r\n\r\n@Resultat_t<132>vl = OK Resultat\t31-05-01\r\n"
        "<B>\r\n\r\n@Resultat_entr = Lag 1/H21/Berg\t\t1<D>\r\n"
        "\r\n\r\n@Resultat_entr = Lag 2/D21/\xd6" "berg\t\t2\r\n";
    // The expected text is searched as one piece, so it also proves the order of the paragraphs
    // and that nothing stands between them.
    EXPECT_NE(bytes.find(want), std::string::npos) << bytes;
    EXPECT_EQ(bytes.find("Nattcupen"), std::string::npos);
    // A competition of the same organizer does appear in the file, on another date, so the date
    // has to be part of the search.
    EXPECT_EQ(bytes.find("OK Ugglan\t31-05-20"), std::string::npos);
    EXPECT_EQ(bytes.find("Lag 3"), std::string::npos) << "a team row with a code is not published";
    EXPECT_EQ(bytes.find("Ek"), std::string::npos) << "an entry with a code other than -5 and -11 is not published";
}

// The same club and pick as for the Ventura file, now as a web page, which makes the two outputs
// easy to compare row by row.
TEST_F(ResultsExportTest, PageOfThePickedCompetitions) {
    BuildResultsClub();
    answer = out.file("resultat.htm");
    const ExportOutcome o = ExportResultsHtml(*club, NoWindow);
    EXPECT_TRUE(o.opened && o.closedOk);
    EXPECT_EQ(o.records, 3);
    // One save dialog for the whole pick, not one per competition.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].filter, "import/export (*.htm;*.html) |*.htm;*.html");
    EXPECT_EQ(requests[0].defaultExtension, "htm");
    const std::string bytes = ReadFileBytes(answer);
    ExpectGolden("resultat.htm", bytes);

    const auto lines = CrLfLines(bytes);
    ASSERT_GE(lines.size(), 10u);
    EXPECT_EQ(lines[0], "<HTML>") << "a page has no comment line";
    // Title and heading carry the same text, and both have to be escaped.
    EXPECT_EQ(lines[3], "<title> Resultatb&ouml;rs: OK Resultat  2031-04-02</title>");
    EXPECT_EQ(lines[8], "<H1> Resultatb&ouml;rs: OK Resultat  2031-04-02</H1>");
    const std::string want =
        "<HR><P>\r\n"
        "<B>31-04-12 .. <A href=\"http://www.algen.se/res?a=1&amp;b=2\" target=\"blank\">OK &Auml;lgen</A>, "
        "V&aring;rsprinten</B>\r\n"
        "</P></HR>\r\n"
        "<PRE><B>H21...... Bo Berg.......................  1 ( 12) 041:47</B></PRE>\r\n"
        "<PRE>H21...... Dan &lt;lt&gt;......................  2 ( 12) 045:12 [+003:25]</PRE>\r\n"
        "<PRE>Pre...... Cecilia Carlsson..............  3        45 [ 41]</PRE>\r\n"
        "<PRE>D21...... Anna Andersson................godk&auml;nd 050 [+003:20]</PRE>\r\n"
        "<PRE>D45...... Fia &Ouml;berg.....................fullf&ouml;ljt</PRE>\r\n"
        "<PRE>H40...... Ok&auml;nd ev. raderad medlem......  4 (  9) 033:20 [+003:20]</PRE>\r\n"
        "<PRE></PRE>\r\n"
        "<HR><P>\r\n"
        "<B>31-05-01 .. OK Resultat, Klubbkavlen</B>\r\n"
        "</P></HR>\r\n"
        "<PRE><B>Lag 1/H21/Berg........................  1 ( 12)</B></PRE>\r\n"
        "<PRE>Lag 2/D21/&Ouml;berg.......................  2      </PRE>\r\n"
        "<PRE></PRE>\r\n"
        "<HR><P>\r\n"
        "<B>31-06-02 .. OK Ugglan (javascript:alert(1)), H&ouml;stsprinten</B>\r\n";
    // The piece covers two whole competitions and the heading of the third: one with a link, one
    // without an address and one whose address was refused and stands as text. A winner's row is
    // bold, and an empty PRE element closes each competition.
    EXPECT_NE(bytes.find(want), std::string::npos) << bytes;
    EXPECT_EQ(bytes.find("Nattcupen"), std::string::npos);
    // The last 30 bytes are the three closing lines, 12, 9 and 9 bytes with their line ends.
    EXPECT_EQ(bytes.substr(bytes.size() - 30), "<br/><hr/>\r\n</BODY>\r\n</HTML>\r\n");
}

// The tags and attributes that may stand in the page's document.
const std::set<std::string> kPageTags = {"html", "head", "meta", "title", "body", "h1", "hr", "p", "b", "a", "pre", "br"};
// Written in lower case, as the browser writes attribute names in its dump; unlike the element
// names, they are compared without further conversion.
const std::set<std::string> kPageAttributes = {"http-equiv", "content", "name", "href", "target"};

// Puts markup into the texts of the club and lets a real HTML parser decide what it means. Any
// text that was not escaped shows up as an element or attribute that the page does not write
// itself.
TEST_F(ResultsExportTest, HostileTextsStayTextInABrowser) {
    const std::string chromium = gridtest::HaveTool("chromium") ? "chromium" : "";
    if (chromium.empty()) GTEST_SKIP() << "chromium missing";
    exchangetest::ResultTexts t;
    t.klubb = "</title><script>alert(1)</script>";
    t.arr1 = "<img src=x onerror=alert(2)>";
    t.tvl1 = "<b id=\"inj\">fet</b>";
    // The quote would close the href attribute, and the rest would then become an event handler of
    // the link.
    t.url1 = "x\" onmouseover=\"alert(3)";
    t.url4 = "javascript:alert(4)";
    t.tvl4 = "<iframe src=x>";
    t.lastLt = "<script>alert(5)</script>";
    t.firstLt = "\"><i>";
    t.klassPre = "<u>Pre";
    t.team1 = "<style>*{color:red}</style>";
    BuildResultsClub(t);
    answer = out.file("resultat.htm");
    ASSERT_TRUE(ExportResultsHtml(*club, NoWindow).closedOk);

    using gridtest::Quote;
    // Home directory and profile lie in the test's own output directory, so the run neither reads
    // nor changes the user's browser settings. Error output is dropped, so that dom.out holds just
    // the document as parsed.
    const auto dom = gridtest::Tool("HOME=" + Quote(out.str()) + " timeout 120 " + chromium +
                                    " --headless --no-sandbox --disable-gpu --no-first-run --user-data-dir=" +
                                    Quote(out.file("profile")) + " --dump-dom " + Quote("file://" + answer) +
                                    " 2>/dev/null");
    ASSERT_EQ(dom.rc, 0) << dom.out;
    // An empty or broken page would pass the loop below without a single check, so a result row
    // has to be present first.
    ASSERT_NE(dom.out.find("<pre>"), std::string::npos) << dom.out;
    // Every element and attribute of the document is one the page writes.
    const std::regex tag("<([a-zA-Z][a-zA-Z0-9]*)([^>]*)>");
    // The expression for elements needs a letter right after the opening bracket, so closing tags
    // and the document type are skipped. This one takes a name after white space with an optional
    // value in double quotes, the form in which the browser writes attributes.
    const std::regex attribute("\\s([^\\s=/>]+)(=\"[^\"]*\")?");
    int links = 0;
    for (auto it = std::sregex_iterator(dom.out.begin(), dom.out.end(), tag); it != std::sregex_iterator(); ++it) {
        std::string name = (*it)[1];
        // The cast is needed because tolower is undefined for negative values, which a plain char
        // can hold for bytes above 127.
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_TRUE(kPageTags.count(name)) << "injected element " << it->str();
        if (name == "a") ++links;
        // Kept as a named string because the iterator below points into it; a temporary would be
        // gone after the first statement.
        const std::string attrs = (*it)[2];
        for (auto a = std::sregex_iterator(attrs.begin(), attrs.end(), attribute); a != std::sregex_iterator(); ++a)
            EXPECT_TRUE(kPageAttributes.count((*a)[1])) << "injected attribute " << a->str() << " in " << it->str();
    }
    // The first competition's hostile address still gets http in front and becomes a harmless
    // link; the javascript address does not become one.
    EXPECT_EQ(links, 1) << "only the competition with an address that can be linked";
    EXPECT_NE(dom.out.find("href=\"http://x&quot; onmouseover=&quot;alert(3)\""), std::string::npos) << dom.out;
    // The texts arrive as texts.
    for (const char* text : {"Resultatb\xc3\xb6rs: &lt;/title&gt;&lt;script&gt;alert(1)&lt;/scri  2031-04-02</title>", "&lt;img src=x onerror=alert(2)&gt;",
                             "&lt;b id=\"inj\"&gt;fet&lt;/b&gt;", "(javascript:alert(4))", "&lt;iframe src=x&gt;",
                             "\"&gt;&lt;i&gt; &lt;script&gt;alert(5)&lt;/", "&lt;u&gt;Pre",
                             "&lt;style&gt;*{color:red}&lt;/style&gt;"}) {
        // The club name is cut to 30 characters before it is escaped, so the title ends in "scri"
        // and no entity is split. In text the browser writes angle brackets as entities but leaves
        // quotes as they are, which is why the id still shows plain ones.
        EXPECT_NE(dom.out.find(text), std::string::npos) << text << "\n" << dom.out;
    }
    // The Swedish letters arrive through their entities and the declared code page.
    EXPECT_NE(dom.out.find("Fia \xc3\x96" "berg"), std::string::npos);
    EXPECT_NE(dom.out.find("f\xc3\xb6r idrottst\xc3\xa4vlingar"), std::string::npos);
}

// Covers the two places where the user can back out: the pick, and the save dialog that follows
// it. Neither may leave an open channel or a pick behind.
TEST_F(ResultsExportTest, APickThatIsCancelledOrEmptyDoesNothing) {
    BuildResultsClub();
    pickAnswer = false;
    // A known text is put in beforehand so that an unchanged message line can be told from one
    // that was emptied.
    MessageLine = "tidigare";
    answer = out.file("resultat.mdl");
    EXPECT_FALSE(ExportResultsVentura(*club, NoWindow).opened);
    EXPECT_FALSE(ExportResultsHtml(*club, NoWindow).opened);
    EXPECT_EQ(pickCaptions.size(), 2u);
    EXPECT_TRUE(requests.empty()) << "no save dialog";
    EXPECT_EQ(MessageLine.view(), "tidigare");
    EXPECT_FALSE(AnmPick) << "the pick is freed";
    // A cancelled save dialog after the pick: nothing written, the channel closed.
    pickAnswer = true;
    // An empty path stands for the cancelled save dialog.
    answer.clear();
    EXPECT_FALSE(ExportResultsHtml(*club, NoWindow).opened);
    EXPECT_FALSE(IxportOpen());
    EXPECT_FALSE(AnmPick);
}

// Cancel is pressed at the first chance, yet the export finishes the competition it is writing and
// then closes the page as usual, so the user gets a valid file.
TEST_F(ResultsExportTest, CancelEndsAfterTheCompetitionInHand) {
    BuildResultsClub();
    RecordingCounterWindows windows;
    // Declared after the recorder so that it is destroyed first and the recorder outlives its
    // registration.
    ScopedCounterWindows scope(&windows);
    // Called while the export lets the window handle its events. The first call may come before a
    // window exists, hence the test for an empty list.
    windows.onProcessEvents = [&] {
        if (!windows.windows.empty() && windows.windows.back()->spec.withCancel) windows.windows.back()->spec.cancel();
    };
    answer = out.file("resultat.htm");
    const ExportOutcome o = ExportResultsHtml(*club, RecordingCounterWindows::Owner());
    EXPECT_TRUE(o.closedOk);
    EXPECT_EQ(o.records, 1);
    const std::string bytes = ReadFileBytes(answer);
    // This is the last row of the first competition, so its presence shows that none of the rows
    // were skipped.
    EXPECT_NE(bytes.find("H40...... Ok&auml;nd"), std::string::npos) << "the first competition is whole";
    EXPECT_EQ(bytes.find("Klubbkavlen"), std::string::npos);
    // 43 bytes: the 13 of the empty PRE line that ends a competition, and the 30 of the page's
    // closing lines.
    EXPECT_EQ(bytes.substr(bytes.size() - 43), "<PRE></PRE>\r\n<br/><hr/>\r\n</BODY>\r\n</HTML>\r\n")
        << "the page is closed normally";
}

// The recorder keeps the last text of each line, so the values are those left when the export
// ended.
TEST_F(ResultsExportTest, ProgressWindowShowsTheCompetitionAndTheResult) {
    BuildResultsClub();
    RecordingCounterWindows windows;
    ScopedCounterWindows scope(&windows);
    answer = out.file("resultat.mdl");
    ExportResultsVentura(*club, RecordingCounterWindows::Owner());
    const auto& w = *windows.windows.back();
    EXPECT_EQ(w.spec.lines, 3);  // lines 2 to 4 of five
    // Three competitions written out of four picked; the one that publishes nothing does not
    // count.
    EXPECT_EQ(w.bars[0], "Export:    3 [   4]");
    EXPECT_EQ(w.bars[1], "OK Ugglan\t31-06-02");
    // The row is a winner's, yet it is shown without the bold marks and the line breaks that the
    // file has.
    EXPECT_EQ(w.bars[2], Ansi("@Resultat_entr = D45\tFia Öberg\t1\t G"));
}

// The overloads without a club use the one set by InstallClubData. They have to refuse with a
// message when none is set, and otherwise give the same result as the direct call.
TEST_F(ResultsExportTest, TheMainWindowsEntryPointsUseTheInstalledClubData) {
    BuildResultsClub();
    InstallClubData(nullptr);
    EXPECT_FALSE(ExportResultsHtml(NoWindow).opened);
    EXPECT_EQ(MessageLine.view(), "Databas ej vald/ datafiler saknas!");
    InstallClubData(club.get());
    answer = out.file("r.mdl");
    EXPECT_TRUE(ExportResultsVentura(NoWindow).closedOk);
    // Compared with the golden file of the direct export, so both ways in must produce identical
    // bytes.
    EXPECT_EQ(ReadFileBytes(answer), ReadFileBytes(GoldenPath("resultat.mdl")));
    // The installed pointer does not own the club, so it is taken back before the fixture destroys
    // it.
    InstallClubData(nullptr);
    // Without a season there is nothing to pick from.
    club->CloseSeasonFiles();
    // The club is passed directly here, so the refusal comes from the closed season files and not
    // from the missing installation.
    EXPECT_FALSE(ExportResultsVentura(*club, NoWindow).opened);
    EXPECT_EQ(MessageLine.view(), "Databas ej vald/ datafiler saknas!");
}

} // namespace
