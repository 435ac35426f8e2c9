/*
 * Carries out the launcher's two requests through Qt and turns Qt's yes-or-no answers into the
 * launcher's results.
 */
#include "shell/ui/qt_launcher.h"

#include <QByteArray>
#include <QDesktopServices>
#include <QFile>
#include <QProcess>
#include <QUrl>

int QtProgramLauncher::StartProgram(const std::string& absolutePath) {
    // A bare name would be searched for in PATH, so it is refused.
    if (absolutePath.empty() || absolutePath[0] != '/') return StartPathNotFound;
    const QString program = QFile::decodeName(QByteArray::fromStdString(absolutePath));
    return QProcess::startDetached(program, {}) ? StartSucceeded : StartOutOfResources;
}

bool QtProgramLauncher::OpenAddress(const std::string& address) {
    // The addresses arrive percent-encoded.
    const QUrl url = QUrl::fromEncoded(QByteArray::fromStdString(address), QUrl::StrictMode);
    return url.isValid() && QDesktopServices::openUrl(url);
}

void InstallQtLauncher() {
    // Static, because its address is handed over and used after this returns.
    static QtProgramLauncher launcher;
    SetProgramLauncher(&launcher);
}
