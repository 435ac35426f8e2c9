/*
 * Shows a GridModel as a table in a window of its own and hands the same model to the printing and
 * the exports. The installed maker creates the window hidden and turns on the hourglass; the
 * report then fills grid_, and ShowViewer reloads the table, puts the cursor back, fits the window
 * and shows it. The table model and the delegate read grid_ by reference, so changed contents need
 * a Refresh to appear properly. Column widths travel both ways: Refresh sets them from the grid,
 * and a dragged column head writes its new width back.
 */
#include "print/ui/grid_viewer.h"

#include <QAbstractTableModel>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

#include "base/codepage.h"
#include "base/ui/cursor_stack.h"
#include "base/ui/design_buttons.h"
#include "base/ui/kit.h"
#include "base/ui/qt_canvas.h"
#include "print/grid_export.h"
#include "print/grid_pdf.h"

// The grid as Qt sees it: row 0 (the heads) is the horizontal header, the
// other grid rows are the rows of the view.
class GridTableModel : public QAbstractTableModel {
public:
    explicit GridTableModel(const GridModel& grid, QObject* parent) : QAbstractTableModel(parent), g_(grid) {}
    int rowCount(const QModelIndex& parent = {}) const override {
        // A table has no rows under its cells, hence 0 for a valid parent. The head row is not
        // counted: a grid of 5 rows gives 4, and an empty grid gives 0 rather than -1.
        return parent.isValid() ? 0 : std::max(0, g_.RowCount() - 1);
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : g_.ColumnCount(); }
    QVariant data(const QModelIndex& index, int role) const override {
        // View rows start one below grid rows because grid row 0 is the header: view row 0 shows
        // grid row 1.
        if (role == Qt::DisplayRole) return ToQt(g_.Cell(index.column(), index.row() + 1));
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (role == Qt::DisplayRole && orientation == Qt::Horizontal) return ToQt(g_.Cell(section, 0));
        if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        return {};
    }
    // The grid has already changed when this is called. The empty reset just makes the view drop
    // what it knows and ask for counts and texts again.
    void Reload() {
        beginResetModel();
        endResetModel();
    }

private:
    const GridModel& g_;
};

namespace {

// Marked heading rows carry the column heads; the first column is a fixed
// column, drawn like the heads.
class GridCellDelegate : public QStyledItemDelegate {
public:
    GridCellDelegate(const GridModel& grid, QObject* parent) : QStyledItemDelegate(parent), g_(grid) {}
    // A heading row shows the text of grid row 0 and not its own: if grid row 4 is marked, its
    // cell in column 2 is drawn with the head of column 2. Heading rows and the first column skip
    // the standard painting, so a selection does not show on them.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const int row = index.row() + 1;
        const bool heading = g_.IsHeadingRow(row);
        if (!heading && index.column() != 0) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        painter->save();
        painter->fillRect(option.rect, option.palette.button());
        painter->setPen(option.palette.buttonText().color());
        const QString text = ToQt(g_.Cell(index.column(), heading ? 0 : row));
        const QRect r = option.rect.adjusted(2, 2, -1, 0);
        painter->drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
        painter->restore();
    }

private:
    const GridModel& g_;
};

// Measures the width per Windows-1252 byte, the form the grid keeps its texts in, by way of the
// matching Unicode character: entry 0xE4 holds the width of "ä". Fractions are kept so that long
// texts do not gather rounding errors.
std::array<double, 256> CharWidthsOf(const QFont& font) {
    std::array<double, 256> w{};
    const QFontMetricsF fm(font);
    for (int b = 0; b < 256; ++b) w[static_cast<std::size_t>(b)] = fm.horizontalAdvance(QChar(AnsiToUnicode(static_cast<unsigned char>(b))));
    return w;
}

// The two texts differ in encoding: the caption is UTF-8 as in the source, the hint Windows-1252.
// Hints with å, ä or ö must therefore pass through Ansi() at the call.
QPushButton* Button(QWidget* parent, const char* caption, std::string_view hint) {
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    SetDesignButtonSize(b);
    if (!hint.empty()) SetHint(b, hint);
    return b;
}

