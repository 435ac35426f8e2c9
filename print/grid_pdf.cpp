/*
 * Lays a grid out as PDF pages and writes the file front to back through the text channel.
 * ExportGridPdf opens the file, gathers the settings with CurrentGridPdfInputs and hands both to
 * PdfWriter. That class settles page size, font sizes, pictures and page breaks before the first
 * byte, because early objects refer to the numbers of objects that come after the last page. Its
 * output passes through PdfFile, whose running position gives the offsets for the closing
 * cross-reference table. Stream lengths are known only once a stream has ended, so for page
 * streams they follow as separate objects.
 */
#include "print/grid_pdf.h"

#include <algorithm>
#include <map>

#include "base/config.h"
#include "base/datetext.h"
#include "base/ixport.h"
#include "base/text.h"
#include "print/grid_export.h"

int PdfPageWidth = 576;
int PdfPageHeight = 792;

namespace {

// A local static exists from the first call on, so the encoder can be installed at any point of
// the program's start.
GridPdfPictureEncoder& Encoder() {
    static GridPdfPictureEncoder encoder;
    return encoder;
}

std::string N(long long v) { return ZeroPadInt(v, 0); }

// One end picture that goes into the file.
struct UsedPicture {
    int slot = 0;
    int divisor = 1;
    GridPdfPicture picture;
};

bool FileExists(const std::string& path) { return !path.empty() && FilePresent(path); }

// The active end pictures that can be had, in slot order: the file, else the
// slot's own picture; one that neither gives is left out.
std::vector<UsedPicture> LoadPictures(const GridPdfInputs& in) {
    std::vector<UsedPicture> used;
    // Without an installed encoder the export still works, just without pictures.
    if (!Encoder()) return used;
    for (int i = 0; i < 5; ++i) {
        const ReportPicture& p = in.pictures[static_cast<std::size_t>(i)];
        if (!p.active) continue;
        UsedPicture u;
        u.slot = i;
        // PictureFit divides by this value, so it must not be 0.
        u.divisor = std::clamp(p.divisor, 1, 9);
        bool ok = FileExists(p.path) && Encoder()(CanvasPicture{p.path, -1}, u.picture);
        if (!ok) ok = Encoder()(CanvasPicture{"", i}, u.picture);
        // PictureFit also divides by the width, and a picture without bytes would give an empty
        // image object.
        if (!ok || u.picture.width <= 0 || u.picture.height <= 0 || u.picture.jpeg.empty()) continue;
        used.push_back(std::move(u));
    }
    return used;
}

// The file being written: every byte goes through here, so the offsets of
// the objects are known for the cross-reference table.
class PdfFile {
public:
    void Line(std::string_view text) {
        const std::string_view t = text.substr(0, 255);
        WriteIxportLine(t);
        // The 2 is the CR LF that the channel adds. The cut to 255 is made here as well, so that
        // the position counts what is really written; a wrong count would shift the offsets of all
        // later objects.
        pos_ += static_cast<long long>(t.size()) + 2;
    }
    // A line of a content stream: its bytes go into the stream's length.
    void Counted(std::string_view text) {
        const std::string_view t = text.substr(0, 255);
        WriteIxportLineCounted(t, count_);
        pos_ += static_cast<long long>(t.size()) + 2;
    }
    void Raw(std::string_view bytes) {
        WriteIxportRaw(bytes);
        pos_ += static_cast<long long>(bytes.size());
    }
    void Object(int number) {
        // The offset must be taken before the line is written, since the table points at the first
        // digit of the object number.
        offsets_[number] = pos_;
        Line(N(number) + " 0 obj");
    }
    void StartCount() { count_ = 0; }
    std::int32_t count() const { return count_; }
    long long pos() const { return pos_; }
    const std::map<int, long long>& offsets() const { return offsets_; }

private:
    long long pos_ = 0;
    std::int32_t count_ = 0;
    std::map<int, long long> offsets_;
};

class PdfWriter {
public:
    PdfWriter(const GridModel& grid, const GridPdfInputs& in) : g_(grid), in_(in) {}

