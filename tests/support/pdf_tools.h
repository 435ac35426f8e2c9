#pragma once
// The command-line tools that check a PDF (poppler, qpdf), run from window
// tests with QProcess.
#include <QProcess>
#include <QString>
#include <QStringList>

#include <string>

namespace testsupport {

struct ToolRun {
    int exitCode = -1;  // -1: did not finish within a minute
    std::string out;    // standard output and error together
};

inline ToolRun Tool(const QString& program, const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    ToolRun r;
    if (!p.waitForFinished(60000)) return r;
    r.exitCode = p.exitCode();
    r.out = p.readAll().toStdString();
    return r;
}

// Runs of blanks as one blank: the layout text spaces columns freely.
inline std::string Squeezed(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != ' ' || out.empty() || out.back() != ' ') out += c;
    return out;
}

} // namespace testsupport
