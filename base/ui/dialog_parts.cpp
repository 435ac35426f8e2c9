/*
 * Builds the parts that dialogs share: the OK and Cancel row, named buttons with hints, and the
 * status bar. With wrapping hints, the bar passes each message to a label inside it, which
 * reserves enough height for the window's longest hint. The parts get a Qt parent, which deletes
 * them.
 */
#include "base/ui/dialog_parts.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>

#include <algorithm>

#include "base/codepage.h"
#include "base/ui/kit.h"
#include "base/ui/swedish_qt.h"

// With okAccepts false, OK closes nothing by itself: the caller connects the box's accepted
// signal, for instance to check the input first. Cancel rejects in both cases.
QDialogButtonBox* OkCancelButtons(QDialog* dialog, bool okAccepts) {
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* ok = buttons->addButton(SwedishButtonText(QDialogButtonBox::Ok), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(SwedishButtonText(QDialogButtonBox::Cancel), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancel"));
    if (okAccepts) QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

QPushButton* NamedButton(QWidget* parent, const char* name, const char* text, const char* hint) {
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(QString::fromLatin1(name));
    // Otherwise the button would become the dialog's default when focused, and Enter would press
    // it instead of OK.
    b->setAutoDefault(false);
    // The source text is UTF-8, while SetHint is given Windows-1252.
    if (hint) SetHint(b, Utf8ToAnsi(hint));
    return b;
}

namespace {
// Shows the status text on as many lines as the longest hint of its window
// needs at the label's width, so that no hint is cut at the dialog's edge.
class HintLabel : public QLabel {
public:
    explicit HintLabel(QWidget* parent) : QLabel(parent) {
        setObjectName(QStringLiteral("hintText"));
        setWordWrap(true);
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
        setTextFormat(Qt::PlainText);
    }

protected:
    // The width decides how the hints wrap, so the height is worked out again at each resize.
    // Hints set later count from the next resize on.
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        int lines = 1;
        const QFontMetrics fm(font());
        const int w = std::max(1, contentsRect().width());
        const auto tips = window()->findChildren<QWidget*>();
        for (QWidget* c : tips) {
            if (c->statusTip().isEmpty()) continue;
            const QRect r = fm.boundingRect(QRect(0, 0, w, 100000), Qt::TextWordWrap, c->statusTip());
            // Rounds up to whole lines: a height of 31 at a spacing of 15 gives (31 + 14) / 15 =
            // 3.
            lines = std::max(lines, (r.height() + fm.lineSpacing() - 1) / fm.lineSpacing());
        }
        // The second term adds back the frame and margins that contentsRect leaves out.
        const int h = lines * fm.lineSpacing() + (height() - contentsRect().height());
        // A new minimum can cause another resize; the test ends that round once the height is
        // settled.
        if (minimumHeight() != h) setMinimumHeight(h);
    }
};

// The single-line message is not painted: the hint label shows it.
class WrappingStatusBar : public QStatusBar {
public:
    explicit WrappingStatusBar(QWidget* parent) : QStatusBar(parent) {
        auto* text = new HintLabel(this);
        // Added as permanent, because QStatusBar hides its ordinary widgets while a message is
        // shown. An empty message clears the label too.
        addPermanentWidget(text, 1);
        connect(this, &QStatusBar::messageChanged, text, &QLabel::setText);
    }

protected:
    void paintEvent(QPaintEvent*) override {}
};
} // namespace

QStatusBar* DialogStatusBar(QDialog* dialog, bool wrapHints) {
    QStatusBar* bar = wrapHints ? new WrappingStatusBar(dialog) : new QStatusBar(dialog);
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(false);
    AttachStatusBar(dialog, bar);
    return bar;
}
