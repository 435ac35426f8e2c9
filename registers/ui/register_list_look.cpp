/*
 * Sets font and colours for line lists and wraps them in a frame.
 */
#include "registers/ui/register_list_look.h"

#include <QFont>
#include <QFrame>
#include <QVBoxLayout>
#include <QPalette>
#include <QWidget>

void SetRegisterListLook(QWidget* list) {
    QFont mono(QStringLiteral("Courier New"));
    // If the named font is missing, the hint asks for another typewriter face, so text columns
    // still line up.
    mono.setStyleHint(QFont::TypeWriter);
    mono.setFixedPitch(true);
    mono.setPixelSize(13);
    mono.setBold(true);
    list->setFont(mono);
    QPalette pal = list->palette();
    // Background and text colour change together, which keeps them readable as a pair.
    pal.setColor(QPalette::Base, pal.color(QPalette::ToolTipBase));
    pal.setColor(QPalette::Text, pal.color(QPalette::ToolTipText));
    list->setPalette(pal);
}

QFrame* RegisterListBevel(QWidget* parent, QWidget* list) {
    auto* bevel = new QFrame(parent);
    bevel->setObjectName(QStringLiteral("Bevel1"));
    bevel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    bevel->setLineWidth(2);
    auto* layout = new QVBoxLayout(bevel);
    layout->setContentsMargins(4, 4, 4, 4);
    // The layout makes the frame the list's parent, so the list moves and is destroyed with it.
    layout->addWidget(list);
    return bevel;
}
