/*
 * Turns the flat command table into menus and toolbar buttons in one pass, then reaches them by
 * row name. A row finds its parent among the menus built so far, so a menu's row must come before
 * the rows under it. The two maps hold plain pointers; the objects belong to the Qt menus and the
 * toolbar. Apply and Trigger work through these maps, and a triggered action hands its table row
 * to the handler, so the rows must stay at their addresses while the actions live.
 */
#include "shell/ui/main_menus.h"

#include <QAction>
#include <QActionGroup>
#include <QFont>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QToolBar>
#include <QToolButton>

#include "base/ui/kit.h"

namespace {

// The length is passed along because a string_view need not end in a zero.
QString FromUtf8(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// A caption from a record: its '&' is a character, not a shortcut mark.
QString LiteralCaption(std::string_view ansi) { return ToQt(ansi).replace('&', "&&"); }

// The toolbar's pictures: a member, a flag, a letter, two sheets. Drawn
// large enough to stay sharp at the largest scale the toolbar shows them.
QIcon ToolIcon(std::string_view name) {
    constexpr int Design = 32, Drawn = 96;
    QPixmap pm(Drawn, Drawn);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The shapes are given on a 32 by 32 grid and enlarged 96 / 32 = 3 times: the point (16, 10)
    // lands on pixel (48, 30), and the pen of 2 becomes 6 wide.
    p.scale(double(Drawn) / Design, double(Drawn) / Design);
    p.setPen(QPen(QColor(40, 40, 40), 2));
    if (name == "tbmedl") {
        p.setBrush(QColor(90, 140, 210));
        p.drawEllipse(QPointF(16, 10), 6, 6);
        p.drawRoundedRect(QRectF(6, 18, 20, 12), 5, 5);
    } else if (name == "tbTavlingar") {
        const QRectF f(6, 6, 20, 20);
        p.setBrush(Qt::white);
        p.drawRect(f);
        p.setBrush(QColor(241, 120, 30));
        p.drawPolygon(QPolygonF({f.topRight(), f.bottomRight(), f.bottomLeft()}));
    } else if (name == "tbanmbrev") {
        p.setBrush(QColor(250, 245, 220));
        p.drawRect(QRectF(4, 8, 24, 17));
        p.drawLine(QPointF(4, 8), QPointF(16, 18));
        p.drawLine(QPointF(28, 8), QPointF(16, 18));
    } else {
        // Any other name gets the sheets. The grey one comes first so that the white one covers
        // the overlap.
        p.setBrush(QColor(235, 235, 235));
        p.drawRect(QRectF(10, 4, 17, 20));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(5, 9, 17, 20));
    }
    return QIcon(pm);
}

} // namespace