    void Write() {
        int columnsWidth = 0;
        for (int c = 0; c < g_.ColumnCount(); ++c) columnsWidth += g_.ColumnWidth(c);
        // Must come first: it sets the two globals read next, and the page breaks depend on the
        // height.
        GridPdfPageSize(columnsWidth);
        W_ = PdfPageWidth;
        H_ = PdfPageHeight;
        z_ = GridPdfSizesFor(g_.fontPointSize);
        pictures_ = LoadPictures(in_);
        breaks_ = GridPdfPageBreaks(g_.RowCount(), H_, z_);

        // Objects: the pictures from 18, then six numbers per page, then the
        // page count and the page list after the last page.
        firstPage_ = 18 + static_cast<int>(pictures_.size());
        const int pages = static_cast<int>(breaks_.size()) + 1;
        countObject_ = firstPage_ + 6 * pages;
        kidsObject_ = countObject_ + 1;

        f_.Line("%PDF-1.4");
        Info();
        Catalog();
        Outlines();
        PageTree();
        Resources();
        Fonts();
        for (const UsedPicture& p : pictures_) PictureObject(p);
        counter_ = firstPage_;

        StartPage();
        std::size_t next = 0;
        // Row 0 is left out because StartPage puts it at the head of each page.
        for (int r = 1; r < g_.RowCount(); ++r) {
            if (next < breaks_.size() && breaks_[next] == r) {
                EndPage();
                StartPage();
                ++next;
            }
            TableRow(r);
        }
        EndPage();

        f_.Object(countObject_);
        f_.Line(N(pageCount_));
        f_.Line("endobj");
        f_.Line("");
        f_.Object(kidsObject_);
        f_.Line("[");
        for (int p = firstPage_; p < counter_; p += 6) f_.Line(N(p) + " 0 R");
        f_.Line("]");
        f_.Line("endobj");
        f_.Line("");
        CrossReference();
    }

private:
    void Info() {
        // Keeps the digits alone, which turns YYYY-MM-DD HH:MM:SS into the YYYYMMDDHHMMSS that a
        // PDF date wants after its D: mark.
        std::string date;
        for (const char ch : in_.dateTime)
            if (ch >= '0' && ch <= '9') date += ch;
        f_.Object(10);
        f_.Line(PdfStringLine("  << /Title (", g_.caption, ")"));
        f_.Line(PdfStringLine("     /Author (", in_.producerName, ")"));
        f_.Line(PdfStringLine("     /Creator (", in_.creator, ")"));
        f_.Line("     /Producer ( Z E L M: visningar )");
        f_.Line("     /Subject (visningarPDF)");
        f_.Line(PdfStringLine("     /CreationDate (D:", date.substr(0, 14), ")"));
        f_.Line("  >>");
        f_.Line("endobj");
        f_.Line("");
    }

    void Catalog() {
        f_.Object(11);
        for (const char* l : {"  << /Type /Catalog", "     /Outlines 12 0 R", "     /Pages 13 0 R", "  >>", "endobj", ""})
            f_.Line(l);
    }

    void Outlines() {
        f_.Object(12);
        for (const char* l : {"  << /Type /Outlines", "     /Count 0", "  >>", "endobj", ""}) f_.Line(l);
    }

    void PageTree() {
        f_.Object(13);
        f_.Line("  <<");
        f_.Line("     /Type /Pages");
        // Page list and count are references to objects written after the last page. The media box
        // and the resources stand here once, and the pages inherit them.
        f_.Line("     /Kids " + N(kidsObject_) + " 0 R");
        f_.Line("     /MediaBox [0 0 " + N(W_) + " " + N(H_) + "]");
        f_.Line("     /Resources 2 0 R");
        f_.Line("     /Count " + N(countObject_) + " 0 R");
        f_.Line("  >>");
        f_.Line("endobj");
        f_.Line("");
    }

