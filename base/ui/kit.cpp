/*
 * Joins the toolkit-neutral code to Qt: text conversion, window handles, the installed beeper and
 * question dialogs, scaling, and status-bar hints. Text is Windows-1252 on the plain side and
 * QString on the Qt side. Hints are ordinary status tips; an event filter kept as a named child of
 * the window shows them in its bar, and a control finds that bar by going through its top-level
 * window to the child. Scale a window after its controls are built, since scaling works on their
 * current fonts and sizes.
 */
#include "base/ui/kit.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QFont>
#include <QLayout>
#include <QPointer>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QWidget>

#include <cmath>
#include <vector>

#include "base/ask_dialogs.h"
#include "base/beep.h"
#include "base/codepage.h"
#include "base/ui/ask_number.h"
#include "base/ui/counter_dialog.h"
#include "base/ui/folder_chooser.h"
#include "base/ui/message_boxes_qt.h"
#include "base/ui/swedish_qt.h"

QString ToQt(std::string_view ansi) {
    QString r;
    r.reserve(static_cast<qsizetype>(ansi.size()));
    // The cast to unsigned char keeps bytes from 0x80 up from turning negative where char is
    // signed.
    for (char c : ansi) r.append(QChar(static_cast<char16_t>(AnsiToUnicode(static_cast<unsigned char>(c)))));
    return r;
}

// All or nothing: `ansi` is written only when the whole text converts.
bool FromQt(const QString& text, std::string& ansi) {
    std::string r;
    r.reserve(static_cast<std::size_t>(text.size()));
    for (QChar c : text) {
        // A surrogate half has no Windows-1252 form either.
        const int b = UnicodeToAnsi(c.unicode());
        if (b < 0) return false;
        r.push_back(static_cast<char>(b));
    }
    ansi = std::move(r);
    return true;
}

std::string FromQtLossy(const QString& text, char replacement) {
    std::string r;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A surrogate pair is one character to the user, so it yields one replacement: with '?', a
        // pair between a and b gives "a?b".
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
        const int b = UnicodeToAnsi(c.unicode());
        r.push_back(b < 0 ? replacement : static_cast<char>(b));
    }
    return r;
}

WindowHandle Handle(QWidget* window) { return WindowHandle{static_cast<void*>(window)}; }
// The void pointer must have been made from a QWidget*, as Handle() does; a pointer to another
// base of the widget may differ in address.
QWidget* WidgetOf(WindowHandle handle) { return static_cast<QWidget*>(handle.ptr); }
void PushOwner(QWidget* window) { PushOwnerHandle(Handle(window)); }

namespace {
class QtBeeper : public Beeper {
public:
    void Beep() override {
        if (qApp) QApplication::beep();
    }
};

class QtAskDialogs : public AskDialogs {
public:
    std::string ChooseFolder(WindowHandle owner, std::string_view caption, const std::string& start) override {
        return RunFolderChooser(WidgetOf(owner), caption, start);
    }
    int AskNumber(WindowHandle owner, int defaultNumber, std::string_view prompt) override {
        return RunAskNumber(WidgetOf(owner), defaultNumber, prompt);
    }
};
} // namespace

void InstallKit() {
    // Static, because the setters get bare addresses that must stay valid after this returns.
    static QtBeeper beeper;
    static QtAskDialogs dialogs;
    SetBeeper(&beeper);
    SetAskDialogs(&dialogs);
    InstallQtCounterWindows();
    InstallQtMessageBoxes();
    InstallQtSortEventHook();
    InstallSwedishQtTexts();
}

// --- scaling ---

namespace {
// Rounds to nearest, halves away from zero: 75 at 150 percent is 112.5, so 113.
int Scaled(int v, int percent) { return static_cast<int>(std::lround(v * static_cast<double>(percent) / 100.0)); }

// `none` is the value that stands for no limit; QWIDGETSIZE_MAX scaled to 50 percent would become
// a real one.
QSize ScaledLimit(QSize s, int percent, int none) {
    auto one = [&](int v) { return v == none ? v : Scaled(v, percent); };
    return QSize(one(s.width()), one(s.height()));
}

bool InLayout(const QWidget* w) {
    const QWidget* p = w->parentWidget();
    return p && p->layout() && p->layout()->indexOf(const_cast<QWidget*>(w)) >= 0;
}

// A font is sized in pixels or in points, and the unit not in use reads -1. The floor of 1 matters
// because Qt takes no pixel size of 0.
QFont ScaledFont(QFont f, int percent) {
    if (f.pixelSize() > 0)
        f.setPixelSize(std::max(1, Scaled(f.pixelSize(), percent)));
    else if (f.pointSizeF() > 0)
        f.setPointSizeF(f.pointSizeF() * percent / 100.0);
    return f;
}
} // namespace

