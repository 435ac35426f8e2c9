/*
 * Shows a running print job in a small window and passes the report engine's progress calls on to
 * it. MakeReportProgressWindow returns an object whose constructor opens the dialog and disables
 * the owner and whose destructor undoes both, so the window lives as long as that object. Cancel
 * runs the other way: its click reaches PrintAbort only when events are processed, as
 * ProcessEvents does.
 */
#include "base/ui/report_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "base/codepage.h"
#include "base/ui/kit.h"

namespace {

QString FromAnsi(std::string_view s) { return QString::fromStdString(AnsiToUtf8(s)); }

QStatusBar* Bar(QWidget* parent, QVBoxLayout* layout) {
    auto* bar = new QStatusBar(parent);
    bar->setSizeGripEnabled(false);
    layout->addWidget(bar);
    return bar;
}

// The QPointer turns null by itself when the dialog is deleted, so the destructor of
// WindowProgress has nothing to clear here.
QPointer<TrapportDlg>& Current() {
    static QPointer<TrapportDlg> current;
    return current;
}

class WindowProgress : public ReportProgress {
public:
    explicit WindowProgress(QWidget* owner) : owner_(owner), dlg_(new TrapportDlg(owner)) {
        if (owner_) owner_->setEnabled(false);
        // As a child of the owner the dialog was just disabled with it; being a window, it can be
        // enabled on its own, which keeps Cancel clickable.
        dlg_->setEnabled(true);
        dlg_->show();
        if (owner_) {
            const QRect o = owner_->frameGeometry();
            // Brings the two centres together: an owner of 800 x 600 at (100, 100) has its centre
            // at (499, 399), a 360 x 300 dialog at (179, 149), so it moves to (320, 250).
            dlg_->move(o.center() - dlg_->rect().center());
        }
        Current() = dlg_;
        QApplication::processEvents();
    }
    ~WindowProgress() override {
        // If the owner was destroyed first it took the dialog along; the pointer is then null and
        // the delete does nothing.
        delete dlg_.data();
        if (owner_) {
            owner_->setEnabled(true);
            owner_->raise();
            owner_->activateWindow();
        }
    }
    void SetDevice(std::string_view text) override { dlg_->sbSkrivarDevice->showMessage(FromAnsi(text)); }
    void SetJob(std::string_view text) override { dlg_->sbSkrivarJobb->showMessage(FromAnsi(text)); }
    void SetSheets(std::string_view text) override { dlg_->sidorPanel2->setText(FromAnsi(text)); }
    void SetCount(std::string_view count, std::string_view total, int percent) override {
        dlg_->antalPanel2->setText(FromAnsi(count));
        dlg_->antalPanel3->setText(FromAnsi(total));
        // QProgressBar ignores a value outside its range, so without the clamp 120 would leave the
        // bar where it was instead of full.
        dlg_->ProgressBar1->setValue(std::clamp(percent, 0, 100));
    }
    void SetStatus(int line, std::string_view text) override {
        if (line >= 1 && line <= 5) dlg_->statusBars[static_cast<std::size_t>(line - 1)]->showMessage(FromAnsi(text));
    }
    void ProcessEvents() override { QApplication::processEvents(); }
    WindowHandle Window() const override { return Handle(dlg_.data()); }

private:
    QPointer<QWidget> owner_;
    QPointer<TrapportDlg> dlg_;
};

} // namespace

TrapportDlg::TrapportDlg(QWidget* owner) : QDialog(owner) {
    setWindowTitle("rapport");
    setModal(false);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* layout = new QVBoxLayout(this);
    sbSkrivarDevice = Bar(this, layout);
    sbSkrivarJobb = Bar(this, layout);
    sbRapportSidor = Bar(this, layout);
    sidorPanel1 = new QLabel("  sida:", sbRapportSidor);
    sidorPanel2 = new QLabel("  1", sbRapportSidor);
    sbRapportSidor->addWidget(sidorPanel1);
    sbRapportSidor->addWidget(sidorPanel2, 1);
    sbAntal = Bar(this, layout);
    antalPanel1 = new QLabel("  antal:", sbAntal);
    antalPanel2 = new QLabel(sbAntal);
    antalPanel3 = new QLabel(sbAntal);
    sbAntal->addWidget(antalPanel1);
    sbAntal->addWidget(antalPanel2);
    sbAntal->addWidget(antalPanel3, 1);
    for (auto& b : statusBars) b = Bar(this, layout);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar2 = new QProgressBar(this);
    ProgressBar2->setRange(0, 100);
    ProgressBar2->setValue(0);
    layout->addWidget(ProgressBar1);
    layout->addWidget(ProgressBar2);
    cancel_ = new QPushButton("Cancel", this);
    layout->addWidget(cancel_, 0, Qt::AlignHCenter);
    connect(cancel_, &QPushButton::clicked, this, [] { PrintAbort(); });
    setMinimumWidth(360);
    ScaleWindow(this);
}

std::unique_ptr<ReportProgress> MakeReportProgressWindow(QWidget* owner) {
    return std::make_unique<WindowProgress>(owner);
}

TrapportDlg* CurrentReportWindow() { return Current().data(); }
