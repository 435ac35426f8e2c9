#pragma once
// The progress window of a print job ("rapport"): the printer, the job, the
// sheets, a counter, five status lines and Cancel, which cancels the job.
// Non-modal; its owner is disabled while it is open.
#include <QDialog>
#include <QPointer>
#include <array>
#include <memory>

#include "base/report.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QStatusBar;

class TrapportDlg : public QDialog {
    Q_OBJECT
public:
    explicit TrapportDlg(QWidget* owner);

    QPushButton* cancelButton() const { return cancel_; }
    QStatusBar* sbSkrivarDevice;
    QStatusBar* sbSkrivarJobb;
    QStatusBar* sbRapportSidor;
    QStatusBar* sbAntal;
    std::array<QStatusBar*, 5> statusBars;  // StatusBar1..StatusBar5
    QLabel* sidorPanel1;                    // "  sida:"
    QLabel* sidorPanel2;                    // the sheet count
    QLabel* antalPanel1;                    // "  antal:"
    QLabel* antalPanel2;                    // the counter
    QLabel* antalPanel3;                    // the total
    QProgressBar* ProgressBar1;
    QProgressBar* ProgressBar2;

private:
    QPushButton* cancel_;
};

// The window as the engine's progress: made visible at once, centred on the
// owner, and the owner disabled until it is destroyed.
std::unique_ptr<ReportProgress> MakeReportProgressWindow(QWidget* owner);
// The window of the running job, or null (for tests).
TrapportDlg* CurrentReportWindow();
