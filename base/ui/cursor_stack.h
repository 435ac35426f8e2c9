#pragma once
// The screen cursor and the cursor stack.
//
// The screen cursor is one application override cursor that the kit keeps:
// setting it changes that cursor's shape (changeOverrideCursor) and never
// adds a level; setting none removes it, so each window shows its own
// cursor again. Only the kit touches the override cursor.
//
// The cursor stack (33 slots): SaveCursor() stores the screen cursor,
// RestoreCursor() puts back the one stored at its depth. A long command:
//
//   SaveCursor(); ShowHourglass(); ... RestoreCursor();
//
// The counter windows save the screen cursor and show the hourglass in the
// same way, so the outermost restore brings back the cursor of before.
#include <QCursor>

#include <optional>

std::optional<QCursor> ScreenCursor();
void SetScreenCursor(const std::optional<QCursor>& cursor);
inline void ShowHourglass() { SetScreenCursor(QCursor(Qt::WaitCursor)); }

// Raises the depth; stores the screen cursor while the depth is 1..33.
void SaveCursor();
// Puts back the cursor stored at the depth (when it is 1..33); lowers the
// depth in every case.
void RestoreCursor();
int CursorDepth();
