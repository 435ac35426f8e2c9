/*
 * Puts a window over a label model: the model holds the text and the picture choice, and the
 * widgets are filled from it and hand their contents back to it. The constructor builds the
 * widgets and then shows the picture and the text. A left click on the picture reaches the chooser
 * through the event filter, after which the display is refreshed from the model. Printing and OK
 * both pass on the memo's current text, and OK closes the window only when the model accepts that
 * text. reject cancels in the model before the window closes.
 */
#include "print/ui/label_dialog_view.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QVBoxLayout>

#include "base/beep.h"
#include "base/codepage.h"
#include "base/config.h"
#include "base/ui/dialog_parts.h"
#include "base/ui/field_edit.h"
#include "base/ui/kit.h"
#include "base/ui/printer.h"
#include "print/label_register.h"
#include "base/ui/design_buttons.h"

TEtikettDlgView::TEtikettDlgView(QWidget* owner, TEtikettDlg& model) : QDialog(owner), model_(model) {
    setObjectName(QStringLiteral("TEtikettDlg"));
    setWindowTitle(QStringLiteral("etikett"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    // The chooser lists what the picture library reads.
    model_.pictureFormats.clear();
    // Names are lowered, so "PNG" is stored as "png". The list is emptied first because the model
    // belongs to the caller, and a second window on it would otherwise add every format again.
    for (const QByteArray& f : QImageReader::supportedImageFormats())
        model_.pictureFormats.push_back(QString::fromLatin1(f).toLower().toStdString());

    auto* group = new QGroupBox(QStringLiteral("etikett"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    memo_ = new FieldMemo(group, static_cast<int>(TEtikett::capacity));
    memo_->setObjectName(QStringLiteral("etikettMemo"));
    memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo_->setTabChangesFocus(true);
    // Without a label configuration the memo keeps its default font. The font has to be set before
    // the metrics below are taken, since the memo's minimum size is measured from it.
    if (LabelConfig) memo_->setFont(FontRecToFont(LabelConfig->printer.mediumFont()));
    SetHint(memo_, "skriv in text f\xf6r etiketten h\xe4r, klicka p\xe5 bildytan nedan f\xf6r att ladda bild,");
    const QFontMetrics fm(memo_->font());
    memo_->setMinimumSize(fm.horizontalAdvance(QString(32, QLatin1Char('n'))) + 24, fm.lineSpacing() * 7 + 12);

    picture_ = new QLabel(group);
    picture_->setObjectName(QStringLiteral("Image1"));
    picture_->setAlignment(Qt::AlignCenter);
    picture_->setFrameShape(QFrame::StyledPanel);
    picture_->setMinimumSize(240, 120);
    picture_->setCursor(Qt::PointingHandCursor);
    picture_->setText(QStringLiteral("(klicka för bild)"));
    // A QLabel has no click signal, so its mouse events are caught in eventFilter.
    picture_->installEventFilter(this);
    SetHint(picture_, Ansi("klicka för att välja bild för etikett"));

    auto* inGroup = new QVBoxLayout(group);
    inGroup->addWidget(memo_, 1);
    inGroup->addWidget(picture_, 1);

    copies_ = new QSpinBox(this);
    copies_->setObjectName(QStringLiteral("Edit1"));
    copies_->setRange(0, 999);
    copies_->setValue(1);
    auto* copiesLabel = new QLabel(QStringLiteral("antal:"), this);
    copiesLabel->setBuddy(copies_);
    printbtn_ = new QPushButton(QStringLiteral("S&kriv"), this);
    printbtn_->setObjectName(QStringLiteral("printbtn"));
    // Keeps Enter in another field from starting a print.
    printbtn_->setAutoDefault(false);
    SetDesignButtonSize(printbtn_);
    SetHint(printbtn_, "skriv ut valda etiketter");
    connect(printbtn_, &QPushButton::clicked, this, [this] { Print(); });

    auto* buttons = OkCancelButtons(this, false);
    SetDesignButtonSizes(buttons);
    buttons->findChild<QPushButton*>(QStringLiteral("ok"))->setObjectName(QStringLiteral("BitBtn1"));
    buttons->findChild<QPushButton*>(QStringLiteral("cancel"))->setObjectName(QStringLiteral("BitBtn2"));
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { Ok(); });

    auto* row = new QHBoxLayout;
    row->addWidget(copiesLabel);
    row->addWidget(copies_);
    row->addWidget(printbtn_);
    row->addStretch(1);
    row->addWidget(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group, 1);
    layout->addLayout(row);
    layout->addWidget(DialogStatusBar(this));

    // Room for the longest status text (a refused key of 30 characters).
    setMinimumWidth(560);
    ShowEtikettPicture();
    ScaleWindow(this);
    ShowEtikettText();
    memo_->setFocus(Qt::OtherFocusReason);
}

void TEtikettDlgView::ShowEtikettText() { memo_->SetMemoText(model_.MemoText()); }

// With no picture, a missing file or a failed load the label keeps what it showed before, be it
// the caption or an earlier picture; the last two cases also put a message on the status bar.
void TEtikettDlgView::ShowEtikettPicture() {
    std::string path, message;
    switch (model_.ShowEtikettPicture(path, message)) {
        case LabelPicture::None: return;
        case LabelPicture::Missing: ShowStatusAnsi(this, message); return;
        case LabelPicture::Present: break;
    }
    QPixmap pixmap;
    if (!pixmap.load(QString::fromUtf8(path.c_str()))) {
        ErrorBeep();
        ShowStatusAnsi(this, TEtikettDlg::PictureLoadFailed(Utf8ToAnsi(path)));
        return;
    }
    // The proportions are kept, so a 600 by 600 picture in a 240 by 120 label becomes 120 by 120.
    picture_->setPixmap(pixmap.scaled(picture_->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void TEtikettDlgView::Image1Click() {
    std::string message;
    if (model_.ChoosePicture(Handle(this), message))
        ShowEtikettText();
    else if (!message.empty())
        ShowStatusAnsi(this, message);
    ShowEtikettPicture();
}

bool TEtikettDlgView::eventFilter(QObject* watched, QEvent* event) {
    // The event type is tested before the cast, which is valid only for mouse events. Returning
    // true ends the handling of the click; everything else goes on to QDialog.
    if (watched == picture_ && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        Image1Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// A refused text leaves the window open, with the model's message passed to FailCheck for the
// memo.
void TEtikettDlgView::Ok() {
    std::string message;
    if (!model_.Ok(memo_->MemoText(), message)) {
        FailCheck(memo_, message);
        return;
    }
    accept();
}

void TEtikettDlgView::Print() {
    // The model takes the number of copies as text, so 3 is handed over as "3", and it must be in
    // place before Print is called.
    model_.copiesText = std::to_string(copies_->value());
    model_.Print(Handle(this), memo_->MemoText());
}

void TEtikettDlgView::reject() {
    model_.Cancel();
    QDialog::reject();
}

bool ShowEtikettDialog(QWidget* owner, TEtikettDlg& model) { return RunModelDialog<TEtikettDlgView>(owner, model); }