// Scales from the current sizes, so calls add up: 125 percent twice takes 100 pixels to 125, then
// 156.
void ScaleWindow(QWidget* window, int percent) {
    if (!window || percent == 100 || percent < 10) return;
    const QList<QWidget*> children = window->findChildren<QWidget*>();

    // Fonts as they resolve now, before any of them changes: the window's,
    // and those set on a control itself.
    struct FontOf {
        QWidget* w;
        QFont f;
    };
    // Setting the window's font changes what its children inherit, so the new fonts are all worked
    // out before the first setFont().
    std::vector<FontOf> fonts{{window, ScaledFont(window->font(), percent)}};
    for (QWidget* c : children)
        if (c->testAttribute(Qt::WA_SetFont)) fonts.push_back({c, ScaledFont(c->font(), percent)});
    for (const FontOf& f : fonts) f.w->setFont(f.f);

    for (QWidget* c : children) {
        if (c->isWindow()) continue;
        c->setMinimumSize(ScaledLimit(c->minimumSize(), percent, 0));
        c->setMaximumSize(ScaledLimit(c->maximumSize(), percent, QWIDGETSIZE_MAX));
        // A layout would overwrite the geometry of the widgets it places, so only the others are
        // moved.
        if (!InLayout(c)) {
            const QRect g = c->geometry();
            c->setGeometry(Scaled(g.x(), percent), Scaled(g.y(), percent), Scaled(g.width(), percent),
                           Scaled(g.height(), percent));
        }
    }
    // Read before the new limits, which may already resize the window: 400 wide with a minimum
    // raised to 500 would otherwise be scaled from 500.
    const QSize size = window->size();
    window->setMinimumSize(ScaledLimit(window->minimumSize(), percent, 0));
    window->setMaximumSize(ScaledLimit(window->maximumSize(), percent, QWIDGETSIZE_MAX));
    if (!window->layout() || window->testAttribute(Qt::WA_Resized))
        window->resize(Scaled(size.width(), percent), Scaled(size.height(), percent));
}

void ScalePopupFonts(int percent) {
    if (!qApp || percent < 10) return;
    // The class names Qt looks the fonts of menus and tool tips up by.
    static const char* const classes[] = {"QMenu", "QTipLabel"};
    // Taken once, at the first call, so later calls start from the same sizes: 10 points at 150
    // percent is 15, then at 120 percent 12, not 18. For the same reason 100 percent is not
    // skipped here: it brings the base fonts back.
    static const std::vector<QFont> base = [] {
        std::vector<QFont> r;
        for (const char* c : classes) r.push_back(QApplication::font(c));
        return r;
    }();
    bool changed = false;
    for (std::size_t i = 0; i < base.size(); ++i) {
        const QFont f = ScaledFont(base[i], percent);
        if (QApplication::font(classes[i]) == f) continue;
        QApplication::setFont(f, classes[i]);
        changed = true;
    }
    if (!changed) return;
    // Qt tells only widgets inside a window of a class font's change; the
    // popups that exist already look their fonts up again here.
    for (QWidget* w : QApplication::allWidgets()) {
        if (!w->isWindow()) continue;
        for (const char* c : classes)
            if (w->inherits(c)) {
                QEvent change(QEvent::ApplicationFontChange);
                QApplication::sendEvent(w, &change);
                break;
            }
    }
}

// --- status bar and hints ---

namespace {
// Catches the status tips of a window's controls (they travel up to the
// window) and shows them in its status bar.
class StatusRouter : public QObject {
public:
    StatusRouter(QWidget* window, QStatusBar* bar) : QObject(window), window_(window), bar_(bar) {
        setObjectName(QStringLiteral("kitStatusRouter"));
        window->installEventFilter(this);
    }
    QStatusBar* bar() const { return bar_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != window_ || event->type() != QEvent::StatusTip) return false;
        QString tip = static_cast<QStatusTipEvent*>(event)->tip();
        // Leaving a control sends an empty tip: show the hint of whatever the
        // mouse is over now, as far up as the window.
        if (tip.isEmpty()) {
            for (QWidget* w = QApplication::widgetAt(QCursor::pos()); w; w = w->parentWidget()) {
                // The mouse may be over another window, whose hints do not belong in this bar.
                if (w->window() != window_) break;
                if (!w->statusTip().isEmpty()) {
                    tip = w->statusTip();
                    break;
                }
                if (w == window_) break;
            }
        }
        if (bar_) bar_->showMessage(tip);
        return true;
    }

private:
    QWidget* window_;
    // The bar may be destroyed before the window; the guarded pointer then reads null.
    QPointer<QStatusBar> bar_;
};

StatusRouter* RouterOf(const QWidget* widget) {
    if (!widget) return nullptr;
    const QWidget* window = widget->window();
    return window->findChild<StatusRouter*>(QStringLiteral("kitStatusRouter"), Qt::FindDirectChildrenOnly);
}
} // namespace

void AttachStatusBar(QWidget* window, QStatusBar* bar) {
    if (!window) return;
    // Removed at once, so a single filter serves the window and RouterOf() cannot find the old
    // one.
    if (StatusRouter* old = RouterOf(window)) delete old;
    new StatusRouter(window, bar);
}

QStatusBar* StatusBarOf(const QWidget* widget) {
    StatusRouter* r = RouterOf(widget);
    return r ? r->bar() : nullptr;
}

void SetHint(QWidget* widget, std::string_view ansi) {
    if (widget) widget->setStatusTip(ToQt(ansi));
}

void ShowStatus(QWidget* widget, const QString& text) {
    if (QStatusBar* bar = StatusBarOf(widget)) bar->showMessage(text);
}

void ShowStatusAnsi(QWidget* widget, std::string_view ansi) { ShowStatus(widget, ToQt(ansi)); }

// With a null control it still beeps; the status text and the focus change are skipped.
void FailCheck(QWidget* control, std::string_view ansiMessage) {
    ErrorBeep();
    ShowStatusAnsi(control, ansiMessage);
    if (control) control->setFocus(Qt::OtherFocusReason);
}
