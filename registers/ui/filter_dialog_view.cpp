/*
 * Builds a window from the filter model and writes the user's choices back to it on OK. The radio
 * buttons' ids are the numeric values of FilterChoice, which carries the choice in both
 * directions. Take() runs before accept(), so the model is complete when the dialog returns;
 * Cancel leaves it as it was.
 */
#include "registers/ui/filter_dialog_view.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "base/codepage.h"
#include "base/ui/dialog_runner.h"
#include "base/ui/field_edit.h"
#include "base/ui/kit.h"
#include "base/ui/dialog_parts.h"
#include "base/ui/design_buttons.h"

FilterDialog::FilterDialog(QWidget* owner, FilterDialogModel& model) : QDialog(owner), model_(model) {
    setObjectName(QStringLiteral("TFilterDlg"));
    setWindowTitle(ToQt(FilterDialogCaption));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* group = new QGroupBox(QStringLiteral("filter"), this);
    group->setObjectName(QStringLiteral("rgFilter"));
    choice_ = new QButtonGroup(this);
    // The position in this table becomes the button's id and its row, so the order must follow the
    // values of FilterChoice.
    const char* items[4][2] = {{"rbKategorier", "kategorier"},
                               {"rbAktiva", "aktiva medlemmar"},
                               {"rbFunktionarer", "funktionärer"},
                               {"rbPersonnummer", "personnummer"}};
    auto* grid = new QGridLayout(group);
    for (int i = 0; i < 4; ++i) {
        auto* rb = new QRadioButton(QString::fromUtf8(items[i][1]), group);
        rb->setObjectName(QString::fromLatin1(items[i][0]));
        choice_->addButton(rb, i);
        grid->addWidget(rb, i, 0);
    }
    auto* boxes = new QHBoxLayout;
    // Box c belongs to entry c of both model arrays, while the object names count from 1: entry 0
    // is "cb1".
    for (int c = 0; c < MaxFeeCategories; ++c) {
        boxes_[c] = new QCheckBox(ToQt(model.categoryNames[static_cast<std::size_t>(c)]), group);
        boxes_[c]->setObjectName(QStringLiteral("cb%1").arg(c + 1));
        boxes_[c]->setChecked(model.categoryChecked[static_cast<std::size_t>(c)]);
        boxes->addWidget(boxes_[c]);
    }
    boxes->addStretch(1);
    grid->addLayout(boxes, 0, 1);
    birthYear_ = new QLineEdit(group);
    birthYear_->setObjectName(QStringLiteral("pnummer"));
    BindFieldEdit(birthYear_, 3);
    SetFieldText(birthYear_, model.birthYear);
    // Wide enough for four characters such as "<555", plus 16 pixels.
    birthYear_->setMaximumWidth(birthYear_->fontMetrics().horizontalAdvance(QStringLiteral("<555")) + 16);
    SetHint(birthYear_, BirthYearHint());
    grid->addWidget(birthYear_, 3, 1, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);
    // The model's choice must be 0 to 3; button() returns null for an id that was not added.
    choice_->button(static_cast<int>(model.choice))->setChecked(true);

    auto* buttons = OkCancelButtons(this, false);
    SetDesignButtonSizes(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        Take();
        accept();
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);
    layout->addWidget(DialogStatusBar(this));
    ScaleWindow(this);
}

void FilterDialog::Take() {
    for (int c = 0; c < MaxFeeCategories; ++c) model_.categoryChecked[static_cast<std::size_t>(c)] = boxes_[c]->isChecked();
    // checkedId() is -1 when no button is marked, and max() turns that into choice 0.
    model_.choice = static_cast<FilterChoice>(std::max(0, choice_->checkedId()));
    model_.birthYear = FieldText(birthYear_);
}

bool ShowFilterDialog(QWidget* owner, FilterDialogModel& model) { return RunModelDialog<FilterDialog>(owner, model); }