    void Resources() {
        f_.Object(2);
        f_.Line("<< /ProcSet [/PDF /Text /ImageB /ImageC /ImageI]");
        f_.Line("   /Font  <<");
        f_.Line("            /F1 15 0 R");
        f_.Line("            /F2 16 0 R");
        f_.Line("            /F3 17 0 R");
        f_.Line("          >>");
        f_.Line("    /XObject <<");
        // The names follow the slot and the object numbers follow the list: with slots 0 and 3 in
        // use, Im1 is object 18 and Im4 is object 19. PictureObject numbers the same list in the
        // same order, and PlacePicture draws by the same names.
        int o = 18;
        for (const UsedPicture& p : pictures_) f_.Line("               /Im" + N(p.slot + 1) + " " + N(o++) + " 0 R");
        f_.Line("             >>");
        f_.Line(">>");
        f_.Line("endobj");
        f_.Line("");
    }

    void Fonts() {
        for (int k = 1; k <= 3; ++k) {
            f_.Object(14 + k);
            f_.Line("  << /Type /Font");
            f_.Line("     /Subtype /Type1");
            f_.Line("     /Name /F" + N(k));
            f_.Line("     /BaseFont /" + GridPdfCourier(in_.fontStyles[static_cast<std::size_t>(k - 1)]));
            // Windows-1252 bytes from the grid can go into the strings unchanged with this
            // encoding.
            f_.Line("     /Encoding /WinAnsiEncoding");
            f_.Line("  >>");
            f_.Line("endobj");
            f_.Line("");
        }
    }

    void PictureObject(const UsedPicture& p) {
        f_.Line("");
        f_.Object(counter_picture_++);
        f_.Line("<< /Type /XObject");
        f_.Line("   /Subtype /Image");
        f_.Line("   /Width " + N(p.picture.width));
        f_.Line("   /Height " + N(p.picture.height));
        f_.Line("   /ColorSpace /DeviceRGB");
        f_.Line("   /BitsPerComponent 8");
        f_.Line("   /Filter /DCTDecode");
        f_.Line("   /Length " + N(static_cast<long long>(p.picture.jpeg.size())));
        f_.Line(">>");
        f_.Line("stream");
        f_.Raw(p.picture.jpeg);
        // Ends the line after the image bytes; this CR LF is not part of /Length.
        f_.Line("");
        f_.Line("endstream");
        f_.Line("endobj");
        f_.Line("");
    }

    // The text position is the baseline of the next line, so the tracked
    // height is where the next row stands.
    void StartPage() {
        ++pageCount_;
        // A page uses its number for the page object, +1 for the text stream and +3 for the
        // picture stream, with their lengths at +2 and +4. The number at +5 stays unused and ends
        // up in the free list.
        p_ = counter_;
        f_.Object(p_);
        f_.Line("  << /Type /Page");
        f_.Line("     /Parent 13 0 R");
        f_.Line("     /Contents [");
        f_.Line(std::string(18, ' ') + N(p_ + 1) + " 0 R");
        f_.Line(std::string(18, ' ') + N(p_ + 3) + " 0 R");
        f_.Line(std::string(16, ' ') + "]");
        f_.Line("  >>");
        f_.Line("endobj");
        f_.Line("");
        f_.Object(p_ + 1);
        f_.Line("  << /Length " + N(p_ + 2) + " 0 R >>");
        f_.Line("stream");
        // Counting starts after the stream keyword, so the length covers just the content lines.
        f_.StartCount();
        f_.Counted("  BT");
        f_.Counted("    /F1 " + N(z_.big) + " Tf");
        f_.Counted("    0 " + N(H_ - 40) + " Td");
        f_.Counted("    40 -" + N(z_.bigLine) + " Td");
        f_.Counted("     (Sida " + N(pageCount_) + ") Tj");
        f_.Counted("    0 -" + N(z_.bigLine) + " Td");
        f_.Counted(PdfStringLine("    (", g_.caption, ") Tj"));
        f_.Counted("    -40 -" + N(z_.mediumLine) + " Td");
        // Must match the Td moves above, which leave the position at x = 0, and the top that
        // GridPdfPageBreaks computes. If they drift apart, pages break at the wrong row.
        y_ = H_ - 40 - 2 * z_.bigLine - z_.mediumLine;
        TableRow(0);
    }

