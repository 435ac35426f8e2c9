#pragma once
// The sort-order dialog's window over SortOrderModel
// (registers/sort_order_dialog.h). Controls: the two-column list
// "ValueListEditor1" (a direction box in each row's second cell), arrow
// buttons "btnup" and "btndn", buttons "ok" and "cancel". A row is dragged
// by pressing the mouse on its name and releasing it on another row.
#include <QDialog>

#include "registers/sort_order_dialog.h"

class QTableWidget;

class SortOrderDialog : public QDialog {
    Q_OBJECT
public:
    SortOrderDialog(QWidget* owner, SortOrderModel& model);
    QTableWidget* list() const { return list_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Fill(int current);  // the rows from the model, row `current` selected
    void MoveCurrent(int delta);
    void FitList();
    SortOrderModel& model_;
    QTableWidget* list_;
    int dragFrom_ = -1;
};

bool ShowSortOrderDialog(QWidget* owner, SortOrderModel& model);
