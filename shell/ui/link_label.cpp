/*
 * Shows hovering by changing the text colour in the label's palette: entering keeps the present
 * colour in saveColor_, leaving puts it back.
 */
#include "shell/ui/link_label.h"

#include <QMouseEvent>

LinkLabel::LinkLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    SetColour(QColor(0, 0, 128));
    setCursor(Qt::PointingHandCursor);
}

void LinkLabel::SetColour(const QColor& c) {
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, c);
    setPalette(pal);
}

void LinkLabel::enterEvent(QEnterEvent* event) {
    saveColor_ = palette().color(QPalette::WindowText);
    SetColour(QColor(128, 0, 0));
    QLabel::enterEvent(event);
}

void LinkLabel::leaveEvent(QEvent* event) {
    if (saveColor_.isValid()) SetColour(saveColor_);
    QLabel::leaveEvent(event);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    // The click counts on release and only inside the label, so dragging off it before letting go
    // cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
    QLabel::mouseReleaseEvent(event);
}
