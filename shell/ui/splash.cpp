/*
 * Draws the splash window and its three pictures in code, with no image files. The constructor has
 * each picture painted into a pixmap at twice its box size, and PictureBox scales it down into a
 * label. ShowNow then forces the window onto the screen without waiting for the event loop. The
 * window itself paints just its border, around the labels.
 */
#include "shell/ui/splash.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScreen>

#include <cmath>

namespace {

const QColor kBackground(240, 251, 255);
const QColor kOrange(241, 120, 30);
const QColor kBrown(170, 100, 40);
const QColor kForest(60, 130, 60);

// A control flag on its stand, in front of trees.
QPixmap FlagPicture() {
    // Twice the 217 x 329 box that it is shown in, so the scaling down smooths the edges.
    QPixmap pm(434, 658);
    pm.fill(kBackground);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 5; ++i) {
        // Trees stand 85 apart, every second one 40 higher. For i = 1: x = 125, base 560, height
        // 320, so the top is at y = 240.
        const double x = 40 + i * 85, base = 600 - (i % 2) * 40, h = 260 + (i % 3) * 60;
        QPolygonF tree;
        tree << QPointF(x, base - h) << QPointF(x - 55, base) << QPointF(x + 55, base);
        p.setBrush(kForest.lighter(100 + i * 12));
        p.drawPolygon(tree);
    }
    p.setBrush(QColor(90, 90, 90));
    p.drawRect(205, 300, 12, 330);
    const QRectF flag(120, 150, 180, 180);
    p.setBrush(Qt::white);
    p.drawRect(flag);
    QPolygonF half;
    // These three corners make the half below the diagonal orange; the white square drawn before
    // it stays visible above.
    half << flag.topRight() << flag.bottomRight() << flag.bottomLeft();
    p.setBrush(kOrange);
    p.drawPolygon(half);
    p.setPen(QPen(QColor(80, 80, 80), 3));
    p.setBrush(Qt::NoBrush);
    p.drawRect(flag);
    return pm;
}

// A compass with its needle.
QPixmap CompassPicture() {
    QPixmap pm(322, 192);
    pm.fill(kBackground);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(161, 96);
    p.setPen(QPen(QColor(40, 40, 40), 4));
    p.setBrush(QColor(250, 250, 240));
    p.drawEllipse(c, 86, 86);
    p.setPen(QPen(QColor(40, 40, 40), 2));
    for (int i = 0; i < 36; ++i) {
        // The angle runs clockwise from straight up, 10 degrees a step. Every ninth mark (0, 90,
        // 180 and 270 degrees) starts at radius 66 instead of 76 and is therefore longer.
        const double a = i * 10 * M_PI / 180, r1 = i % 9 == 0 ? 66 : 76;
        p.drawLine(QPointF(c.x() + r1 * std::sin(a), c.y() - r1 * std::cos(a)),
                   QPointF(c.x() + 84 * std::sin(a), c.y() - 84 * std::cos(a)));
    }
    p.setPen(Qt::NoPen);
    QPolygonF north, south;
    north << QPointF(c.x(), c.y() - 62) << QPointF(c.x() - 12, c.y()) << QPointF(c.x() + 12, c.y());
    south << QPointF(c.x(), c.y() + 62) << QPointF(c.x() - 12, c.y()) << QPointF(c.x() + 12, c.y());
    p.setBrush(QColor(200, 30, 30));
    p.drawPolygon(north);
    p.setBrush(QColor(230, 230, 230));
    p.drawPolygon(south);
    return pm;
}

// A piece of map: contour lines, a lake and a course.
QPixmap MapPicture() {
    QPixmap pm(354, 210);
    pm.fill(QColor(255, 252, 238));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kBrown, 2));
    for (int k = 0; k < 6; ++k) {
        QPainterPath path;
        // The radii grow from 40 x 25 to 150 x 95. The largest reaches x = -30 and is cut by the
        // picture's edge, as a real map sheet would cut it.
        const double rx = 40 + k * 22, ry = 25 + k * 14;
        path.addEllipse(QPointF(120, 110), rx, ry);
        p.drawPath(path);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 190, 230));
    p.drawEllipse(QPointF(290, 60), 40, 26);
    p.setPen(QPen(QColor(200, 30, 120), 3));
    p.setBrush(Qt::NoBrush);
    const QPointF pts[] = {{60, 180}, {180, 40}, {260, 150}, {320, 190}};
    for (std::size_t i = 0; i + 1 < std::size(pts); ++i) p.drawLine(pts[i], pts[i + 1]);
    for (const QPointF& pt : pts) p.drawEllipse(pt, 10, 10);
    p.setPen(QPen(QColor(90, 90, 90), 2));
    p.drawRect(pm.rect().adjusted(1, 1, -2, -2));
    return pm;
}

// The label belongs to parent. KeepAspectRatio may leave the picture smaller than the box in one
// direction; it is then centred.
QLabel* PictureBox(QWidget* parent, int x, int y, int w, int h, const QPixmap& picture) {
    auto* label = new QLabel(parent);
    label->setGeometry(x, y, w, h);
    label->setAlignment(Qt::AlignCenter);
    label->setPixmap(picture.scaled(w, h, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    return label;
}

constexpr int kBorder = 2;
constexpr int kClientWidth = 424;
constexpr int kClientHeight = 350;

} // namespace

TSplashScreen::TSplashScreen(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName("SplashScreen");
    setWindowTitle("z  e  l  m");
    // Showing the splash does not take the keyboard focus from the window that has it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kBackground);
    setPalette(pal);
    // The client area inside the border.
    setFixedSize(kClientWidth + 2 * kBorder, kClientHeight + 2 * kBorder);
    Image1 = PictureBox(this, kBorder + 8, kBorder + 8, 217, 329, FlagPicture());
    Image1->setObjectName("Image1");
    Image2 = PictureBox(this, kBorder + 240, kBorder + 112, 161, 96, CompassPicture());
    Image2->setObjectName("Image2");
    Image9 = PictureBox(this, kBorder + 240, kBorder + 224, 177, 105, MapPicture());
    Image9->setObjectName("Image9");
    // A click on a picture is a click on the window.
    for (QLabel* l : {Image1, Image2, Image9}) l->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // On a 1920 x 1080 screen at 0,0 the centres are (959, 539) and (213, 176), so the 428 x
        // 354 window goes to (746, 363).
        move(area.center() - rect().center());
    }
}

void TSplashScreen::ShowNow() {
    show();
    raise();
    // repaint() calls paintEvent at once, where update() would wait for the event loop.
    repaint();
    // Paint it on the screen before the slow start begins.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// This hides the window; the program start has turned WA_DeleteOnClose off and deletes the object
// itself.
void TSplashScreen::mousePressEvent(QMouseEvent*) { close(); }

void TSplashScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(QPen(QColor(60, 90, 120), kBorder));
    p.setBrush(Qt::NoBrush);
    // The pen is centred on the line, so the rectangle is moved in by half the pen width;
    // otherwise half the border would fall outside the window.
    p.drawRect(QRectF(rect()).adjusted(kBorder / 2.0, kBorder / 2.0, -kBorder / 2.0, -kBorder / 2.0));
}
