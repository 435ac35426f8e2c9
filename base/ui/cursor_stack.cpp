/*
 * Keeps at most one override cursor of its own on the application and a stack of its earlier
 * states. Saving pushes what ScreenCursor reports, and restoring hands the popped state to
 * SetScreenCursor.
 */
#include "base/ui/cursor_stack.h"

#include <QApplication>

#include "base/window_base.h"

namespace {
// True while the override cursor is one set here, so an override from elsewhere is neither
// reported nor removed.
bool overriding = false;

SlotStack<std::optional<QCursor>>& Cursors() {
    static SlotStack<std::optional<QCursor>> stack;
    return stack;
}
} // namespace

std::optional<QCursor> ScreenCursor() {
    if (!overriding) return std::nullopt;
    if (const QCursor* c = QGuiApplication::overrideCursor()) return *c;
    return std::nullopt;
}

void SetScreenCursor(const std::optional<QCursor>& cursor) {
    if (cursor) {
        if (overriding && QGuiApplication::overrideCursor())
            QGuiApplication::changeOverrideCursor(*cursor);
        else
            QGuiApplication::setOverrideCursor(*cursor);
        overriding = true;
    } else if (overriding) {
        QGuiApplication::restoreOverrideCursor();
        overriding = false;
    }
}

void SaveCursor() { Cursors().Push(ScreenCursor()); }

void RestoreCursor() {
    // A stored "no cursor" is still a stored state: it reaches SetScreenCursor and removes the
    // override.
    if (auto saved = Cursors().Pop()) SetScreenCursor(*saved);
}

int CursorDepth() { return Cursors().depth(); }
