#include "shell/ui/program_main.h"

#include <QApplication>

#include <memory>

#include "base/ixport.h"
#include "base/ui/efile.h"
#include "base/ui/kit.h"
#include "base/ui/printer.h"
#include "base/ui/qt_canvas.h"
#include "exchange/ui/action_files_dialog.h"
#include "print/ui/giro_dialog_view.h"
#include "print/ui/grid_viewer.h"
#include "registers/ui/dialog_views_qt.h"
#include "shell/main_commands.h"
#include "shell/ui/main_form.h"
#include "shell/ui/program_start.h"
#include "shell/ui/quit_signals.h"
#include "shell/ui/splash.h"
#include "shell/zelm_main.h"
#include "storage/isam.h"

int ProgramMain(int argc, char** argv, const ProgramHooks& hooks) {
    std::unique_ptr<QApplication> ownApp;
    if (!QApplication::instance()) ownApp = std::make_unique<QApplication>(argc, argv);
    // No application display name: Qt would append it to every caption.

    // The boxes come first: the refusal of a second copy is one of them. The
    // kit also makes Qt's own dialogs speak Swedish.
    InstallKit();
    InstallQtConfigServices();
    InstallQtReportServices();
    InstallGridViewer();
    InstallFileDialogs();
    InstallActionFilesDialog();
    InstallRegisterDialogViews();
    InstallGiroDialogViews();
    if (hooks.servicesInstalled) hooks.servicesInstalled();

    ProgramStart start;
    if (!start.TakeInstanceLock()) return 0;  // "medlzelm körs redan"; nothing created
    start.ShowSplash();
    QCoreApplication::setApplicationName(QString::fromUtf8(ApplicationTitle.data(),
                                                           static_cast<qsizetype>(ApplicationTitle.size())));

    std::unique_ptr<TMainForm> window;
    try {
        window = std::make_unique<TMainForm>();
    } catch (...) {
        start.FreeSplash();
        throw;
    }
    SetIxportCaption(MainCaption());
    // The main window's close ends the loop, whatever other window is left.
    QObject::connect(window.get(), &TMainForm::closed, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    window->show();
    start.FreeSplash();

    QuitSignals quit;
    quit.Install();
    quit.SetMainWindow(window.get());
    if (hooks.windowShown) hooks.windowShown(*window);
    QApplication::exec();
    quit.Uninstall();

    // Qt does not destroy a closed window: its end runs here, in order.
    window->FormDestroy();
    IsamCloseAtProgramEnd();
    start.ReleaseLock();
    window.reset();
    return 0;
}
