#pragma once
// The dialogs' push buttons at least at their design size 75 x 25 (and at the
// size their caption needs): set as the least size before the window is
// scaled, the scaling grows it with the form scale (the style's own least
// width would keep a button as narrow at 150 % as at 100 %, tight around its
// bigger text).
class QDialogButtonBox;
class QPushButton;

void SetDesignButtonSize(QPushButton* button);
// Every button of the box.
void SetDesignButtonSizes(QDialogButtonBox* box);
