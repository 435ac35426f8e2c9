#pragma once
// The splash window shown while the main window loads: borderless, on top
// of every other window, centred on the screen, 424 x 350 with a 2-pixel
// border, three pictures, the window text "z  e  l  m". A click anywhere
// closes it early; the program start frees it once the main window exists.
#include <QWidget>

class QLabel;

class TSplashScreen : public QWidget {
    Q_OBJECT
public:
    explicit TSplashScreen(QWidget* parent = nullptr);

    // Shows the window and paints it at once, before the slow start.
    void ShowNow();

    QLabel* Image1 = nullptr;
    QLabel* Image2 = nullptr;
    QLabel* Image9 = nullptr;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
