#pragma once
// SIGTERM, SIGINT and SIGHUP (a logout, a closed terminal, Ctrl-C) end the
// program as its quit command does: the main window closes through its
// normal path, so the club record and the configuration are written and
// every file is closed.
//
// The handler only sets a flag and writes one byte into a pipe; a
// QSocketNotifier on the pipe's other end wakes the event loop, which then
// asks for the quit. The quit waits until it is safe: while a modal window
// is open it is closed (as its close box would) and the quit is tried again
// shortly after, and while the main window is disabled (a long operation is
// running) or an inner event loop runs, it is only tried again later.
#include <QObject>
#include <QPointer>

#include <functional>

class QSocketNotifier;
class QWidget;

class QuitSignals : public QObject {
    Q_OBJECT
public:
    explicit QuitSignals(QObject* parent = nullptr);
    ~QuitSignals() override;

    // Installs the handlers for the three signals (one instance at a time).
    // False when the pipe or a handler could not be set up.
    bool Install();
    // Puts the earlier handlers back.
    void Uninstall();

    // The window that a quit closes; its close() runs the normal end.
    void SetMainWindow(QWidget* window) { main_ = window; }
    // For tests: what closes the program once it is safe (default: the main
    // window's close()).
    void SetQuitAction(std::function<void()> action) { action_ = std::move(action); }

    // The signal number that asked for the quit, 0 when none did.
    static int Received();

signals:
    // A quit signal arrived (before the quit is carried out).
    void quitRequested(int signal);

private:
    void OnPipeReadable();
    void TryQuit();

    QSocketNotifier* notifier_ = nullptr;
    QPointer<QWidget> main_;
    std::function<void()> action_;
    bool installed_ = false;
    bool quitting_ = false;
};