MainMenus::MainMenus(QMenuBar* bar, QToolBar* toolBar, Handler handler, QObject* parent)
    : QObject(parent), handler_(std::move(handler)) {
    toolBar->setObjectName(QString::fromUtf8(ToolBarName.data(), static_cast<qsizetype>(ToolBarName.size())));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QFont toolFont("MS Sans Serif");
    toolFont.setPixelSize(13);
    toolFont.setBold(true);
    toolBar->setFont(toolFont);

    // Keyed by the parent menu's name: radio items exclude each other within one menu, not across
    // menus.
    std::map<std::string, QActionGroup*, std::less<>> groups;
    for (const CommandRow& row : MainCommandRows()) {
        const QString name = FromUtf8(row.name);
        const QString caption = FromUtf8(row.caption);
        QMenu* parentMenu = nullptr;
        if (auto it = menus_.find(row.parent); it != menus_.end()) parentMenu = it->second;
        const bool onToolBar = row.parent == ToolBarName;

        if (row.kind == EntryKind::SubMenu) {
            // A submenu without a known parent goes on the bar itself. Items and separators have
            // no such fallback: their parent must be the toolbar or a menu already built.
            QMenu* m = parentMenu ? parentMenu->addMenu(caption) : bar->addMenu(caption);
            m->setObjectName(name);
            m->menuAction()->setObjectName(name);
            // Hints show in the status bar as the pointer passes.
            if (!row.hint.empty()) m->menuAction()->setStatusTip(FromUtf8(row.hint));
            menus_.emplace(std::string(row.name), m);
            // Menus are entered among the actions too, so Apply and Trigger can treat them like
            // items. Separators are not entered.
            actions_.emplace(std::string(row.name), m->menuAction());
            continue;
        }
        if (row.kind == EntryKind::Separator) {
            QAction* s = onToolBar ? toolBar->addSeparator() : parentMenu->addSeparator();
            s->setObjectName(name);
            continue;
        }
        auto* a = new QAction(caption, onToolBar ? static_cast<QObject*>(toolBar) : parentMenu);
        a->setObjectName(name);
        if (!row.hint.empty()) {
            a->setStatusTip(FromUtf8(row.hint));
            a->setToolTip(FromUtf8(row.hint));
        }
        if (row.kind == EntryKind::CheckItem || row.kind == EntryKind::RadioItem) a->setCheckable(true);
        if (row.kind == EntryKind::RadioItem) {
            // A reference into the map: the first radio item of a menu finds a null entry, and the
            // group made for it is stored through g for the items that follow.
            QActionGroup*& g = groups[std::string(row.parent)];
            if (!g) {
                g = new QActionGroup(parentMenu);
                // Optional exclusion allows a group with nothing checked. It also lets a click on
                // the checked item toggle it, which the handler below relies on when it flips the
                // mark back.
                g->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
            }
            g->addAction(a);
        }
        if (onToolBar) {
            a->setIcon(ToolIcon(row.name));
            toolBar->addAction(a);
            // The toolbar makes the button in addAction, so it can only be looked up after that
            // call.
            if (auto* button = qobject_cast<QToolButton*>(toolBar->widgetForAction(a))) {
                button->setObjectName(name);
                button->setMinimumWidth(62);
            }
        } else {
            parentMenu->addAction(a);
        }
        const CommandRow* r = &row;
        // Qt has already flipped a checkable action when this signal arrives, so the lambda flips
        // it back before it calls the handler. setChecked emits toggled, not triggered, so this
        // does not run again.
        connect(a, &QAction::triggered, this, [this, r, a] {
            // A check mark is the data's to set, not the click's.
            if (a->isCheckable()) a->setChecked(!a->isChecked());
            if (handler_) handler_(*r);
        });
        actions_.emplace(std::string(row.name), a);
    }
}

QAction* MainMenus::Action(std::string_view name) const {
    auto it = actions_.find(name);
    return it == actions_.end() ? nullptr : it->second;
}

QMenu* MainMenus::Menu(std::string_view name) const {
    auto it = menus_.find(name);
    return it == menus_.end() ? nullptr : it->second;
}

void MainMenus::Apply(const MenuUpdate& update) {
    const auto rows = MainCommandRows();
    // Row i of the update belongs to row i of the table, so both must have the same order. The
    // shorter of the two ends the loop.
    for (std::size_t i = 0; i < rows.size() && i < update.rows.size(); ++i) {
        QAction* a = Action(rows[i].name);
        if (!a || rows[i].kind == EntryKind::Separator) continue;
        const EntryState& s = update.rows[i];
        a->setEnabled(s.enabled);
        if (s.setChecked) a->setChecked(s.checked);
        // The record's "A & B" is set as "A && B", which Qt shows with a single '&'. Without the
        // setCaption flag the present caption stays.
        if (s.setCaption) a->setText(LiteralCaption(s.captionAnsi));
    }
}

bool MainMenus::Trigger(std::string_view name) {
    const CommandRow* row = FindCommand(name);
    if (!row) return false;
    // Climbs from the item through its parents until a name is not in the table. The parents need
    // their own test, because an action can be enabled while a menu above it is disabled.
    for (const CommandRow* r = row; r; r = FindCommand(r->parent)) {
        QAction* a = Action(r->name);
        if (a && !a->isEnabled()) return false;
    }
    QAction* a = Action(name);
    if (!a || row->kind == EntryKind::SubMenu) return false;
    // Takes the same path as a click, and the handler has run when this returns. True means that
    // the command was triggered, not that it succeeded.
    a->trigger();
    return true;
}
