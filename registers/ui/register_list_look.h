#pragma once
// The look of the registers' and pick lists' line lists: "Courier New"
// 13 pixels bold at fixed pitch (Liberation Mono here), in the tooltip
// colours, inside the raised frame "Bevel1".
class QFrame;
class QWidget;

void SetRegisterListLook(QWidget* list);
// The frame around the list, made on `parent`, the list laid out in it.
QFrame* RegisterListBevel(QWidget* parent, QWidget* list);
