// The Qt boxes, driven offscreen: a timer finds the modal box, reads it and
// presses a button.
#include "base/ui/message_boxes_qt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "base/codepage.h"
#include "base/messages.h"

namespace {

// Holds copies of what the box showed, because the box is closed by the time the test checks them.
// The function is optional and runs while the box is still up.
struct SeenBox {
    bool found = false;
    QString caption;
    QString text;
    QMessageBox::StandardButtons buttons;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QWidget* parent = nullptr;
    Qt::TextFormat format = Qt::AutoText;
    std::function<void()> whileShown;
};

// Polls until a modal QMessageBox is up, records it and clicks `press`.
void PressWhenShown(SeenBox& seen, QMessageBox::StandardButton press) {
    // Has no parent and removes itself once a box is found. It must be started before the call
    // that opens the box, since that call returns only after the answer; the box's own event loop
    // lets the timer fire.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, &seen, press] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        // Stopped before anything else, so that the same box isn't handled twice. Deletion is put
        // off because this code runs from the timer's own signal.
        timer->stop();
        timer->deleteLater();
        seen.found = true;
        seen.caption = box->windowTitle();
        seen.text = box->text();
        seen.buttons = box->standardButtons();
        seen.icon = box->icon();
        seen.parent = box->parentWidget();
        seen.format = box->textFormat();
        if (seen.whileShown) seen.whileShown();
        // Comes last, since the click closes the box and ends its event loop.
        box->button(press)->click();
    });
    timer->start();
}

class QtBoxes : public ::testing::Test {
protected:
    void SetUp() override { InstallQtMessageBoxes(); }
    void TearDown() override { SetMessageBoxes(nullptr); }
};

} // namespace

// The hundreds of the code choose the caption, the buttons and the icon. The results are the
// numbers Windows gives for the same buttons: OK 1, Abort 3, Retry 4, Ignore 5, Yes 6 and No 7.
TEST_F(QtBoxes, KindGivesCaptionButtonsAndCode) {
    struct Case {
        int code;
        const char* caption;
        QMessageBox::StandardButtons buttons;
        QMessageBox::Icon icon;
        QMessageBox::StandardButton press;
        int result;
    };
    const Case cases[] = {
        {101, "??", QMessageBox::Yes | QMessageBox::No, QMessageBox::NoIcon, QMessageBox::Yes, 6},
        {101, "??", QMessageBox::Yes | QMessageBox::No, QMessageBox::NoIcon, QMessageBox::No, 7},
        {201, "info", QMessageBox::Ok, QMessageBox::Warning, QMessageBox::Ok, 1},
        {301, "error", QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore, QMessageBox::NoIcon,
         QMessageBox::Abort, 3},
        {301, "error", QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore, QMessageBox::NoIcon,
         QMessageBox::Retry, 4},
        {301, "error", QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore, QMessageBox::NoIcon,
         QMessageBox::Ignore, 5},
        {401, "error", QMessageBox::Ok, QMessageBox::NoIcon, QMessageBox::Ok, 1},
    };
    for (const auto& c : cases) {
        SeenBox seen;
        PressWhenShown(seen, c.press);
        EXPECT_EQ(ShowMessageCode(c.code, Ansi("Är du säker? <Esc> avbryter")), c.result) << c.code;
        // Stops here if no box was seen, as the other fields would hold only their start values.
        ASSERT_TRUE(seen.found) << c.code;
        EXPECT_EQ(seen.caption, QString::fromUtf8(c.caption)) << c.code;
        EXPECT_EQ(seen.buttons, c.buttons) << c.code;
        EXPECT_EQ(seen.icon, c.icon) << c.code;
        // Windows-1252 crosses to Qt intact, and is never read as markup.
        EXPECT_EQ(seen.text, QString::fromUtf8("Är du säker? <Esc> avbryter")) << c.code;
        EXPECT_EQ(seen.format, Qt::PlainText) << c.code;
    }
}

TEST_F(QtBoxes, BoxBelongsToTheActiveWindowAndStaysOnTop) {
    QWidget main;
    main.setWindowTitle("Medlemmar");
    main.show();
    // Made active by hand, so that the box has a known window to take as its parent.
    QApplication::setActiveWindow(&main);

    QWidget floating;
    floating.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    floating.show();

    SeenBox seen;
    bool floatingOnTopMeanwhile = true;
    // Reads the flag in the middle of the call. A window kept on top could cover the question, so
    // it has to give that up until the answer is in.
    seen.whileShown = [&] {
        floatingOnTopMeanwhile = floating.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    };
    PressWhenShown(seen, QMessageBox::Yes);
    // ShowMessageLine takes its text from this global and returns true here for Yes.
    MessageLine = "Radera posten?";
    EXPECT_TRUE(ShowMessageLine(101));
    ASSERT_TRUE(seen.found);
    EXPECT_EQ(seen.parent, &main);
    EXPECT_FALSE(floatingOnTopMeanwhile);
    EXPECT_TRUE(floating.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Qt hides a window when its flags change, so putting the flag back also means showing the
    // window again.
    EXPECT_TRUE(floating.isVisible());
}

// The buttons carry Swedish words, not the untranslated Qt ones.
TEST_F(QtBoxes, ButtonsAreSwedish) {
    struct Case {
        int code;
        std::vector<std::pair<QMessageBox::StandardButton, QString>> words;
    };
    const Case cases[] = {
        {101, {{QMessageBox::Yes, "Ja"}, {QMessageBox::No, "Nej"}}},
        {201, {{QMessageBox::Ok, "OK"}}},
        {301,
         {{QMessageBox::Abort, "Avbryt"}, {QMessageBox::Retry, QString::fromUtf8("Försök igen")},
          {QMessageBox::Ignore, "Ignorera"}}},
    };
    for (const Case& c : cases) {
        std::vector<QString> seen;
        bool found = false;
        auto* timer = new QTimer;
        timer->setInterval(5);
        // The captured locals belong to this round of the loop. That holds because ShowMessageCode
        // returns only after the box has been answered.
        QObject::connect(timer, &QTimer::timeout, [timer, &seen, &found, &c] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            timer->stop();
            timer->deleteLater();
            found = true;
            // A missing button gives an empty text, so the list keeps the same length and order as
            // the expected words.
            for (const auto& w : c.words) seen.push_back(box->button(w.first) ? box->button(w.first)->text() : "");
            // Any listed button would close the box; the first is enough, since the result isn't
            // checked here.
            box->button(c.words.front().first)->click();
        });
        timer->start();
        ShowMessageCode(c.code, "text");
        // Without a box the list would be empty, and the loop below would read past its end.
        ASSERT_TRUE(found) << c.code;
        for (std::size_t i = 0; i < c.words.size(); ++i)
            EXPECT_EQ(seen[i].toStdString(), c.words[i].second.toStdString()) << c.code;
    }
}
