/*
 * Lets the user rank the sort fields and choose a direction for each. The model holds the order;
 * arrow buttons and dragging ask it to move a row, and Fill then rewrites the table from it and
 * selects the row it returns. Direction boxes write their choice to the model at once, not on OK.
 * The constructor fills the table before FitList measures it, since the sizes come from the boxes
 * that Fill creates.
 */
#include "registers/ui/sort_order_dialog_view.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTableWidget>
#include <QToolButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include <algorithm>

#include "base/codepage.h"
#include "base/ui/dialog_runner.h"
#include "base/ui/kit.h"
#include "base/ui/dialog_parts.h"
#include "base/ui/design_buttons.h"

SortOrderDialog::SortOrderDialog(QWidget* owner, SortOrderModel& model) : QDialog(owner), model_(model) {
    setObjectName(QStringLiteral("TsorterDlg"));
    setWindowTitle(ToQt(SortDialogCaption));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* group = new QGroupBox(QStringLiteral("sorteringsordning"), this);
    list_ = new QTableWidget(SortFieldCount, 2, group);
    list_->setObjectName(QStringLiteral("ValueListEditor1"));
    list_->setHorizontalHeaderLabels({QStringLiteral("sortering"), QString::fromUtf8("aö")});
    list_->verticalHeader()->hide();
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    list_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SetHint(list_, SortDialogHint());
    // An item view receives its mouse events on the viewport, so a filter on the table itself
    // would miss the drags.
    list_->viewport()->installEventFilter(this);

    auto* up = new QToolButton(group);
    up->setObjectName(QStringLiteral("btnup"));
    up->setArrowType(Qt::UpArrow);
    auto* down = new QToolButton(group);
    down->setObjectName(QStringLiteral("btndn"));
    down->setArrowType(Qt::DownArrow);
    SetHint(up, SortDialogHint());
    SetHint(down, SortDialogHint());
    connect(up, &QToolButton::clicked, this, [this] { MoveCurrent(-1); });
    connect(down, &QToolButton::clicked, this, [this] { MoveCurrent(1); });

    auto* arrows = new QVBoxLayout;
    arrows->addStretch(1);
    arrows->addWidget(up);
    arrows->addWidget(down);
    arrows->addStretch(1);
    auto* inGroup = new QHBoxLayout(group);
    inGroup->addWidget(list_, 1);
    inGroup->addLayout(arrows);

    // No row is selected at the start, so the arrows do nothing until one is chosen.
    Fill(-1);

    auto* buttons = OkCancelButtons(this);
    SetDesignButtonSizes(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group, 1);
    layout->addWidget(buttons);
    // The hint is long: it wraps in the status bar instead of being cut.
    layout->addWidget(DialogStatusBar(this, true));
    ScaleWindow(this);
    FitList();
}

void SortOrderDialog::FitList() {
    // After the scaling: rows as high as their direction boxes, and room for
    // every row and both columns without scrolling.
    int rowHeight = list_->fontMetrics().height() + 6;
    int boxWidth = 0;
    for (int r = 0; r < SortFieldCount; ++r)
        if (QWidget* box = list_->cellWidget(r, 1)) {
            rowHeight = std::max(rowHeight, box->sizeHint().height());
            boxWidth = std::max(boxWidth, box->sizeHint().width());
        }
    // With a frame of 1, a header of 25 and five rows of 24, the height would be 2 + 25 + 120 =
    // 147.
    int height = list_->frameWidth() * 2 + list_->horizontalHeader()->sizeHint().height();
    for (int r = 0; r < SortFieldCount; ++r) {
        list_->setRowHeight(r, rowHeight);
        height += rowHeight;
    }
    list_->resizeColumnToContents(0);
    list_->setMinimumSize(list_->frameWidth() * 2 + list_->columnWidth(0) + boxWidth + 4, height);
    // Minimum and maximum height are equal, so a taller dialog does not open an empty strip below
    // the last row.
    list_->setMaximumHeight(height);
}

// Boxes are made on the first call and reused afterwards. A box belongs to its row and not to a
// field, so after a move the row number held by its handler is still right and only the shown
// direction changes.
void SortOrderDialog::Fill(int current) {
    for (int r = 0; r < SortFieldCount; ++r) {
        const SortOrderModel::Row& row = model_.rows()[static_cast<std::size_t>(r)];
        auto* name = new QTableWidgetItem(ToQt(SortFieldName(row.field)));
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        // The table takes ownership of the item and deletes the one it replaces.
        list_->setItem(r, 0, name);
        auto* box = qobject_cast<QComboBox*>(list_->cellWidget(r, 1));
        if (!box) {
            box = new QComboBox(list_);
            box->setObjectName(QStringLiteral("direction%1").arg(r + 1));
            for (SortDirection d : {SortDirection::None, SortDirection::Ascending, SortDirection::Descending})
                box->addItem(ToQt(SortDirectionText(d)).trimmed(), static_cast<int>(d));
            // activated comes from the user's choice alone, so the setCurrentIndex below does not
            // write back to the model.
            connect(box, &QComboBox::activated, this, [this, r, box](int i) {
                model_.SetDirection(r, static_cast<SortDirection>(box->itemData(i).toInt()));
            });
            list_->setCellWidget(r, 1, box);
        }
        // Looked up by the stored enum value, so the order of the entries in the box need not
        // follow the enum.
        box->setCurrentIndex(box->findData(static_cast<int>(row.direction)));
    }
    if (current >= 0) list_->selectRow(current);
}

void SortOrderDialog::MoveCurrent(int delta) {
    const int r = list_->currentRow();
    // currentRow is -1 when there is none, and the model must not be asked to move that.
    if (r < 0) return;
    Fill(delta < 0 ? model_.MoveUp(r) : model_.MoveDown(r));
}

// A drag is a left press on a name followed by a release on another row; dragFrom_ holds the
// starting row in between and is -1 otherwise. Presses are passed on, so the table still selects
// the row as usual.
bool SortOrderDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched != list_->viewport()) return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress) {
        auto* e = static_cast<QMouseEvent*>(event);
        const QModelIndex at = list_->indexAt(e->position().toPoint());
        // A drag starts in column 0 only, as column 1 holds the direction boxes.
        if (e->button() == Qt::LeftButton && at.isValid() && at.column() == 0) {
            dragFrom_ = at.row();
            list_->viewport()->setCursor(Qt::PointingHandCursor);
        }
    } else if (event->type() == QEvent::MouseButtonRelease && dragFrom_ >= 0) {
        auto* e = static_cast<QMouseEvent*>(event);
        list_->viewport()->unsetCursor();
        const QModelIndex at = list_->indexAt(e->position().toPoint());
        const int from = dragFrom_;
        // Cleared before the target is examined, so a release outside the rows or on the starting
        // row ends the drag with no move.
        dragFrom_ = -1;
        if (at.isValid() && at.row() != from) {
            Fill(model_.Move(from, at.row()));
            // The release is consumed, so the table does not handle it after Fill has set the new
            // selection.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool ShowSortOrderDialog(QWidget* owner, SortOrderModel& model) { return RunModelDialog<SortOrderDialog>(owner, model); }
