/*
 * Opens a freshly made context menu beside the pointer and prepares captions for it.
 */
#include "registers/ui/popup_menu.h"

#include <QMenu>
#include <QWidget>

#include "base/ui/kit.h"

void AttachPopupMenu(QWidget* edit, std::function<QMenu*()> make) {
    edit->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(edit, &QWidget::customContextMenuRequested, edit, [edit, make](const QPoint& at) {
        QMenu* menu = make();
        const QPoint global = edit->mapToGlobal(at);
        // With the pointer at 500 and a menu 120 wide, the left edge lands at 380.
        menu->exec(global - QPoint(menu->sizeHint().width(), 0));
        delete menu;
    });
}

QString PopupCaption(std::string_view ansi) { return ToQt(ansi).replace(QLatin1Char('&'), QStringLiteral("&&")); }
