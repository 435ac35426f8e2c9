/*
 * Shows progress in a window that runs beside the caller's work instead of in a modal loop.
 * Opening goes through QtCounterWindows, which wraps each dialog in a QtCounterWindow that owns
 * it; the constructor shows the dialog and the destructor takes it down. The outermost window also
 * disables its owner and remembers the screen cursor, and undoes both when destroyed. The open
 * dialogs are kept in a table by depth, which DialogAt reads.
 */
#include "base/ui/counter_dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include "base/ui/cursor_stack.h"
#include "base/ui/kit.h"

namespace {
// Slot depth - 1 holds the window open at that depth, without owning it.
CounterDialog* openDialogs[MaxCounterDepth] = {};
}

CounterDialog::CounterDialog(const CounterWindowSpec& spec)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      spec_(spec),
      owner_(WidgetOf(spec.owner)) {
    setObjectName(QStringLiteral("CountForm"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(240, 251, 255));
    setPalette(pal);
    QFont f = font();
    f.setPixelSize(16);
    setFont(f);

    cancelbtn_ = new QPushButton(ToQt("avbryt"), this);
    cancelbtn_->setObjectName(QStringLiteral("cancelbtn"));
    cancelbtn_->setGeometry(64, 8, 89, 25);
    QFont bf = cancelbtn_->font();
    bf.setPixelSize(13);
    cancelbtn_->setFont(bf);
    cancelbtn_->setAutoDefault(false);
    cancelbtn_->hide();
    // The button only calls the caller's function; the window stays open until its owner deletes
    // it.
    connect(cancelbtn_, &QPushButton::clicked, this, [this] {
        if (spec_.cancel) spec_.cancel();
    });

    for (int i = 0; i < CounterBarCount; ++i) {
        auto* b = new QLabel(QString::number(i + 1), this);
        b->setObjectName(QStringLiteral("countW%1").arg(i + 1));
        b->setGeometry(8, 48 + i * BarStep, 497, 23);
        b->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        b->setAutoFillBackground(true);
        QFont lf = b->font();
        lf.setPixelSize(12);
        b->setFont(lf);
        b->setVisible(i < spec_.lines);
        bars_[i] = b;
    }

    // Exactly the first `lines` bars remain.
    const int d = BarStep;
    // Eight bars need 300 pixels, and each bar left out takes off 32: with 3 lines the height is
    // 300 - 5 * 32 = 140, just below the third bar's end at 48 + 64 + 23 = 135.
    resize(509, 300 - (CounterBarCount - spec_.lines) * d);
    setFixedSize(size());

    // The cursor must be read before ShowHourglass below changes it, and the owner's state before
    // it is disabled, or the destructor would restore the wrong values.
    if (spec_.outermost) {
        savedCursor_ = ScreenCursor();
        if (owner_) {
            ownerWasEnabled_ = owner_->isEnabled();
            owner_->setEnabled(false);
        }
    }
    if (!spec_.withCancel) {
        ShowHourglass();
    } else {
        cancelbtn_->show();
        cancelbtn_->setEnabled(true);
    }
    setWindowTitle(ToQt(spec_.caption));
    ScaleWindow(this);

    // Centred on the owner's window, then moved one bar step right and down.
    QRect around;
    if (owner_) around = owner_->window()->frameGeometry();
    else if (QScreen* s = QGuiApplication::primaryScreen()) around = s->availableGeometry();
    // Read after ScaleWindow, so the centring uses the scaled size.
    QRect g(QPoint(0, 0), size());
    g.moveCenter(around.center());
    move(g.topLeft() + QPoint(d, d));

    // Creates the native window now; before that windowHandle() is null and the transient parent,
    // which keeps this window above its owner, could not be set.
    winId();
    if (owner_ && owner_->window()->windowHandle() && windowHandle())
        windowHandle()->setTransientParent(owner_->window()->windowHandle());
    show();
    if (spec_.withCancel) cancelbtn_->setFocus(Qt::OtherFocusReason);
    // Paints at once, because the caller may go on working without returning to the event loop.
    repaint();
    if (spec_.depth >= 1 && spec_.depth <= MaxCounterDepth) openDialogs[spec_.depth - 1] = this;
}

CounterDialog::~CounterDialog() {
    // The slot is cleared only while it still names this window, so a later one at the same depth
    // keeps its entry.
    if (spec_.depth >= 1 && spec_.depth <= MaxCounterDepth && openDialogs[spec_.depth - 1] == this)
        openDialogs[spec_.depth - 1] = nullptr;
    if (spec_.outermost) {
        // An owner that was already disabled stays so, and one destroyed meanwhile has left the
        // QPointer null.
        if (owner_ && ownerWasEnabled_) owner_->setEnabled(true);
        SetScreenCursor(savedCursor_);
    }
}

void CounterDialog::SetBarText(int bar, std::string_view ansi) {
    // A number outside the range writes to the first bar, whereas bar() answers it with null.
    if (bar < 1 || bar > CounterBarCount) bar = 1;
    bars_[bar - 1]->setText(ToQt(ansi));
}

QLabel* CounterDialog::bar(int i) const { return (i >= 1 && i <= CounterBarCount) ? bars_[i - 1] : nullptr; }

// QDialog::reject is not called, so Esc never hides the window; without a cancel button it does
// nothing.
void CounterDialog::reject() {
    if (spec_.withCancel) cancelbtn_->click();
}

void CounterDialog::closeEvent(QCloseEvent* event) {
    // Only CloseCounter closes a counter window.
    event->ignore();
}

namespace {
class QtCounterWindow : public CounterWindow {
public:
    explicit QtCounterWindow(const CounterWindowSpec& spec) : dialog_(new CounterDialog(spec)) {}
    ~QtCounterWindow() override { delete dialog_; }
    void SetBarText(int bar, std::string_view text) override {
        if (dialog_) dialog_->SetBarText(bar, text);
    }

private:
    // Becomes null if the dialog is destroyed elsewhere, so texts are then dropped and the delete
    // is harmless.
    QPointer<CounterDialog> dialog_;
};
} // namespace

std::unique_ptr<CounterWindow> QtCounterWindows::Open(const CounterWindowSpec& spec) {
    // Widgets can't exist without an application object, so the caller gets no window.
    if (!qApp) return nullptr;
    return std::make_unique<QtCounterWindow>(spec);
}

void QtCounterWindows::ProcessEvents() {
    if (qApp) QCoreApplication::processEvents();
}

CounterDialog* QtCounterWindows::DialogAt(int depth) {
    return (depth >= 1 && depth <= MaxCounterDepth) ? openDialogs[depth - 1] : nullptr;
}

void InstallQtCounterWindows() {
    // Static, because the installed pointer must stay valid after this function returns.
    static QtCounterWindows windows;
    InstallCounterWindows(&windows);
}
