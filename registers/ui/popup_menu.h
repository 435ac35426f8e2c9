#pragma once
// The right-click menus of recent values on the register dialogs' edits:
// the menu is made when it opens, opens right-aligned (to the left of the
// pointer) and is freed when it closes. Its captions are the values
// themselves, without accelerator letters.
#include <QString>

#include <functional>
#include <string_view>

class QMenu;
class QWidget;

void AttachPopupMenu(QWidget* edit, std::function<QMenu*()> make);
QString PopupCaption(std::string_view ansi);