// An end picture as an RGB baseline JPEG of quality 90, made in memory.
bool EncodeJpeg(const CanvasPicture& p, GridPdfPicture& out) {
    QImage img;
    // No file name means a built-in picture, chosen by its slot.
    if (p.file.empty()) {
        img = ReportPictureResource(p.slot);
    } else {
        const QString file = QFile::decodeName(QByteArray::fromStdString(p.file));
        QImageReader reader(file);
        const QString ext = QFileInfo(file).suffix().toUpper();
        if (ext == "JPG" || ext == "JPEG") reader.setFormat("jpeg");
        // Turns a photo upright by its orientation mark before the size is read; the JPEG written
        // below is made from the pixels and does not carry the mark.
        reader.setAutoTransform(true);
        img = reader.read();
    }
    if (img.isNull() || img.width() <= 0 || img.height() <= 0) return false;
    // A transparent picture stands on white paper.
    QImage rgb(img.size(), QImage::Format_RGB888);
    rgb.fill(Qt::white);
    {
        QPainter painter(&rgb);
        painter.drawImage(0, 0, img);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    if (!writer.write(rgb)) return false;
    // The result is filled in after the encoding has succeeded, so a return of false leaves out as
    // the caller passed it.
    out.width = rgb.width();
    out.height = rgb.height();
    out.jpeg = bytes.toStdString();
    return true;
}

} // namespace

Tgridform::Tgridform(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName("gridform");
    if (!owner) setAttribute(Qt::WA_DeleteOnClose);  // nobody else would free it

    estringgrid = new QTableView(this);
    estringgrid->setObjectName("estringgrid");
    table_ = new GridTableModel(grid_, this);
    estringgrid->setModel(table_);
    estringgrid->setItemDelegate(new GridCellDelegate(grid_, estringgrid));
    estringgrid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    estringgrid->setShowGrid(true);
    estringgrid->setWordWrap(false);
    estringgrid->setTextElideMode(Qt::ElideNone);
    // Hidden, yet still in charge of the row heights: the constructor sets them through it below,
    // and FitToTable reads its length as the height of all rows.
    estringgrid->verticalHeader()->hide();
    estringgrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Lets the user drag a column down to 4 pixels, where the style's own minimum would normally
    // stop it sooner.
    estringgrid->horizontalHeader()->setMinimumSectionSize(4);
    estringgrid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    estringgrid->horizontalHeader()->setHighlightSections(false);
    // The user's column widths go into the exports as well.
    connect(estringgrid->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int size) { grid_.SetColumnWidth(column, size); });

    BitBtn1 = Button(this, "stäng", "");
    BitBtn1->setObjectName("BitBtn1");
    BitBtn1->setDefault(true);
    GroupBox1 = new QGroupBox(QStringLiteral("export"), this);
    printBtn = Button(GroupBox1, "skriv", "utskrift med windows utskriftsrutiner");
    bnHtm = Button(GroupBox1, "htm", Ansi("exportera till htm-fil för publicering på weben"));
    bnXml = Button(GroupBox1, "xml/xslt",
                   Ansi("exportera till xml/xsl filer för publicering på weben och/eller för att hantera i xml "
                        "applikationer"));
    bnPdf = Button(GroupBox1, "pdf", Ansi("exportera till acrobat reader pdf filer för publicering på weben"));
    bnJpg = Button(GroupBox1, "jpg", "");
    auto* exports = new QHBoxLayout(GroupBox1);
    exports->setContentsMargins(6, 2, 6, 6);
    for (QPushButton* b : {printBtn, bnHtm, bnXml, bnPdf, bnJpg}) exports->addWidget(b);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn1, 0, Qt::AlignBottom);
    buttons->addSpacing(12);
    buttons->addWidget(GroupBox1);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 0);
    layout->addWidget(estringgrid, 1);
    layout->addLayout(buttons);
    layout->addWidget(StatusBar1);
    AttachStatusBar(this, StatusBar1);

    connect(BitBtn1, &QPushButton::clicked, this, &Tgridform::BitBtn1Click);
    connect(printBtn, &QPushButton::clicked, this, &Tgridform::printBtnClick);
    connect(bnHtm, &QPushButton::clicked, this, &Tgridform::webdokumenthtm1Click);
    connect(bnXml, &QPushButton::clicked, this, &Tgridform::extendedmarkuplanguagexml1Click);
    connect(bnPdf, &QPushButton::clicked, this, &Tgridform::bnPdfClick);
    connect(bnJpg, &QPushButton::clicked, this, &Tgridform::bnJpgClick);

    GridScalePercent = GridScaleFor(FormScalePercent);
    // The sizes are design pixels and so stand before ScaleWindow.
    setMinimumSize(625, 526);
    resize(625, 526);
    ScaleWindow(this, GridScalePercent);
    // The heads take the grid's scaled font: a header view may carry the
    // style's own header font, which the scaling passes by. Rows are as high
    // as the scaled font needs.
    estringgrid->horizontalHeader()->setFont(estringgrid->font());
    // Read after the scaling, with 6 pixels of air: a font 16 high gives rows of 22.
    const int rowHeight = QFontMetrics(estringgrid->font()).height() + 6;
    estringgrid->verticalHeader()->setMinimumSectionSize(rowHeight);
    estringgrid->verticalHeader()->setDefaultSectionSize(rowHeight);

    // The grid gets the scale and the character widths here, before a report writes its first
    // cell, and they too must come from the scaled font.
    grid_.scalePercent = GridScalePercent;
    grid_.SetCharWidths(CharWidthsOf(estringgrid->font()));
    // A font whose size is set in pixels reports -1 points; 8 stands in for it then.
    grid_.fontPointSize = estringgrid->font().pointSize() > 0 ? estringgrid->font().pointSize() : 8;
    Refresh();
}

