#pragma once
// The main window's menu bar and toolbar built from the command table
// (shell/main_commands.h): one QMenu per menu row, one QAction per item and
// toolbar button, each named after its row, with its caption and hint; the
// club items as two radio groups, the seasons with check marks. Apply sets
// what UpdateMenus computed. Triggering an action calls the handler with its
// row; the window dispatches on the row's operation.
#include <QObject>

#include <functional>
#include <map>
#include <string>

#include "shell/main_commands.h"

class QAction;
class QMenu;
class QMenuBar;
class QToolBar;

class MainMenus : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const CommandRow&)>;

    // Builds into the bar and the toolbar (both owned by the window).
    MainMenus(QMenuBar* bar, QToolBar* toolBar, Handler handler, QObject* parent = nullptr);

    // The action of an item or button, the menu action of a menu (nullptr
    // for an unknown name).
    QAction* Action(std::string_view name) const;
    QMenu* Menu(std::string_view name) const;

    // Enabled states, check marks and club captions of UpdateMenus.
    void Apply(const MenuUpdate& update);

    // Triggers the command of an object name as a click would, when it is
    // enabled and every menu above it is; false otherwise.
    bool Trigger(std::string_view name);

private:
    std::map<std::string, QAction*, std::less<>> actions_;
    std::map<std::string, QMenu*, std::less<>> menus_;
    Handler handler_;
};
