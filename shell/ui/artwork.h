#pragma once
// The shell's pictures, drawn at run time: the twelve backgrounds of the
// main window, the program's cursor, the payment-form pictures of the giro
// items and the about boxes' pictures.
#include <QCursor>
#include <QFont>
#include <QPixmap>
#include <QSize>

// A face of the windows' design, by what this desktop has (Liberation Sans,
// DejaVu Sans in its place), in pixels.
QFont DesignFont(const char* face, int pixels, bool bold = false);

inline constexpr int BackgroundCount = 12;
// Background k = 0..11: a map of contour lines with a control flag, each in
// its own colours.
QPixmap BackgroundPicture(int k, QSize size);
// The program's arrow with a small control flag.
QCursor ProgramCursor();
enum class GiroPictureKind { Plusgiro, Postgiro, Bankgiro };
QPixmap GiroFormPicture(GiroPictureKind kind, QSize size);
// The program's icon and the logo of the about box.
QPixmap ProgramIconPicture(int side);
QPixmap LogoPicture(QSize size);
// A product's picture in the product-family box (k = 0..7).
QPixmap ProductPicture(int k, QSize size);
