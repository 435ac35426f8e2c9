// Proves that window tests run headless with a home of their own.
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QStandardPaths>
#include <gtest/gtest.h>

TEST(OffscreenMain, ShowsAWindowWithoutADisplay) {
    // The platform has to be chosen before the application starts, so this checks the program's
    // start-up.
    EXPECT_EQ(QGuiApplication::platformName(), "offscreen");
    QLabel label("Medlemmar");
    label.show();
    EXPECT_TRUE(label.isVisible());
    EXPECT_GT(label.sizeHint().width(), 0);
}

TEST(OffscreenMain, HomeAndFoldersAreTemporary) {
    const QString home = QDir::homePath();
    // The name marks the temporary home. Settings and documents must lie below it, so that tests
    // don't write among the user's own files.
    EXPECT_TRUE(home.contains("klubbtest-")) << home.toStdString();
    EXPECT_TRUE(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).startsWith(home));
    EXPECT_TRUE(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).startsWith(home));
}
