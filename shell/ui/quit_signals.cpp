#include "shell/ui/quit_signals.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

volatile sig_atomic_t g_received = 0;
int g_pipe[2] = {-1, -1};
struct sigaction g_previous[3];

void OnSignal(int sig) {
    const int savedErrno = errno;
    g_received = sig;
    const char byte = 1;
    // A full pipe already holds a wake-up; nothing else to do.
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = savedErrno;
}

// How often a quit that had to wait is tried again.
constexpr int kRetryMs = 100;

} // namespace

QuitSignals::QuitSignals(QObject* parent) : QObject(parent) {}

QuitSignals::~QuitSignals() { Uninstall(); }

int QuitSignals::Received() { return g_received; }

bool QuitSignals::Install() {
    if (installed_) return true;
    if (g_pipe[0] >= 0) return false;  // another instance has them
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        return false;
    }
    g_received = 0;
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int i = 0; i < 3; ++i) {
        if (::sigaction(kSignals[i], &sa, &g_previous[i]) != 0) {
            for (int j = 0; j < i; ++j) ::sigaction(kSignals[j], &g_previous[j], nullptr);
            ::close(g_pipe[0]);
            ::close(g_pipe[1]);
            g_pipe[0] = g_pipe[1] = -1;
            return false;
        }
    }
    notifier_ = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &QuitSignals::OnPipeReadable);
    installed_ = true;
    return true;
}

void QuitSignals::Uninstall() {
    if (!installed_) return;
    for (int i = 0; i < 3; ++i) ::sigaction(kSignals[i], &g_previous[i], nullptr);
    delete notifier_;
    notifier_ = nullptr;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
    installed_ = false;
}

void QuitSignals::OnPipeReadable() {
    char buf[64];
    while (::read(g_pipe[0], buf, sizeof buf) > 0) {
    }
    const int sig = g_received;
    if (sig == 0) return;
    emit quitRequested(sig);
    if (quitting_) return;  // already on its way
    quitting_ = true;
    // Out of the notifier's own call, so that the close runs from the loop.
    QTimer::singleShot(0, this, &QuitSignals::TryQuit);
}

void QuitSignals::TryQuit() {
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->close();
        QTimer::singleShot(kRetryMs, this, &QuitSignals::TryQuit);
        return;
    }
    if (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
        QTimer::singleShot(kRetryMs, this, &QuitSignals::TryQuit);
        return;
    }
    // Inside an inner loop, or while a long operation keeps the window
    // disabled, closing now would end the club data under its feet.
    if (QThread::currentThread()->loopLevel() > 1 || (main_ && !main_->isEnabled())) {
        QTimer::singleShot(kRetryMs, this, &QuitSignals::TryQuit);
        return;
    }
    quitting_ = false;
    if (action_)
        action_();
    else if (main_)
        main_->close();
    else
        QCoreApplication::quit();
}
