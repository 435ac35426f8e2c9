/*
 * Shows the program's message boxes through QMessageBox and turns the answer into one of the
 * program's own button codes. Show chooses buttons, default button and icon by kind, has the other
 * top-most windows step down while the box runs, and passes the result of exec through ButtonCode.
 * The two install functions hand the base code its message box object and the event processing for
 * its sorts.
 */
#include "base/ui/message_boxes_qt.h"

#include <QApplication>
#include <QAbstractButton>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <string>
#include <utility>

#include "base/codepage.h"
#include "base/sort.h"
#include "base/ui/swedish_qt.h"

namespace {

int ButtonCode(int standardButton) {
    switch (standardButton) {
        case QMessageBox::Ok: return MsgButtonOk;
        case QMessageBox::Cancel: return MsgButtonCancel;
        case QMessageBox::Abort: return MsgButtonAbort;
        case QMessageBox::Retry: return MsgButtonRetry;
        case QMessageBox::Ignore: return MsgButtonIgnore;
        case QMessageBox::Yes: return MsgButtonYes;
        case QMessageBox::No: return MsgButtonNo;
        default: return MsgButtonFailed;
    }
}

// While a box is up it is the one top-most window: the program's own
// top-most windows step down and come back afterwards.
class TopMostPause {
public:
    TopMostPause() {
        // topLevelWidgets returns a list of its own, so hiding and showing windows inside the loop
        // does not disturb the iteration.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && w->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
                // Kept as QPointer because events run while the box is up: a window destroyed
                // meanwhile reads as null in the destructor and is skipped.
                paused_.append(w);
                w->setWindowFlag(Qt::WindowStaysOnTopHint, false);
                w->show();  // changing the flags hides a window
            }
        }
    }
    ~TopMostPause() {
        for (const QPointer<QWidget>& w : paused_) {
            if (!w) continue;
            w->setWindowFlag(Qt::WindowStaysOnTopHint, true);
            w->show();
        }
    }
    TopMostPause(const TopMostPause&) = delete;
    TopMostPause& operator=(const TopMostPause&) = delete;

private:
    QList<QPointer<QWidget>> paused_;
};

} // namespace

int QtMessageBoxes::Show(MessageBoxKind kind, std::string_view ansiText) {
    // The cast also fails for a plain QCoreApplication, under which no widget may be created.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return MsgButtonFailed;

    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton first = QMessageBox::Ok;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (kind) {
        case MessageBoxKind::Question:
            buttons = QMessageBox::Yes | QMessageBox::No;
            first = QMessageBox::Yes;
            break;
        case MessageBoxKind::Info:
            icon = QMessageBox::Warning;  // the exclamation mark
            break;
        case MessageBoxKind::AbortRetryIgnore:
            buttons = QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
            first = QMessageBox::Abort;
            break;
        case MessageBoxKind::Error:
            break;
    }

    // Declared before the box, so it is destroyed after it: the paused windows become top-most
    // again only when the box is gone.
    TopMostPause pause;
    QMessageBox box(icon, QString::fromUtf8(MessageBoxCaption(kind)),
                    QString::fromUtf8(AnsiToUtf8(ansiText)), buttons, QApplication::activeWindow());
    // Texts such as "<Esc> avbryter" are not markup.
    box.setTextFormat(Qt::PlainText);
    // The buttons speak Swedish like the rest of the program, whatever Qt translations are installed.
    for (QMessageBox::StandardButton which :
         {QMessageBox::Ok, QMessageBox::Yes, QMessageBox::No, QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore})
        if (QAbstractButton* b = box.button(which))
            b->setText(SwedishButtonText(static_cast<QDialogButtonBox::StandardButton>(which)));
    // This is the button Enter presses. Escape takes the one Qt finds by role: No for a question,
    // Abort for Abort/Retry/Ignore, and OK where it is the only button.
    box.setDefaultButton(first);
    box.setWindowModality(Qt::ApplicationModal);
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    return ButtonCode(box.exec());
}

void InstallQtMessageBoxes() {
    // Static because only a pointer is handed over, and it must stay valid for the whole run.
    static QtMessageBoxes boxes;
    SetMessageBoxes(&boxes);
}

void InstallQtSortEventHook() {
    // Handlers, timers and repaints can thus run in the middle of a sort, so code reached that way
    // must not count on the sort being finished.
    SetSortEventHook([] { QCoreApplication::processEvents(); });
}
