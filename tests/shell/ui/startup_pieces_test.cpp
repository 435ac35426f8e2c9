// The start-up pieces with Qt: the splash window (its layout, a click
// closes it), the quit signals (each ends the program through the quit
// action, after closing a modal window, never while the window is busy),
// and the exit steps that free the splash and release the instance lock.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QWidget>

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include <gtest/gtest.h>

#include "shell/exit_cleanup.h"
#include "shell/instance_lock.h"
#include "shell/ui/quit_signals.h"
#include "shell/ui/splash.h"

namespace {

// Runs the event loop until `done` or the time is up; the result of `done`.
bool WaitFor(const std::function<bool()>& done, int ms = 3000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        usleep(5000);
    }
    return true;
}

void Wait(int ms) {
    WaitFor([] { return false; }, ms);
}

void Click(QWidget* w) {
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

TEST(Splash, LayoutAndAClickClosesIt) {
    TSplashScreen splash;
    EXPECT_EQ(splash.windowTitle(), "z  e  l  m");
    EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(splash.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(splash.size(), QSize(428, 354));  // 424 x 350 inside a 2-pixel border
    EXPECT_EQ(splash.palette().color(QPalette::Window), QColor(240, 251, 255));
    struct Box {
        QLabel* label;
        QRect rect;
    } boxes[] = {{splash.Image1, {10, 10, 217, 329}},
                 {splash.Image2, {242, 114, 161, 96}},
                 {splash.Image9, {242, 226, 177, 105}}};
    for (const Box& b : boxes) {
        EXPECT_EQ(b.label->geometry(), b.rect);
        const QPixmap pm = b.label->pixmap();
        ASSERT_FALSE(pm.isNull());
        // Scaled to fit, its proportions kept: one side fills the box.
        EXPECT_LE(pm.width(), b.rect.width());
        EXPECT_LE(pm.height(), b.rect.height());
        EXPECT_TRUE(pm.width() == b.rect.width() || pm.height() == b.rect.height());
    }
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_LE(std::abs(splash.geometry().center().x() - screen.center().x()), 1);
    EXPECT_LE(std::abs(splash.geometry().center().y() - screen.center().y()), 1);

    splash.ShowNow();
    EXPECT_TRUE(splash.isVisible());
    if (const char* shot = std::getenv("KLUBB_SHOT_DIR")) splash.grab().save(QString(shot) + "/splash.png");
    Click(&splash);
    EXPECT_FALSE(splash.isVisible());
}

class QuitSignalsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(quit.Install());
        quit.SetMainWindow(&window);
        quit.SetQuitAction([this] { ++quits; });
        window.show();
    }
    void Raise(int sig) {
        ::raise(sig);
    }
    QWidget window;
    QuitSignals quit;
    int quits = 0;
};

TEST_F(QuitSignalsTest, EachSignalEndsTheProgramThroughTheQuitAction) {
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        const int before = quits;
        Raise(sig);
        EXPECT_TRUE(WaitFor([&] { return quits == before + 1; })) << sig;
        EXPECT_EQ(QuitSignals::Received(), sig);
    }
    // Two signals in a row close the program once.
    const int before = quits;
    Raise(SIGTERM);
    Raise(SIGTERM);
    EXPECT_TRUE(WaitFor([&] { return quits > before; }));
    Wait(300);
    EXPECT_EQ(quits, before + 1);
}

TEST_F(QuitSignalsTest, AModalWindowIsClosedFirstAndABusyWindowIsWaitedFor) {
    QDialog dialog(&window);
    dialog.setModal(true);
    dialog.show();
    ASSERT_TRUE(WaitFor([] { return QApplication::activeModalWidget() != nullptr; }));
    window.setEnabled(false);  // a long operation runs
    Raise(SIGTERM);
    EXPECT_TRUE(WaitFor([&] { return !dialog.isVisible(); }));
    Wait(400);
    EXPECT_EQ(quits, 0);
    window.setEnabled(true);
    EXPECT_TRUE(WaitFor([&] { return quits == 1; }));
}

TEST_F(QuitSignalsTest, WithoutAnActionTheMainWindowCloses) {
    quit.SetQuitAction(nullptr);
    Raise(SIGHUP);
    EXPECT_TRUE(WaitFor([&] { return !window.isVisible(); }));
}

TEST(StartupExit, TheStepsFreeTheSplashAndReleaseTheLockInProcess) {
    InstanceLock lock(InstanceLockName);
    lock.Acquire();
    ASSERT_TRUE(lock.Held());
    AddExitStep([&lock] { lock.Release(); });
    QPointer<TSplashScreen> splash = new TSplashScreen;
    AddExitStep([splash] { delete splash.data(); });
    RunExitSteps();
    EXPECT_TRUE(splash.isNull());
    EXPECT_FALSE(lock.Held());
    InstanceLock next(InstanceLockName);
    next.Acquire();
    EXPECT_TRUE(next.IsFirstInstance());
}

} // namespace
