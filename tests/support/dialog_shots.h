#pragma once
// Helpers of the window tests: a window saved as a PNG to be looked at (when
// DIALOG_SHOTS names a folder), and a named child that must be there.
#include <QApplication>
#include <QString>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>

namespace testsupport {

inline void Shot(QWidget& w, const char* name) {
    const char* dir = std::getenv("DIALOG_SHOTS");
    if (!dir || !*dir) return;
    QApplication::processEvents();
    w.grab().save(QString::fromUtf8(dir) + "/" + name + ".png");
}

template <class W>
W* Find(QWidget& d, const char* name) {
    W* w = d.findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

} // namespace testsupport