Tgridform::~Tgridform() {
    // A viewer that goes away before ShowViewer still owes the cursor saved when it was made;
    // without this the hourglass would stay.
    if (cursorSaved_) RestoreCursor();
}

void Tgridform::ShowStatus(std::string_view text) { StatusBar1->showMessage(ToQt(text)); }

void Tgridform::Refresh() {
    setWindowTitle(ToQt(grid_.caption));
    // The reload comes before the widths, because the header has no sections for new columns until
    // the model has been reset.
    table_->Reload();
    QHeaderView* header = estringgrid->horizontalHeader();
    // With its signals on, the header would report each width set here as a resize, and the
    // handler would write it back to the grid as if the user had dragged it.
    const QSignalBlocker quiet(header);
    for (int c = 0; c < grid_.ColumnCount(); ++c) header->resizeSection(c, grid_.ColumnWidth(c));
}

void Tgridform::ShowViewer() {
    Refresh();
    if (cursorSaved_) {
        RestoreCursor();
        // Clearing the flag keeps the saved cursor from being restored twice, by a later call or
        // by the destructor.
        cursorSaved_ = false;
    }
    // A window already on the screen keeps the size and place the user gave it.
    if (!isVisible()) FitToTable();
    show();
    raise();
    activateWindow();
}

void Tgridform::FitToTable() {
    // The room the window may take: the available part of its owner's screen,
    // less the frame (an owner's frame tells how thick it is before the
    // viewer has one of its own).
    QWidget* owner = parentWidget();
    const QScreen* screen = owner ? owner->screen() : this->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    QSize frame = owner ? owner->window()->frameGeometry().size() - owner->window()->size() : QSize();
    // Without an owner, or with one that shows no measurable frame, a usual frame of 8 by 32 is
    // assumed.
    if (frame.width() <= 0 || frame.height() <= 0) frame = QSize(8, 32);

    // What the window needs beyond the table's contents: the layout's margins,
    // the buttons and the status bar, the table's frame and its header.
    if (layout()) layout()->activate();
    const QHeaderView* heads = estringgrid->horizontalHeader();
    const int frameW = 2 * estringgrid->frameWidth();
    const int headsH = heads->isHidden() ? 0 : heads->sizeHint().height();
    // The window's width less the table's is what surrounds the table, whatever size both have
    // now. Side margins of 6 and a table frame of 1 give 12 + 2 = 14.
    const int aroundW = width() - estringgrid->width() + frameW;
    const int aroundH = height() - estringgrid->height() + frameW + headsH;
    const int scrollW = estringgrid->verticalScrollBar()->sizeHint().width();
    const int scrollH = estringgrid->horizontalScrollBar()->sizeHint().height();

    // The room is never less than the minimum size, which also keeps the lower bound of the clamps
    // below from exceeding the upper one.
    const QSize room(std::max(minimumWidth(), avail.width() - frame.width()),
                     std::max(minimumHeight(), avail.height() - frame.height()));
    int w = aroundW + heads->length();
    int h = aroundH + estringgrid->verticalHeader()->length();
    // A table that does not fit scrolls, and its scroll bar takes room too.
    const bool rowsScroll = h > room.height();
    if (rowsScroll) w += scrollW;
    if (w > room.width()) h += scrollH;
    // The horizontal bar can itself push the rows out of sight. With room for 1000, a height of
    // 990 and a bar of 17 give 1007, so a vertical bar comes too. The test of rowsScroll keeps its
    // width from being added twice.
    if (!rowsScroll && h > room.height()) w += scrollW;
    resize(std::clamp(w, minimumWidth(), room.width()), std::clamp(h, minimumHeight(), room.height()));

    // Over the middle of the owner, inside the screen's room.
    QPoint at = owner ? owner->window()->frameGeometry().center() - rect().center() : pos();
    // QRect::right() is the last pixel inside, hence the + 1. On a screen of 1920 from x 0, a
    // window 800 wide with 8 of frame may start at 1112 at most. If the window is wider than the
    // screen, the inner max keeps the bound at the left edge, and the window starts there.
    at.setX(std::clamp(at.x(), avail.left(), std::max(avail.left(), avail.right() + 1 - width() - frame.width())));
    at.setY(std::clamp(at.y(), avail.top(), std::max(avail.top(), avail.bottom() + 1 - height() - frame.height())));
    move(at);
}

