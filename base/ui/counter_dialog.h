#pragma once
// The Qt view of the counter service (base/counter.h): the counter window
// with up to eight progress bars "countW1".."countW8" and the cancel button
// "cancelbtn" ("avbryt"). It is a window of its own, not a child of its
// owner, because the outermost counter disables the owner meanwhile; it
// stays on top and keeps above the owner.
#include <QDialog>
#include <QPointer>

#include <optional>

#include "base/counter.h"

class QLabel;
class QPushButton;

class CounterDialog : public QDialog {
    Q_OBJECT
public:
    explicit CounterDialog(const CounterWindowSpec& spec);
    ~CounterDialog() override;

    void SetBarText(int bar, std::string_view ansi);
    QLabel* bar(int i) const;  // 1..8
    QPushButton* cancelButton() const { return cancelbtn_; }

    // The design's step between two bars.
    static constexpr int BarStep = 32;

protected:
    void reject() override;  // Esc presses "avbryt" when there is one
    void closeEvent(QCloseEvent* event) override;

private:
    CounterWindowSpec spec_;
    QPushButton* cancelbtn_;
    QLabel* bars_[CounterBarCount];
    QPointer<QWidget> owner_;
    bool ownerWasEnabled_ = false;
    std::optional<QCursor> savedCursor_;
};

// The counter windows of the program; ProcessEvents handles pending events.
class QtCounterWindows : public CounterWindows {
public:
    std::unique_ptr<CounterWindow> Open(const CounterWindowSpec& spec) override;
    void ProcessEvents() override;
    // The window open at a depth (1..4), for tests.
    static CounterDialog* DialogAt(int depth);
};

// Installs QtCounterWindows into the program's counter stack.
void InstallQtCounterWindows();
