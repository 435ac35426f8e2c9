#pragma once
// The date picker's window over DatePickModel (registers/date_dialog.h): the
// month calendar "MonthCalendar1" (Monday first, Swedish names), buttons
// "ok" and "cancel". A double click on a day is OK.
#include <QDialog>

#include "registers/date_dialog.h"

class QCalendarWidget;

class DatePickDialog : public QDialog {
    Q_OBJECT
public:
    DatePickDialog(QWidget* owner, DatePickModel& model);
    QCalendarWidget* calendar() const { return calendar_; }

private:
    DatePickModel& model_;
    QCalendarWidget* calendar_;
};

bool ShowDatePickDialog(QWidget* owner, DatePickModel& model);