// Printing and the exports work from grid_ and not from the table on the screen, with this window
// as their owner.
void Tgridform::printBtnClick() { PrintGrid(grid_, Handle(this)); }
void Tgridform::webdokumenthtm1Click() { ExportGridHtml(grid_, Handle(this)); }
void Tgridform::extendedmarkuplanguagexml1Click() { ExportGridXml(grid_, Handle(this)); }
void Tgridform::bnPdfClick() { ExportGridPdf(grid_, Handle(this)); }
void Tgridform::bnJpgClick() { ShowStatusAnsi(this, Ansi("ännu ej implementerat")); }
// Without an owner, closing deletes the viewer; with one, it is just hidden and lives until the
// owner goes.
void Tgridform::BitBtn1Click() { close(); }

void InstallGridViewer() {
    SetGridWindowMaker([](WindowHandle owner, std::string_view caption) -> GridWindow* {
        auto* w = new Tgridform(WidgetOf(owner));
        // Kept in the grid as well, since Refresh takes the window title from there and would
        // otherwise replace it.
        w->grid_.caption = std::string(caption);
        w->setWindowTitle(ToQt(caption));
        // The present cursor must be saved before the hourglass replaces it. The flag set below
        // tells ShowViewer or the destructor that one restore is due.
        SaveCursor();
        ShowHourglass();
        w->cursorSaved_ = true;
        return w;
    });
    // The PDF export gets its end pictures as finished JPEG data through this function.
    SetGridPdfPictureEncoder(EncodeJpeg);
}