    void TableRow(int r) {
        f_.Counted("    /F2 " + N(z_.medium) + " Tf");
        // Td moves relative to the start of the previous string, so each cell is reached by the
        // width of the column before it. With widths 100, 80 and 60 the moves are 40, 100 and 80;
        // sum - last is 220 and brings the position back to x = 0 for the next row.
        int step = 40, sum = 40, last = 0;
        for (int c = 0; c < g_.ColumnCount(); ++c) {
            f_.Counted("    " + N(step) + " 0 Td");
            f_.Counted(PdfStringLine("    (", g_.Cell(c, r), ") Tj"));
            step = g_.ColumnWidth(c);
            sum += step;
            last = step;
        }
        y_ -= z_.mediumLine;
        f_.Counted("    -" + N(sum - last) + " -" + N(z_.mediumLine) + " Td");
    }

    void EndPage() {
        // The height below the last row is kept before y_ moves on to the footer, because
        // PictureFit needs it as the upper bound for the pictures.
        lastTableY_ = y_;
        // Steps down by whole lines until at most two line heights remain. With a line of 16 and
        // y_ at 56 it goes to 40 and then 24, where the footer stands.
        while (2 * z_.mediumLine < y_) {
            y_ -= z_.mediumLine;
            f_.Counted("    0 -" + N(z_.mediumLine) + " Td");
        }
        f_.Counted("    /F3 " + N(z_.small) + " Tf");
        f_.Counted("    40 0 Td");
        f_.Counted(PdfStringLine("     (", in_.producerName + ": visningar " + in_.dateTime, ") Tj"));
        f_.Counted("  ET");
        f_.Line("endstream");
        f_.Line("endobj");
        // Has to come before PictureStream, which restarts the count.
        LengthObject(p_ + 2);
        PictureStream();
        counter_ = p_ + 6;
    }

    void LengthObject(int number) {
        const std::int32_t length = f_.count();
        f_.Object(number);
        f_.Line(N(length));
        f_.Line("endobj");
        f_.Line("");
    }

    void PictureStream() {
        f_.Object(p_ + 3);
        f_.Line("  << /Length " + N(p_ + 4) + " 0 R >>");
        f_.StartCount();
        f_.Line("stream");
        cursorX_ = W_;
        rowOffset_ = 0;
        rowHeight_ = 0;
        for (const UsedPicture& p : pictures_) PlacePicture(p);
        f_.Line("endstream");
        f_.Line("endobj");
        f_.Line("");
        LengthObject(p_ + 4);
    }

    void Frame(int x, int y, int x2, int y2) {
        const auto pt = [](int a, int b) { return "  " + N(a) + " " + N(b); };
        f_.Counted(pt(x, y) + " m");
        f_.Counted(pt(x2, y) + " l");
        f_.Counted(pt(x2, y2) + " l");
        f_.Counted(pt(x, y2) + " l");
        f_.Counted(pt(x, y) + " l S");
    }

    void PlacePicture(const UsedPicture& p) {
        int w = p.picture.width, h = p.picture.height, x = 0, y = 0;
        if (!PictureFit(p.divisor, w, h, x, y)) return;
        const int x2 = x + w, y2 = y - h;
        Frame(x, y, x2, y2);
        // A second frame one unit further in; the picture fills the area inside the first one, w -
        // 2 by h - 2, drawn by scaling the unit square of the image.
        Frame(x + 1, y - 1, x2 - 1, y2 + 1);
        f_.Counted("  q");
        f_.Counted("   " + N(w - 2) + " 0 0 " + N(h - 2) + " " + N(x + 1) + " " + N(y2 + 1) + " cm");
        f_.Counted("   /Im" + N(p.slot + 1) + " Do");
        f_.Counted("   Q");
        f_.Counted("");
    }

