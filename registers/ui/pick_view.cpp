/*
 * Shows the lines of a pick model in display order and carries the selection between list and
 * model. Rows and model lines are numbered differently, and rowLine_ translates between them in
 * both directions. Button and double-click handlers copy the list's selection into the model
 * before they act, then show what the model answers. The install function registers the dialog as
 * the model's view and sets the hook that blocks the owner during long work.
 */
#include "registers/ui/pick_view.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QVBoxLayout>

#include <algorithm>

#include "base/codepage.h"
#include "base/ui/cursor_stack.h"
#include "base/ui/design_buttons.h"
#include "base/ui/dialog_parts.h"
#include "base/ui/kit.h"
#include "registers/ui/register_list_look.h"
#include "registers/dialog_views.h"


PickDialog::PickDialog(QWidget* owner, PickDialogModel& model) : QDialog(owner), model_(model) {
    setObjectName(QStringLiteral("TEPickForm"));
    setWindowTitle(ToQt(model.caption()));
    // No border icons: OK or "Avbryt" close it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("EPickListBox"));
    list_->setUniformItemSizes(true);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setSelectionMode(model.multi() ? QAbstractItemView::ExtendedSelection
                                          : QAbstractItemView::SingleSelection);
    SetRegisterListLook(list_);

    QFrame* bevel = RegisterListBevel(this, list_);

    okbtn_ = NamedButton(this, "okBtn", "OK", nullptr);
    okbtn_->setDefault(true);
    allbtn_ = NamedButton(this, "allbtn", "&Alla", "väljer alla respektive ingen");
    allbtn_->setEnabled(model.AllEnabled());
    cancelbtn_ = NamedButton(this, "cancelBtn", "Avbryt", "avbryt utan att fortsätta");
    for (QPushButton* b : {okbtn_, allbtn_, cancelbtn_}) SetDesignButtonSize(b);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(okbtn_);
    buttons->addWidget(allbtn_);
    buttons->addStretch(1);
    buttons->addWidget(cancelbtn_);

    status_ = DialogStatusBar(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bevel, 1);
    layout->addLayout(buttons);
    layout->addWidget(status_);

    rowLine_ = model.DisplayOrder();
    for (int line : rowLine_) list_->addItem(ToQt(model.Line(line)));
    SelectionToView();

    connect(okbtn_, &QPushButton::clicked, this, [this] {
        SelectionFromView();
        accept();
    });
    connect(cancelbtn_, &QPushButton::clicked, this, &QDialog::reject);
    connect(allbtn_, &QPushButton::clicked, this, [this] {
        // The model must know the present selection before it decides what the button does; the
        // new selection and caption are then fetched back.
        SelectionFromView();
        model_.AllButton();
        SelectionToView();
        allbtn_->setText(ToQt(model_.AllCaption()));
        ShowStatusOfModel();
    });
    // A click changes the selection only; the counts stay as they were.
    connect(list_, &QListWidget::itemSelectionChanged, this, [this] {
        if (!syncing_) SelectionFromView();
    });
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] {
        SelectionFromView();
        // The model decides whether a double click ends the dialog; its status is shown either
        // way.
        const bool close = model_.DoubleClick();
        ShowStatusOfModel();
        if (close) accept();
    });

    FitList();
    ShowStatusOfModel();
    ScaleWindow(this);
}

void PickDialog::SelectionFromView() {
    for (int row = 0; row < list_->count(); ++row)
        model_.SetSelected(rowLine_[static_cast<std::size_t>(row)], list_->item(row)->isSelected());
}

void PickDialog::SelectionToView() {
    syncing_ = true;
    for (int row = 0; row < list_->count(); ++row)
        list_->item(row)->setSelected(model_.Selected(rowLine_[static_cast<std::size_t>(row)]));
    syncing_ = false;
}

void PickDialog::ShowStatusOfModel() {
    // The serial and not the text is compared, so an unchanged status does not overwrite a hint
    // now in the status bar.
    if (model_.StatusSerial() == shownSerial_) return;
    shownSerial_ = model_.StatusSerial();
    status_->showMessage(ToQt(model_.StatusText()));
}

void PickDialog::FitList() {
    // Wide enough for the longest line (within reason), about twenty lines high.
    int chars = 30;
    for (int i = 0; i < model_.Count(); ++i) chars = std::max(chars, static_cast<int>(model_.Line(i).size()));
    // The width is held between 30 and 110 characters, plus one to spare: a longest line of 80
    // gives 81, one of 200 gives 111.
    chars = std::min(chars, 110);
    const QFontMetrics fm(list_->font());
    list_->setMinimumWidth(fm.horizontalAdvance(QString(chars + 1, QLatin1Char('M'))) +
                           list_->verticalScrollBar()->sizeHint().width() + 2 * list_->frameWidth() + 4);
    list_->setMinimumHeight(fm.lineSpacing() * 20 + 2 * list_->frameWidth());
}

bool ShowPickDialog(QWidget* owner, PickDialogModel& model) { return RunModelDialog<PickDialog>(owner, model); }

void InstallPickViews() {
    SetDialogView<PickDialogModel>([](WindowHandle owner, PickDialogModel& model) {
        return ShowPickDialog(WidgetOf(owner), model);
    });
    SetPickBusyHook([](WindowHandle owner, bool busy) {
        // The state lasts from the busy call to the matching idle call. QPointer turns null if the
        // owner is destroyed meanwhile, so the idle call does not touch a dead widget.
        static QPointer<QWidget> disabled;
        static bool wasEnabled = false;
        if (busy) {
            SaveCursor();
            ShowHourglass();
            disabled = WidgetOf(owner);
            if (disabled) {
                // An owner that was disabled already must stay so afterwards, hence its state is
                // remembered.
                wasEnabled = disabled->isEnabled();
                disabled->setEnabled(false);
            }
        } else {
            if (disabled && wasEnabled) disabled->setEnabled(true);
            disabled = nullptr;
            RestoreCursor();
        }
    });
}
