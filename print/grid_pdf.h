#pragma once
// The grid viewer's PDF export: the table as a PDF 1.4 file written line by
// line through the text channel, without a PDF library. Three standard
// Courier faces with WinAnsi encoding (the styles of the current print
// setting's fonts), the page sized to the table (its width follows the column
// widths; wide tables get landscape pages), the caption and the column heads
// repeated on every page, a footer line, and the end pictures of the current
// print setting embedded as JPEG images in the free space at the foot of each
// page where they fit. The file has its cross-reference table, so readers
// need not rebuild it.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/canvas.h"
#include "base/report.h"
#include "base/window_base.h"
#include "print/grid_view.h"

// An end picture ready for the file: its size in pixels and its bytes as an
// RGB baseline JPEG.
struct GridPdfPicture {
    int width = 0, height = 0;
    std::string jpeg;
};
// Loads a picture (a file, or the slot's built-in one when the file is empty)
// and encodes it in memory; false when it cannot. The Qt side installs it.
using GridPdfPictureEncoder = std::function<bool(const CanvasPicture&, GridPdfPicture&)>;
void SetGridPdfPictureEncoder(GridPdfPictureEncoder encoder);

// What the export takes besides the table.
struct GridPdfInputs {
    std::string creator;                        // the main window's caption
    std::string producerName;                   // heads the footer credit and the author
    std::array<ReportPicture, 5> pictures{};    // the end pictures of the print setting
    std::array<std::uint8_t, 3> fontStyles{};   // FontRec styles of the big, medium and small fonts
    std::string dateTime;                       // YYYY-MM-DD HH:MM:SS
};
// The inputs as the program has them now (main window caption, current print setting, clock).
GridPdfInputs CurrentGridPdfInputs();

// The page size, kept between exports: the next export's orientation
// depends on the height the last one left (576 x 792 at the start).
extern int PdfPageWidth;
extern int PdfPageHeight;

// The sizes of one export from the grid's font size.
struct GridPdfSizes {
    int big = 0, medium = 0, small = 0;
    int bigLine = 0, mediumLine = 0, smallLine = 0;
};
GridPdfSizes GridPdfSizesFor(int pointSize);
// Sets PdfPageWidth and PdfPageHeight for a table whose columns sum to `columnsWidth`.
void GridPdfPageSize(int columnsWidth);
// The base font name of a style: Courier, Courier-Bold, Courier-Oblique, Courier-BoldOblique.
std::string GridPdfCourier(std::uint8_t fontRecStyle);
// The first grid row of each page after the first (rows 1.. go on the pages).
std::vector<int> GridPdfPageBreaks(int rowCount, int pageHeight, const GridPdfSizes& sizes);
// A PDF literal string, \ ( ) and line ends escaped, in a line of at most
// `limit` characters: the text is shortened before escaping, never in the
// middle of an escape, so the frame survives.
std::string PdfStringLine(std::string_view prefix, std::string_view text, std::string_view suffix,
                          std::size_t limit = 255);

// Writes the file through the open channel (sets the page size first).
void WriteGridPdf(const GridModel& grid, const GridPdfInputs& inputs);
// The "pdf" button: the save dialog, the file, the channel's summary.
bool ExportGridPdf(const GridModel& grid, WindowHandle owner);