    // Rows of pictures from the bottom right, right to left; a new row
    // stands above the last one and starts again at the right edge.
    bool PictureFit(int n, int& w, int& h, int& x, int& y) {
        // Scales to one nth of the page width less the margins, keeping the proportions. On a page
        // 576 wide with n = 3 the target is 570 / 3 = 190, so three such pictures share a row.
        const double f = static_cast<double>((W_ - 2 * n) / n) / w;
        w = static_cast<int>(f * w);
        h = static_cast<int>(f * h);
        // The placing state is saved so that a picture that does not fit leaves no gap, and a
        // smaller one after it can still take the place.
        const int keptX = cursorX_, keptOffset = rowOffset_, keptHeight = rowHeight_;
        cursorX_ = cursorX_ - w - 2;
        if (cursorX_ < 0) {
            if (rowHeight_ == 0) rowHeight_ = h;
            rowOffset_ += rowHeight_ + 2;
            rowHeight_ = 0;
            cursorX_ = W_ - w - 2;
        }
        rowHeight_ = std::max(rowHeight_, h);
        x = cursorX_;
        y = rowOffset_ + h + 2;
        // y is the top edge, measured from the foot of the page, and must not rise above the free
        // space under the table.
        if (w > 2 && h > 2 && y <= lastTableY_) return true;
        cursorX_ = keptX;
        rowOffset_ = keptOffset;
        rowHeight_ = keptHeight;
        return false;
    }

    void CrossReference() {
        const long long start = f_.pos();
        const int size = kidsObject_ + 1;
        const auto& offsets = f_.offsets();
        // The unused numbers form the free list, linked from entry 0.
        std::vector<int> next(static_cast<std::size_t>(size), 0);
        int following = 0;
        // Runs from the highest number down, so each free entry names the next higher free one and
        // the last names 0. Without pictures the chain starts 0, 1, 3 and goes on to 9, 14 and 23.
        for (int k = size - 1; k >= 0; --k) {
            if (k == 0 || !offsets.count(k)) {
                next[static_cast<std::size_t>(k)] = following;
                following = k;
            }
        }
        f_.Line("xref");
        f_.Line("0 " + N(size));
        for (int k = 0; k < size; ++k) {
            const auto it = offsets.find(k);
            // Ten digits, the generation and the letter make 18 characters, and CR LF completes
            // the 20 bytes that the format fixes for an entry.
            if (it != offsets.end()) f_.Line(ZeroPadInt(it->second, 10) + " 00000 n");
            else f_.Line(ZeroPadInt(next[static_cast<std::size_t>(k)], 10) + (k == 0 ? " 65535 f" : " 00000 f"));
        }
        f_.Line("trailer");
        f_.Line("  << ");
        f_.Line("     /Size " + N(size));
        f_.Line("     /Root 11 0 R");
        f_.Line("     /Info 10 0 R");
        f_.Line("  >>");
        f_.Line("startxref");
        f_.Line(N(start));
        f_.Line("%%EOF");
    }

    // Both are references, so grid and inputs must outlive the writer.
    const GridModel& g_;
    const GridPdfInputs& in_;
    PdfFile f_;
    GridPdfSizes z_;
    std::vector<UsedPicture> pictures_;
    std::vector<int> breaks_;
    int W_ = 0, H_ = 0;
    int firstPage_ = 18, countObject_ = 0, kidsObject_ = 0;
    int counter_ = 18, counter_picture_ = 18;
    int p_ = 0, pageCount_ = 0;
    int y_ = 0, lastTableY_ = 0;
    int cursorX_ = 0, rowOffset_ = 0, rowHeight_ = 0;
};

} // namespace

void SetGridPdfPictureEncoder(GridPdfPictureEncoder encoder) { Encoder() = std::move(encoder); }

GridPdfInputs CurrentGridPdfInputs() {
    GridPdfInputs in;
    in.creator = IxportCaption();
    in.producerName = CompanyFolderName.str();
    const ReportPageSettings page = CurrentPageSettings();
    in.pictures = page.pictures;
    // Without a print configuration the styles stay 0, which gives plain Courier for all three
    // fonts.
    if (PrintConfig) {
        in.fontStyles = {PrintConfig->printer.bigFont().style(), PrintConfig->printer.mediumFont().style(),
                         PrintConfig->printer.smallFont().style()};
    }
    NowText();
    in.dateTime = DateTimeText(21);
    return in;
}

