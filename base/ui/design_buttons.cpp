#include "base/ui/design_buttons.h"

#include <QDialogButtonBox>
#include <QPushButton>

namespace {
constexpr int DesignButtonWidth = 75, DesignButtonHeight = 25;
} // namespace

void SetDesignButtonSize(QPushButton* button) {
    // Never below the style's own least size either: a least size set on a
    // widget takes the place of its hint in a layout.
    button->setMinimumSize(button->sizeHint().expandedTo(QSize(DesignButtonWidth, DesignButtonHeight)));
}

void SetDesignButtonSizes(QDialogButtonBox* box) {
    for (QAbstractButton* b : box->buttons())
        if (auto* p = qobject_cast<QPushButton*>(b)) SetDesignButtonSize(p);
}
