/*
 * Gives dialog buttons a common least size of 75 by 25 pixels; buttons in a box that are not
 * QPushButtons are passed over.
 */
#include "registers/ui/design_buttons.h"

#include <QDialogButtonBox>
#include <QPushButton>

namespace {
constexpr int DesignButtonWidth = 75, DesignButtonHeight = 25;
} // namespace

void SetDesignButtonSize(QPushButton* button) { button->setMinimumSize(DesignButtonWidth, DesignButtonHeight); }

void SetDesignButtonSizes(QDialogButtonBox* box) {
    for (QAbstractButton* b : box->buttons())
        if (auto* p = qobject_cast<QPushButton*>(b)) SetDesignButtonSize(p);
}