GridPdfSizes GridPdfSizesFor(int pointSize) {
    GridPdfSizes z;
    // Whole-number division throughout: 12 points give 15, 12 and 10 with line heights 20, 16 and
    // 13. The lower bounds of 1 keep the medium line height above 0, without which the loop in
    // EndPage would not end.
    const int s = std::max(1, pointSize);
    z.big = s * 15 / 12;
    z.medium = s;
    z.small = std::max(1, s * 10 / 12);
    z.bigLine = z.big * 20 / 15;
    z.mediumLine = z.medium * 20 / 15;
    z.smallLine = z.small * 20 / 15;
    return z;
}

void GridPdfPageSize(int columnsWidth) {
    const int t = 40 + columnsWidth;
    PdfPageWidth = t;
    // Compares with the height from before this call. From 792, a width of 576 gives a height of
    // 792, while a width of 1000 exceeds it and gives 727.
    if (t > PdfPageHeight) PdfPageHeight = static_cast<int>(NearInt(t / 1.375));
    else PdfPageHeight = static_cast<int>(NearInt(t * 1.375));
}

std::string GridPdfCourier(std::uint8_t style) {
    std::string suffix = "-";
    if (style & FontRec::Bold) suffix += "Bold";
    if (style & FontRec::Italic) suffix += "Oblique";
    return suffix == "-" ? "Courier" : "Courier" + suffix;
}

std::vector<int> GridPdfPageBreaks(int rowCount, int pageHeight, const GridPdfSizes& z) {
    std::vector<int> breaks;
    // The same sum as in StartPage, less one more line for the column heads. With 12 points and a
    // height of 792 it is 680; rows of 16 then run until y is at most 64, so row 40 opens the
    // second page and row 79 the third.
    const int top = pageHeight - 40 - 2 * z.bigLine - z.mediumLine - z.mediumLine;  // below the heads
    int y = top;
    bool rowsOnPage = false;
    for (int r = 1; r < rowCount; ++r) {
        // A page that holds no row yet takes one, however small the page.
        if (4 * z.mediumLine >= y && rowsOnPage) {
            breaks.push_back(r);
            y = top;
        }
        y -= z.mediumLine;
        rowsOnPage = true;
    }
    return breaks;
}

std::string PdfStringLine(std::string_view prefix, std::string_view text, std::string_view suffix,
                          std::size_t limit) {
    std::string out(prefix);
    // Room for the suffix is set aside first: with ") Tj" and a limit of 255 the text ends by 251.
    // Otherwise the cut in PdfFile could take the closing parenthesis and spoil the rest of the
    // stream.
    const std::size_t end = limit > suffix.size() ? limit - suffix.size() : 0;
    for (const char ch : text) {
        std::string piece;
        switch (ch) {
            case '\\': piece = "\\\\"; break;
            case '(': piece = "\\("; break;
            case ')': piece = "\\)"; break;
            case '\r': piece = "\\r"; break;
            case '\n': piece = "\\n"; break;
            default: piece = std::string(1, ch); break;
        }
        // An escaped character goes in whole or not at all, and the text ends at the first one
        // that does not fit.
        if (out.size() + piece.size() > end) break;
        out += piece;
    }
    out += suffix;
    return out;
}

// A new writer for each export starts object numbers, offsets and page count afresh.
void WriteGridPdf(const GridModel& grid, const GridPdfInputs& inputs) { PdfWriter(grid, inputs).Write(); }

bool ExportGridPdf(const GridModel& grid, WindowHandle owner) {
    std::string path;
    const bool open = OpenGridExportFile(owner, "*.pdf", "pdf", path);
    if (open) WriteGridPdf(grid, CurrentGridPdfInputs());
    return CloseGridExportFile(open);
}
