/*
 * Lets the user pick one day: the model's shown date is marked in a month calendar, and the chosen
 * day is written to model.picked just before the dialog is accepted. Cancel and Esc leave picked
 * as it was. The model is held by reference, so it must outlive the window.
 */
#include "registers/ui/date_dialog_view.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QFrame>
#include <QLocale>
#include <QStatusBar>
#include <QVBoxLayout>

#include "base/ui/dialog_runner.h"
#include "base/ui/kit.h"
#include "base/ui/dialog_parts.h"
#include "base/ui/design_buttons.h"

DatePickDialog::DatePickDialog(QWidget* owner, DatePickModel& model) : QDialog(owner), model_(model) {
    setObjectName(QStringLiteral("TEdateDlg"));
    setWindowTitle(ToQt(DateDialogCaption));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    calendar_ = new QCalendarWidget(this);
    calendar_->setObjectName(QStringLiteral("MonthCalendar1"));
    calendar_->setLocale(QLocale(QLocale::Swedish, QLocale::Sweden));
    calendar_->setFirstDayOfWeek(Qt::Monday);
    calendar_->setGridVisible(true);
    // Set before the date is selected, because the calendar moves a date outside its range to the
    // nearest limit.
    calendar_->setMinimumDate(QDate(1, 1, 1));
    calendar_->setMaximumDate(QDate(9999, 12, 31));
    const CalendarDate& shown = model.shown();
    calendar_->setSelectedDate(QDate(shown.year, shown.month, shown.day));

    auto* bevel = new QFrame(this);
    bevel->setObjectName(QStringLiteral("Bevel1"));
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);

    auto* buttons = OkCancelButtons(this, false);
    SetDesignButtonSizes(buttons);
    auto take = [this] {
        const QDate d = calendar_->selectedDate();
        model_.picked = {d.year(), d.month(), d.day()};
        accept();
    };
    connect(buttons, &QDialogButtonBox::accepted, this, take);
    // The calendar sends this for Enter as well as for a double click.
    connect(calendar_, &QCalendarWidget::activated, this, take);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(calendar_, 1);
    layout->addWidget(bevel);
    layout->addWidget(buttons);
    layout->addWidget(DialogStatusBar(this));
    ScaleWindow(this);
}

bool ShowDatePickDialog(QWidget* owner, DatePickModel& model) { return RunModelDialog<DatePickDialog>(owner, model); }
