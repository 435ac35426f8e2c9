/*
 * Turns a toolkit-neutral file request into a QFileDialog and hands the chosen path back as
 * file-system bytes. Installing sets a callback; on a request it builds the dialog, runs it
 * through the shared dialog runner and reads the selection. Titles, filters and the suffix are
 * converted with ToQt, while folder and file names go through the file system's own encoding.
 */
#include "base/ui/efile.h"

#include <QDir>
#include <QFile>

#include "base/ui/dialog_runner.h"
#include "base/ui/kit.h"

namespace {

// Paths cross the Qt boundary as the file system's bytes, never through Windows-1252.
QString PathToQt(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }
std::string PathFromQt(const QString& path) { return QFile::encodeName(path).toStdString(); }

} // namespace

// Takes the parts in pairs and drops an unpaired last one. "Text (*.txt)|*.txt;*.TXT" gives the
// description "Text" and one pattern, hence "Text (*.txt)".
QStringList QtNameFilters(std::string_view filter) {
    const QStringList parts = ToQt(filter).split('|');
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString desc = parts[i].trimmed();
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(';', Qt::SkipEmptyParts)) {
            const QString t = p.trimmed();
            if (!t.isEmpty() && !patterns.contains(t, Qt::CaseInsensitive)) patterns << t;
        }
        if (patterns.isEmpty()) continue;
        // A description that names its patterns in brackets already gets the full list there.
        if (desc.endsWith(')') && desc.lastIndexOf('(') >= 0) desc = desc.left(desc.lastIndexOf('(')).trimmed();
        // Both texts go into one arg() call, so a %1 or %2 inside the description is not
        // substituted again.
        out << QStringLiteral("%1 (%2)").arg(desc, patterns.join(' '));
    }
    return out;
}

std::unique_ptr<QFileDialog> MakeFileDialog(const FileDialogRequest& r) {
    auto dlg = std::make_unique<QFileDialog>(WidgetOf(r.owner), ToQt(r.title));
    // Qt's own dialog everywhere: its name filters can be told to ignore case.
    dlg->setOption(QFileDialog::DontUseNativeDialog, true);
    dlg->setOption(QFileDialog::DontConfirmOverwrite, false);
    dlg->setFilter(dlg->filter() & ~QDir::CaseSensitive);
    dlg->setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg->setFileMode(r.save ? QFileDialog::AnyFile : (r.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile));
    const QStringList filters = QtNameFilters(r.filter);
    if (!filters.isEmpty()) dlg->setNameFilters(filters);
    // The folder comes first: a name with a path of its own may still move the dialog elsewhere.
    if (!r.folder.empty()) dlg->setDirectory(PathToQt(r.folder));
    if (!r.name.empty()) dlg->selectFile(PathToQt(r.name));
    QString ext = ToQt(r.defaultExtension);
    while (ext.startsWith('.')) ext.remove(0, 1);
    if (!ext.isEmpty()) dlg->setDefaultSuffix(ext);
    return dlg;
}

void InstallFileDialogs() {
    SetFileDialogRunner([](const FileDialogRequest& r, std::string& chosen) {
        std::unique_ptr<QFileDialog> dlg = MakeFileDialog(r);
        // `chosen` is written only on success; cancelling leaves the caller's value alone.
        if (RunDialog(*dlg) != QDialog::Accepted) return false;
        const QStringList files = dlg->selectedFiles();
        if (files.isEmpty()) return false;
        chosen = PathFromQt(files.front());
        return true;
    });
}
