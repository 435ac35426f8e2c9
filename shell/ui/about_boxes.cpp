/*
 * Builds two fixed-size dialogs, placing their main parts at absolute design coordinates and
 * passing each finished window to ScaleWindow. The plain box creates its labels empty and fills
 * them on every show event, so the version and memory texts are current each time it appears. The
 * product-family box is filled once, in its constructor; its links open through OpenLink, and a
 * click on its bare background closes it.
 */
#include "shell/ui/about_boxes.h"

#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "base/codepage.h"
#include "base/config.h"
#include "base/text.h"
#include "base/ui/kit.h"
#include "shell/about.h"
#include "shell/ui/artwork.h"
#include "shell/ui/link_label.h"
#include "shell/zelm_main.h"

namespace {
QFont SansFont(int pixels, bool bold = false) { return DesignFont("MS Sans Serif", pixels, bold); }

// CustomizeWindowHint drops the default title bar buttons and WindowTitleHint brings back the
// title alone, so each box has to offer its own way to close.
void FixedDialog(QDialog* d, int w, int h) {
    d->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    d->setAutoFillBackground(true);
    QPalette pal = d->palette();
    pal.setColor(QPalette::Window, QColor(240, 251, 255));
    d->setPalette(pal);
    d->setFixedSize(w, h);
}

// The pixmap is stretched to the rectangle without keeping its proportions, so it may be larger
// than the label: 322 by 192 fills 161 by 96. The parent owns the label.
QLabel* Picture(QWidget* parent, const char* name, const QPixmap& pm, QRect r) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setScaledContents(true);
    l->setPixmap(pm);
    l->setGeometry(r);
    return l;
}
} // namespace

// --- the plain box ---

TAboutBox::TAboutBox(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("AboutBox"));
    FixedDialog(this, 294, 212);
    setFont(SansFont(11));

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(2);
    panel->setGeometry(8, 8, 278, 161);

    ProgramIcon_ = Picture(panel, "ProgramIcon", ProgramIconPicture(66), QRect(8, 8, 33, 33));
    auto label = [panel](const char* name, QRect r) {
        auto* l = new QLabel(panel);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(r);
        return l;
    };
    ProductName_ = label("ProductName", QRect(56, 8, 210, 16));
    ProductName_->setFont(SansFont(13, true));
    Version_ = label("Version", QRect(56, 28, 210, 14));
    Maker_ = label("Copyright", QRect(56, 44, 210, 14));
    Comments_ = label("Comments", QRect(8, 72, 193, 73));
    Comments_->setWordWrap(true);
    Comments_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    LogoIcon_ = Picture(panel, "LogoIcon", LogoPicture(QSize(128, 128)), QRect(208, 72, 62, 73));

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setGeometry(110, 178, 75, 25);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // Comes last, when all children have their design geometry.
    ScaleWindow(this);
}

// Sets only texts and the icon, so it can run any number of times on the same box.
void TAboutBox::FormShow() {
    setWindowTitle(QString::fromUtf8(ApplicationTitle.data(), static_cast<qsizetype>(ApplicationTitle.size())));
    ProductName_->setText(ToQt(CompanyFolderName.view()));
    const QIcon icon = QApplication::windowIcon();
    // Without an application icon the picture from the constructor stays.
    if (!icon.isNull()) ProgramIcon_->setPixmap(icon.pixmap(66, 66));
    Version_->setText(ToQt(AboutVersionText()));
    Maker_->setText(ToQt(AboutMakerText()));
    QString summary = ToQt(MemorySummary(CurrentMemoryStatus(), MemLowPhys, MemLowVirtual));
    // A label breaks lines at the line feed alone, so the carriage returns are taken out.
    summary.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Comments_->setText(summary);
}

// Fills the labels before the base class handles the event.
void TAboutBox::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

// --- the product-family box ---

TAboutBoxX::TAboutBoxX(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("AboutBoxX"));
    FixedDialog(this, 783, 378);
    setFont(SansFont(11));
    setWindowTitle(QStringLiteral("z  e  l  m"));
    SetHint(this, Ansi("klicka nånstans för att återvända"));
    // Reads the status tip back, so it must follow SetHint.
    setToolTip(statusTip());

    Picture(this, "Image1", BackgroundPicture(7, QSize(434, 334)), QRect(8, 8, 217, 334));
    Picture(this, "Image2", ProductPicture(1, QSize(322, 192)), QRect(240, 8, 161, 96));
    Picture(this, "Image3", ProductPicture(5, QSize(322, 192)), QRect(240, 112, 161, 96));

    auto* products = new QGroupBox(ToQt(Ansi("program från samma verkstad")), this);
    products->setObjectName(QStringLiteral("RadioGroup1"));
    products->setGeometry(416, 8, 359, 214);
    auto* plist = new QVBoxLayout(products);
    // Kept so that rows can be marked by index below; AboutProducts must return at least six
    // names.
    std::vector<QRadioButton*> items;
    for (const std::string& name : AboutProducts()) {
        auto* r = new QRadioButton(ToQt(name), products);
        plist->addWidget(r);
        items.push_back(r);
    }
    // The sixth and then the second: this program's own row is the one marked.
    items[5]->setChecked(true);
    // Radio buttons with the same parent exclude each other, so this clears the sixth and leaves
    // only the second marked.
    items[1]->setChecked(true);

    auto* links = new QGroupBox(QStringLiteral("kontakt"), this);
    links->setObjectName(QStringLiteral("GroupBox1"));
    links->setGeometry(240, 230, 535, 112);
    auto* llist = new QVBoxLayout(links);
    int n = 0;
    for (const AboutLink& link : AboutLinks(CompanyFolderName.view())) {
        auto* l = new LinkLabel(ToQt(link.caption), links);
        l->setObjectName(QStringLiteral("Label%1").arg(++n));
        // rfind with position 0 is a prefix test: "mailto:" counts only at the very start of the
        // address.
        SetHint(l, link.address.rfind("mailto:", 0) == 0 ? Ansi("skicka email till...") : Ansi("gå till webbplatsen..."));
        // Captured by value, because the click comes long after the loop variable is gone.
        const std::string address = link.address;
        connect(l, &LinkLabel::clicked, this, [address] { OpenLink(address); });
        llist->addWidget(l);
    }

    auto* bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(false);
    // 378 less 22 puts the bar at 356, flush with the lower edge and below the boxes, which end at
    // 342.
    bar->setGeometry(0, 378 - 22, 783, 22);
    AttachStatusBar(this, bar);
    ScaleWindow(this);
}

// Labels and group boxes pass unhandled presses up to the dialog, so without the childAt test a
// click on a picture would close it too.
void TAboutBoxX::mousePressEvent(QMouseEvent* event) {
    // Only a click on the window itself, not on one of its controls.
    if (childAt(event->position().toPoint()) == nullptr) accept();
    else QDialog::mousePressEvent(event);
}
