/*
 * Paints pixmaps from plain shapes, mostly placed by fractions of the picture's size, so the same
 * code serves small and large pictures. BackgroundPicture is the base of the bigger ones: the logo
 * is one of its variants, and a product's picture is another with a flag painted over its middle.
 * DrawFlag is shared by the backgrounds, the cursor, the icon and the product pictures. No state
 * is kept between calls; the number k alone picks colours and layout.
 */
#include "shell/ui/artwork.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>

namespace {
// The orange and white control flag, a square split on its diagonal.
void DrawFlag(QPainter& p, QRectF r) {
    // Pen and brush are put back at the end, so a caller can go on drawing with its own.
    p.save();
    p.setPen(QPen(QColor(60, 60, 60), std::max(1.0, r.width() / 24)));
    p.setBrush(Qt::white);
    p.drawRect(r);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(240, 120, 20));
    p.drawPolygon(QPolygonF({r.topRight(), r.bottomRight(), r.bottomLeft()}));
    p.restore();
}

// Steps of 29 degrees keep neighbouring numbers apart, and the remainder wraps the circle: k = 6
// gives 174 + 190 = 364, so hue 4.
QColor Hue(int k, int sat, int val) { return QColor::fromHsv((k * 29 + 190) % 360, sat, val); }
} // namespace

QFont DesignFont(const char* face, int pixels, bool bold) {
    QFont f;
    f.setFamilies({QString::fromLatin1(face), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

QPixmap BackgroundPicture(int k, QSize size) {
    // A pixmap without area is null and cannot be painted on, so an empty size is raised to 1 by
    // 1.
    QPixmap pm(size.expandedTo(QSize(1, 1)));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, pm.width(), pm.height());
    g.setColorAt(0, Hue(k, 40, 250));
    g.setColorAt(1, Hue(k + 3, 70, 225));
    p.fillRect(pm.rect(), g);
    // Contour lines around two hills.
    const double w = pm.width(), h = pm.height();
    // The remainders by 5 and 4 move the hills independently. For k = 6 the left one sits at 0.29
    // of the width and the right one at 0.72.
    const QPointF hills[2] = {{w * (0.25 + 0.04 * (k % 5)), h * 0.62}, {w * (0.78 - 0.03 * (k % 4)), h * 0.35}};
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(160, 100, 40, 110), std::max(1.0, w / 400)));
    for (const QPointF& c : hills)
        for (int ring = 1; ring <= 7; ++ring)
            p.drawEllipse(c, w * 0.035 * ring * (1.0 + 0.1 * (k % 3)), h * 0.045 * ring);
    // A course: start triangle, legs and a control flag.
    const QPointF start(w * 0.08, h * 0.88), control(w * 0.88, h * 0.82);
    p.setPen(QPen(QColor(180, 30, 120, 150), std::max(1.5, w / 300)));
    // The brush is still NoBrush, so the triangle and the control circle are outlines only.
    p.drawPolygon(QPolygonF({start + QPointF(0, -h * 0.04), start + QPointF(-w * 0.02, h * 0.02),
                             start + QPointF(w * 0.02, h * 0.02)}));
    p.drawLine(start, control);
    p.drawEllipse(control, w * 0.025, w * 0.025);
    const double f = std::max(8.0, w * 0.03);
    DrawFlag(p, QRectF(control.x() + w * 0.03, control.y() - f * 1.5, f, f));
    return pm;
}

QCursor ProgramCursor() {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QPolygonF arrow({{1, 1}, {1, 19}, {6, 14}, {9, 21}, {12, 20}, {9, 13}, {15, 13}});
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawPolygon(arrow);
    DrawFlag(p, QRectF(17, 19, 10, 10));
    p.end();
    // The hot spot (1, 1) is the arrow's tip, the first point of the polygon; the two must move
    // together.
    return QCursor(pm, 1, 1);
}

QPixmap GiroFormPicture(GiroPictureKind kind, QSize size) {
    QPixmap pm(size.expandedTo(QSize(1, 1)));
    const QColor paper = kind == GiroPictureKind::Plusgiro   ? QColor(255, 226, 200)
                         : kind == GiroPictureKind::Postgiro ? QColor(255, 246, 190)
                                                             : QColor(214, 232, 255);
    pm.fill(paper);
    QPainter p(&pm);
    const double w = pm.width(), h = pm.height();
    p.setPen(QPen(paper.darker(160), 1));
    for (int i = 1; i <= 3; ++i) p.drawLine(QPointF(w * 0.06, h * 0.22 * i), QPointF(w * 0.6, h * 0.22 * i));
    p.drawRect(QRectF(w * 0.66, h * 0.15, w * 0.28, h * 0.4));
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(QPointF(w * 0.06, h * 0.85), QPointF(w * 0.94, h * 0.85));
    return pm;
}

QPixmap ProgramIconPicture(int side) {
    QPixmap pm(side, side);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(40, 110, 60));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(0, 0, side, side), side * 0.18, side * 0.18);
    DrawFlag(p, QRectF(side * 0.22, side * 0.22, side * 0.56, side * 0.56));
    return pm;
}

QPixmap LogoPicture(QSize size) { return BackgroundPicture(4, size); }

QPixmap ProductPicture(int k, QSize size) {
    // Products 0..7 take backgrounds 2..9.
    QPixmap pm = BackgroundPicture(k + 2, size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The flag follows the shorter side so that it fits a wide or a tall picture: 200 by 100 gives
    // a flag of 40 at (80, 30).
    const double f = std::min(pm.width(), pm.height()) * 0.4;
    DrawFlag(p, QRectF((pm.width() - f) / 2, (pm.height() - f) / 2, f, f));
    return pm;
}
