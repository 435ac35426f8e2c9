#include "registers/ui/web_page_qt.h"

#include <QDesktopServices>
#include <QUrl>

#include "base/ui/kit.h"

bool OpenWebAddressQt(const std::string& ansiUrl) {
    // Tolerant: blanks and letters outside ASCII in a typed address are encoded.
    const QUrl url(ToQt(ansiUrl), QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        return false;
    return QDesktopServices::openUrl(url);
}
