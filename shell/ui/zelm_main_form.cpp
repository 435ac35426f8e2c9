/*
 * Builds and runs the main window: links, information bars, buttons, a message bar and the
 * register menu. Positions are kept as design values at 100 percent; PlaceControls scales them and
 * records anchors, and ApplyAnchors moves the controls from that record when the window is
 * resized. Messages gather in history_, and ShowHistory draws them, with the hint of the control
 * under the mouse taking the first panel for a while. Most commands call a dialog or register
 * window and then refresh the bars or the message line, because these hold copies of the text.
 */
#include "shell/ui/zelm_main_form.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QSpinBox>
#include <QStatusBar>
#include <QStatusTipEvent>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "base/codepage.h"
#include "base/config.h"
#include "base/messages.h"
#include "base/ui/dialog_runner.h"
#include "base/ui/kit.h"
#include "print/ui/giro_register_window.h"
#include "print/ui/label_register_window.h"
#include "print/ui/print_settings_dialog.h"
#include "shell/about.h"
#include "shell/launcher.h"
#include "shell/ui/about_boxes.h"
#include "shell/ui/artwork.h"
#include "shell/ui/link_label.h"
#include "shell/ui/qt_launcher.h"

namespace {
// Turns a path's file system bytes into a QString; editbuttonClick goes the other way with
// encodeName.
QString PathText(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

// Gives every new top-level window the program's cursor, unless it has its own.
class CursorForWindows : public QObject {
public:
    // The cursor is made once here and shared by the windows that get it.
    explicit CursorForWindows(QObject* parent) : QObject(parent), cursor_(ProgramCursor()) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Polish reaches a widget before it is first shown, so the cursor is in place in time. The
        // exact type test leaves popups, tool tips and splash windows alone. Returning false lets
        // the event go on to the widget.
        if (event->type() == QEvent::Polish && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            const Qt::WindowType type = w->windowType();
            if (w->isWindow() && (type == Qt::Window || type == Qt::Dialog) && !w->testAttribute(Qt::WA_SetCursor))
                w->setCursor(cursor_);
        }
        return false;
    }

private:
    QCursor cursor_;
};

// The value of an information bar: a text wider than its panel is drawn in a
// smaller font, down to MinFitPercent of its own, and only then cut with an
// ellipsis (the tool tip holds the whole text).
class FitLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        drawFrame(&p);
        const QRect r = contentsRect().adjusted(indent() > 0 ? indent() : 0, 0, 0, 0);
        QFont f = font();
        // A font set in points has pixelSize() -1, so the size is read, and later set, in the unit
        // the font uses.
        const qreal base = f.pixelSize() > 0 ? f.pixelSize() : f.pointSizeF();
        const auto setSize = [&f](qreal size) {
            // Qt refuses a pixel size of 0 or less, hence the lower limit of 1.
            if (f.pixelSize() > 0) f.setPixelSize(std::max(1, qRound(size)));
            else f.setPointSizeF(size);
        };
        // Tries 100, 95, 90 and so on down to 70 percent and stops at the first size that fits.
        // Each size is taken from base, so rounding does not add up: 12 pixels at 70 percent is
        // 8.4, set as 8.
        for (int percent = 100; percent >= MinFitPercent; percent -= 5) {
            setSize(base * percent / 100);
            if (QFontMetrics(f).horizontalAdvance(text()) <= r.width()) break;
        }
        p.setFont(f);
        p.setPen(palette().color(QPalette::WindowText));
        // elidedText gives the text back unchanged when it fits, so this one call serves both
        // cases.
        p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(f).elidedText(text(), Qt::ElideRight, r.width()));
    }

private:
    static constexpr int MinFitPercent = 70;
};

constexpr int DesignCaptionWidth = 150, DesignButtonWidth = 75, DesignButtonHeight = 25, DesignBarHeight = 22, DesignMessageBarHeight = 19;
} // namespace

// --- information bars ---

InfoBar::InfoBar(QWidget* parent, const char* name, std::string_view caption, std::string_view hint)
    : QWidget(parent) {
    setObjectName(QString::fromLatin1(name));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    caption_ = new QLabel(ToQt(caption), this);
    caption_->setObjectName(QStringLiteral("caption"));
    caption_->setFrameStyle(QFrame::Panel | QFrame::Raised);
    caption_->setAlignment(Qt::AlignCenter);
    caption_->setFixedWidth(150);
    // The value takes all the width that the fixed caption leaves, through the stretch factor 1
    // below.
    value_ = new FitLabel(this);
    value_->setObjectName(QStringLiteral("value"));
    value_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    value_->setIndent(4);
    row->addWidget(caption_);
    row->addWidget(value_, 1);
    setAutoFillBackground(true);
    // The two labels cover the bar, so they carry the hint as well as the bar itself.
    SetHint(this, hint);
    SetHint(caption_, hint);
    SetHint(value_, hint);
}

void InfoBar::SetValue(const QString& text) {
    value_->setText(text);
    value_->setToolTip(text);
}
QString InfoBar::value() const { return value_->text(); }
void InfoBar::SetCaptionWidth(int w) { caption_->setFixedWidth(w); }

// --- the window ---

TZelmMainForm::TZelmMainForm(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("ZelmMainForm"));
    // A launcher installed before this window is kept; the Qt one goes in when there is none.
    if (!InstalledProgramLauncher()) InstallQtLauncher();
    setFont(DesignFont("Tahoma", 11));
    // The controls come first: ShowHistory writes to the panels that BuildControls makes.
    BuildControls();
    BuildMenu();
    ShowHistory();
}

TZelmMainForm::~TZelmMainForm() {
    // Takes the window off the owner stack if ZelmFormDestroy was not called before.
    if (ownerPushed_) ZelmFormDestroy();
}

void TZelmMainForm::BuildControls() {
    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("client"));
    client_->setAutoFillBackground(true);
    QPalette pal = client_->palette();
    pal.setColor(QPalette::Window, QColor(166, 202, 240));
    client_->setPalette(pal);
    client_->resize(DesignClientWidth, DesignClientHeight);
    setCentralWidget(client_);

    // All the backgrounds are made hidden and before the other controls, so they lie beneath them.
    // ChooseBackground later shows one.
    for (int k = 0; k < BackgroundCount; ++k) {
        auto* bg = new QLabel(client_);
        bg->setObjectName(QStringLiteral("bg_mainframe%1").arg(k + 1));
        bg->setScaledContents(true);
        bg->hide();
        backgrounds_[k] = bg;
    }

    // The font is set before adjustSize(), which measures the text with it.
    auto link = [this](const char* name, const QString& text, std::string_view hint) {
        auto* l = new LinkLabel(text, client_);
        l->setObjectName(QString::fromLatin1(name));
        QFont f = DesignFont("MS Sans Serif", 11);
        f.setUnderline(true);
        l->setFont(f);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->adjustSize();
        SetHint(l, hint);
        return l;
    };
    Label1_ = link("Label1", QString::fromUtf8(MakerWebAddress.data(), MakerWebAddress.size()),
                   Ansi("gå till webbplatsen..."));
    Label2_ = link("Label2", QString::fromUtf8(MakerMailAddress.data(), MakerMailAddress.size()),
                   Ansi("skicka email till..."));
    Label5_ = link("Label5", QStringLiteral("manual och info"), Ansi("gå till manual eller mer information"));
    connect(Label1_, &LinkLabel::clicked, this, [this] { doTheClick(WebLinkAddress()); });
    // The address is put together at each click, so it follows the company folder name as it is
    // then.
    connect(Label2_, &LinkLabel::clicked, this,
            [this] { doTheClick(MailLinkAddress(CompanyFolderName.view())); });
    connect(Label5_, &LinkLabel::clicked, this, [this] { doTheClick(ManualLinkAddress()); });

    const QFont barFont = DesignFont("Segoe UI", 12);
    auto bar = [&](const char* name, const char* caption, const char* hint) {
        auto* b = new InfoBar(client_, name, Ansi(caption), Ansi(hint));
        b->setFont(barFont);
        b->resize(DesignClientWidth, DesignBarHeight);
        return b;
    };
    datadirstatusbar_ = bar("datadirstatusbar", "databibliotek", "databiblioteket för programmets filer och inställningar");
    PrEnvStatusbar_ = bar("PrEnvStatusbar", "rapportinställningar", "aktuell inställning för rapporter till skrivaren mm");
    etikettenvstatusbar_ = bar("etikettenvstatusbar", "etikettinställningar",
                               "aktuella inställningar för utskrifter av etiketter och giroblanketter");
    datastatusbar_ = bar("datastatusbar", "aktuella data", "aktuell datainformation");

    const QFont buttonFont = DesignFont("MS Sans Serif", 16, true);
    auto button = [&](const char* name, const char* caption, const char* hint) {
        auto* b = new QPushButton(QString::fromLatin1(caption), client_);
        b->setObjectName(QString::fromLatin1(name));
        b->setFont(buttonFont);
        b->resize(DesignButtonWidth, DesignButtonHeight);
        SetHint(b, Ansi(hint));
        return b;
    };
    buttonDataLib_ = button("buttonDataLib", "datadir", "byt till mappen där datafilerna ska skapas eller finns");
    buttonKonfig_ = button("buttonKonfig", "konfig", "konfigurera skrivare, fonter, etiketter mm");
    editbutton_ = button("editbutton", "editor", "starta en enkel texteditor för export och importfiler");
    infobutton_ = button("infobutton", "info", "lite information ");
    quitbutton_ = button("quitbutton", "avsluta", "avluta programmet");
    // The bars hold copies of the setting names, so they are filled again after the dialog, and a
    // message it left is fetched.
    connect(buttonKonfig_, &QPushButton::clicked, this, [this] {
        RunKonfigDialog(this);
        ShowSettingsInStatusBars();
        xMyMsgUpdate();
    });
    connect(buttonDataLib_, &QPushButton::clicked, this, [this] { buttonDataLibClick(); });
    connect(editbutton_, &QPushButton::clicked, this, [this] { editbuttonClick(); });
    connect(infobutton_, &QPushButton::clicked, this, [this] { infobuttonClick(); });
    connect(quitbutton_, &QPushButton::clicked, this, [this] { closeExecute(); });

    // The scale edit and its spin arrows in one control: digits only, 100..300 by 10.
    EditFormScale_ = new QSpinBox(client_);
    EditFormScale_->setObjectName(QStringLiteral("EditFormScale"));
    EditFormScale_->setRange(MinFormScale, MaxFormScale);
    EditFormScale_->setSingleStep(10);
    // Just a first value; ZelmFormCreate puts in the scale that was worked out.
    EditFormScale_->setValue(100);
    EditFormScale_->resize(56, DesignButtonHeight);
    SetHint(EditFormScale_, Ansi("skala för fönsterstorlek 100 är normalskalan, omstart krävs för ändringen att utföras"));

    emainstatusbar1_ = new QStatusBar(client_);
    emainstatusbar1_->setObjectName(QStringLiteral("emainstatusbar1"));
    emainstatusbar1_->setSizeGripEnabled(false);
    for (int i = 0; i < MessageHistory::Panels; ++i) {
        auto* p = new QLabel(emainstatusbar1_);
        p->setObjectName(QStringLiteral("panel%1").arg(i + 1));
        p->setFrameStyle(QFrame::Panel | (i == 0 ? QFrame::Raised : QFrame::Sunken));
        p->setFixedWidth(history_.width(i));
        // The last panel gets the stretch factor and takes up the width left over.
        emainstatusbar1_->addWidget(p, i == MessageHistory::Panels - 1 ? 1 : 0);
        panels_[i] = p;
    }
    emainstatusbar1_->resize(DesignClientWidth, DesignMessageBarHeight);

    client_->setMinimumSize(DesignClientWidth, DesignClientHeight);
    // Lays everything out at the design size now, so that the anchors have a base before the
    // window is scaled.
    PlaceControls(100);
}

void TZelmMainForm::BuildMenu() {
    xregister_ = new QMenu(QStringLiteral("xregister"), this);
    xregister_->setObjectName(QStringLiteral("xregister"));
    xregister_->menuAction()->setObjectName(QStringLiteral("xregister"));
    SetHint(xregister_, Ansi("register för etikett- och giro- utskrifter"));
    // Pointing at the title in the menu bar sends the tip of the action, not of the menu, so the
    // tip is copied to the action.
    xregister_->menuAction()->setStatusTip(xregister_->statusTip());
    xregister_->setToolTipsVisible(true);
    auto item = [this](const char* name, const char* caption, const char* hint) {
        QAction* a = xregister_->addAction(QString::fromLatin1(caption));
        a->setObjectName(QString::fromLatin1(name));
        a->setStatusTip(ToQt(Ansi(hint)));
        return a;
    };
    const QSize giroSize(48, 20);
    // The index in registerItems_ is also the kind that RegisterWindowPresent is asked about, so a
    // new item needs its number in both places and in the loop of SetRegisterMenuEnabled.
    registerItems_[0] = item("plusgiroMenu", "plusgiro", "blankett 2021.02|blankett 2021.2");
    registerItems_[0]->setIcon(QIcon(GiroFormPicture(GiroPictureKind::Plusgiro, giroSize)));
    registerItems_[1] = item("postgiroMenu", "postgiro", "blankett 2021.01");
    registerItems_[1]->setIcon(QIcon(GiroFormPicture(GiroPictureKind::Postgiro, giroSize)));
    registerItems_[2] = item("bankgiroMenu", "bankgiro", "");
    registerItems_[2]->setIcon(QIcon(GiroFormPicture(GiroPictureKind::Bankgiro, giroSize)));
    xregister_->addSeparator()->setObjectName(QStringLiteral("N9main"));
    registerItems_[3] = item("etikettMenu", "etikettregister", "adress- och bildregister");
    connect(registerItems_[0], &QAction::triggered, this, [this] { plusgiroMenuClick(); });
    connect(registerItems_[1], &QAction::triggered, this, [this] { postgiroMenuClick(); });
    connect(registerItems_[2], &QAction::triggered, this, [this] { bankgiroMenuClick(); });
    connect(registerItems_[3], &QAction::triggered, this, [this] { etikettMenuClick(); });
    SetRegisterMenuEnabled(true);
}

bool TZelmMainForm::RegisterWindowPresent(int kind) {
    // plusgiro, postgiro, bankgiro and the label register all have their windows.
    return kind >= 0 && kind < 4;
}

// Switches the menu title and its items together. An item is enabled when the menu is on and its
// register has a window.
void TZelmMainForm::SetRegisterMenuEnabled(bool on) {
    registerMenuOn_ = on;
    xregister_->menuAction()->setEnabled(on);
    for (int k = 0; k < 4; ++k) registerItems_[k]->setEnabled(on && RegisterWindowPresent(k));
}

// --- layout ---

void TZelmMainForm::PlaceControls(int s) {
    // Every position is scaled from the design value, not from where the control stands now, so
    // the layout can be done again at another scale without adding up errors.
    auto sc = [s](int v) { return ScaleValue(v, s); };
    const int clientW = sc(DesignClientWidth);
    const int clientH = sc(DesignClientHeight);
    client_->resize(clientW, clientH);
    for (QLabel* bg : backgrounds_) bg->setGeometry(0, 0, clientW, clientH);

    auto placeLabel = [&](LinkLabel* l, int left, int top) {
        // The label's size comes from its font and is not scaled here, so the fonts must have
        // their new size before this runs.
        l->adjustSize();
        l->move(sc(left), sc(top));
    };
    placeLabel(Label1_, 368, 32);
    placeLabel(Label2_, 364, 48);
    placeLabel(Label5_, 20, 32);
    const int barH = sc(DesignBarHeight);
    InfoBar* bars[4] = {datadirstatusbar_, PrEnvStatusbar_, etikettenvstatusbar_, datastatusbar_};
    for (int i = 0; i < 4; ++i) {
        // The bars stand 32 apart from 64 down: 64, 96, 128 and 160 at 100 percent.
        bars[i]->setGeometry(0, sc(64 + 32 * i), sc(DesignClientWidth), barH);
        bars[i]->SetCaptionWidth(sc(DesignCaptionWidth));
    }

    const int sbH = sc(DesignMessageBarHeight);
    emainstatusbar1_->setGeometry(0, clientH - sbH, clientW, sbH);
    const int g = sc(16);
    const int bw = sc(DesignButtonWidth), bh = sc(DesignButtonHeight);
    // Keeps half a message bar's height free between the buttons and the bar. With heights 19 and
    // 25 the row starts 28 + 25 = 53 above the bottom edge.
    const int row = clientH - (sbH * 3 / 2 + bh);
    // At 100 percent the four buttons start at 16, 107, 198 and 289 (75 wide, 16 between), and the
    // scale edit follows at 380.
    int x = g;
    for (QWidget* w : {static_cast<QWidget*>(buttonDataLib_), static_cast<QWidget*>(buttonKonfig_),
                       static_cast<QWidget*>(editbutton_), static_cast<QWidget*>(infobutton_)}) {
        w->setGeometry(x, row, bw, bh);
        x += bw + g;
    }
    EditFormScale_->setGeometry(x, row, sc(56), bh);
    quitbutton_->setGeometry(sc(450), row, bw, bh);

    // The old anchors are dropped, since their geometry belongs to the former scale. The new ones
    // and anchorBase_ must be taken from the same layout, or ApplyAnchors would measure a wrong
    // difference.
    anchors_.clear();
    auto anchor = [&](QWidget* w, bool l, bool t, bool r, bool b) { anchors_.push_back({w, w->geometry(), l, t, r, b}); };
    anchor(Label1_, false, true, true, false);
    anchor(Label2_, false, true, true, false);
    anchor(Label5_, false, true, true, false);
    for (InfoBar* b : bars) anchor(b, true, true, true, false);
    anchor(quitbutton_, false, false, true, true);
    for (QWidget* w : {static_cast<QWidget*>(buttonDataLib_), static_cast<QWidget*>(buttonKonfig_),
                       static_cast<QWidget*>(editbutton_), static_cast<QWidget*>(infobutton_),
                       static_cast<QWidget*>(EditFormScale_)})
        anchor(w, true, false, false, true);
    anchor(emainstatusbar1_, true, false, true, true);
    for (QLabel* bg : backgrounds_) anchor(bg, true, true, true, true);
    anchorBase_ = QSize(clientW, clientH);
}

// Moves or stretches each control by the difference between the client's size now and anchorBase_.
// A control anchored left and right gets wider, one anchored just right moves, one anchored just
// left stays; top and bottom work alike. With the client 40 wider, the information bars grow by 40
// and the quit button moves 40 to the right.
void TZelmMainForm::ApplyAnchors() {
    // Resize events can come before the first layout; then there is nothing to measure from.
    if (anchorBase_.isEmpty() || !client_) return;
    const int dx = client_->width() - anchorBase_.width();
    const int dy = client_->height() - anchorBase_.height();
    for (const Anchor& a : anchors_) {
        // Starts from the recorded geometry and not the present one, so many small resizes do not
        // drift. The lower limit of 0 keeps a shrunken width from going negative.
        QRect r = a.base;
        if (a.left && a.right) r.setWidth(std::max(0, r.width() + dx));
        else if (a.right) r.translate(dx, 0);
        if (a.top && a.bottom) r.setHeight(std::max(0, r.height() + dy));
        else if (a.bottom) r.translate(0, dy);
        a.w->setGeometry(r);
    }
}

void TZelmMainForm::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    ApplyAnchors();
}

void TZelmMainForm::ScaleMainLayout() {
    // Goes back to the design size first, so the scaling starts from the same state each time.
    FormScalePercent = 100;
    PlaceControls(100);
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QSize logical = screen ? screen->size() : QSize(1920, 1080);
    // Without a configuration, 0 is passed as the stored scale.
    const int stored = MainConfig ? MainConfig->formScale() : 0;
    const int s = ComputeFormScale(logical.width(), logical.height(), stored);
    FormScalePercent = static_cast<std::int16_t>(s);
    // The fonts must be scaled before PlaceControls(s), because the link labels take their size
    // from them.
    ScaleWindow(this, s);  // fonts and size limits
    ScalePopupFonts(s);    // the menus' and tool tips' own
    PlaceControls(s);
    client_->setMinimumSize(ScaleValue(DesignClientWidth, s), ScaleValue(DesignClientHeight, s));
    // The panels are fitted to the message bar's new width, which PlaceControls has just set, and
    // then drawn again.
    history_.Fit(emainstatusbar1_->width(), s);
    ShowHistory();
    // The menu bar takes its height from the window, so it is added to keep the client at its full
    // design height. A bar that is hidden and empty counts as 0.
    const int menuH = menuBar()->isVisible() || !menuBar()->actions().isEmpty() ? menuBar()->sizeHint().height() : 0;
    resize(ScaleValue(DesignClientWidth, s), ScaleValue(DesignClientHeight, s) + menuH);
}

void TZelmMainForm::ChooseBackground() {
    // Call this after the layout is scaled: the picture is made for the label's present size. A
    // later resize stretches that same picture, as the label scales its contents.
    ReseedRandomPick();
    const int k = RandomPick(BackgroundCount);
    for (QLabel* bg : backgrounds_) bg->hide();
    QLabel* bg = backgrounds_[k];
    bg->setPixmap(BackgroundPicture(k, bg->size()));
    bg->show();
    // Puts the picture at the bottom of the stack, under the links, bars and buttons.
    bg->lower();
}

// --- start and end ---

void TZelmMainForm::ProgramInit(AppSlot slot) {
    // Where the platform would put a new window: the middle of the screen.
    WindowPlace current;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect a = screen->availableGeometry();
        // On a screen narrower than the window the difference is negative; the limit of 0 then
        // places it at the left edge.
        current.left = a.x() + std::max(0, (a.width() - DesignClientWidth) / 2);
        current.top = a.y() + std::max(0, (a.height() - DesignClientHeight) / 2);
    }
    // The state comes first, since the message line and the bars show what holds after it.
    ProgramInitState(slot, current);
    xMyMsgUpdate();
    ShowSettingsInStatusBars();
}

void TZelmMainForm::ZelmFormCreate() {
    // Places the window first, then scales it, then fills in what depends on the scale.
    // ZelmFormDestroy is its counterpart.
    const WindowPlace place = StoredWindowPlace();
    QPoint at(place.left, place.top);
    // A place on no screen (one unplugged since) would hide the window.
    bool visible = false;
    // Tests a point 20 to the right of and 10 below the corner, so that a part of the title bar to
    // drag by is on some screen.
    for (const QScreen* s : QGuiApplication::screens())
        if (s->availableGeometry().contains(at + QPoint(20, 10))) visible = true;
    if (!visible && QGuiApplication::primaryScreen()) {
        const QRect a = QGuiApplication::primaryScreen()->availableGeometry();
        at = a.topLeft() + QPoint(std::max(0, (a.width() - DesignClientWidth) / 2),
                                  std::max(0, (a.height() - DesignClientHeight) / 2));
    }
    // The move comes before the scaling, because ScaleMainLayout asks which screen the window is
    // on.
    move(at);
    ScaleMainLayout();
    // Shows the scale in use, which need not be the stored one; ProgramExit hands on what stands
    // here.
    EditFormScale_->setValue(FormScalePercent);
    ChooseBackground();
    // One filter serves the whole application, so a second main window does not install another.
    // It belongs to qApp.
    static CursorForWindows* cursors = nullptr;
    if (!cursors && qApp) {
        cursors = new CursorForWindows(qApp);
        qApp->installEventFilter(cursors);
    }
    setCursor(ProgramCursor());
    // The flag keeps a second call from pushing the window twice, as it is popped just once.
    if (!ownerPushed_) {
        PushOwner(this);
        ownerPushed_ = true;
    }
}

int TZelmMainForm::scaleSetting() const {
    // Takes in a number that was typed but not yet confirmed with Enter or by leaving the field.
    EditFormScale_->interpretText();
    return EditFormScale_->value();
}

void TZelmMainForm::ProgramExit() {
    // pos() counts from the window frame, as move() does at the next start, so the window does not
    // creep by the frame's width.
    const QPoint at = pos();
    ProgramExitState(scaleSetting(), {at.x(), at.y(), width(), height()});
}

void TZelmMainForm::ZelmFormDestroy() {
    // Harmless to call again: the flag is cleared after the pop, and the destructor looks at it
    // too.
    if (!ownerPushed_) return;
    PopOwnerHandle();
    ownerPushed_ = false;
}

// --- status ---

void TZelmMainForm::ShowHistory() {
    // Each panel as wide as its text where the others leave room (a control's
    // hint in the first panel too, while it shows); a text that still does not
    // fit ends in "…", and the panel's tooltip holds it whole.
    // Beyond its text a panel takes its frame, margins and the indent a framed
    // label puts before its text (half an "x"), and a little air.
    auto around = [](const QLabel* p) {
        // An indent below 0 means that QLabel works it out itself: half an "x" with a frame, none
        // without.
        const int indent = p->indent() >= 0        ? p->indent()
                           : p->frameWidth() > 0 ? p->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2
                                                 : 0;
        // With a frame of 1, no margin and an "x" 6 wide this is 2 + 3 + 6 = 11.
        return 2 * (p->frameWidth() + p->margin()) + indent + 6;
    };
    std::array<QString, MessageHistory::Panels> texts{};
    std::array<int, MessageHistory::Panels> needs{};
    for (int i = 0; i < MessageHistory::Panels; ++i) {
        const QLabel* p = panels_[i];
        // The hint covers the newest message here without touching history_, so the message comes
        // back when the hint goes.
        texts[static_cast<std::size_t>(i)] = i == 0 && showingTip_ ? tip_ : ToQt(history_.text(i));
        const QString& text = texts[static_cast<std::size_t>(i)];
        // An empty panel asks for 0 and leaves its room to the others.
        needs[static_cast<std::size_t>(i)] = text.isEmpty() ? 0 : p->fontMetrics().horizontalAdvance(text) + around(p);
    }
    const std::array<int, MessageHistory::Panels> widths = history_.ShownWidths(needs);
    for (int i = 0; i < MessageHistory::Panels; ++i) {
        QLabel* p = panels_[i];
        const int width = widths[static_cast<std::size_t>(i)];
        const QString& text = texts[static_cast<std::size_t>(i)];
        p->setFixedWidth(width);
        p->setToolTip(text);
        const int room = width - around(p);
        // A text needing 120 in a panel of 100, with 11 around it, is cut to 89. The limit of 0
        // covers a panel narrower than its own frame and margins.
        p->setText(needs[static_cast<std::size_t>(i)] > width
                       ? p->fontMetrics().elidedText(text, Qt::ElideRight, std::max(0, room))
                       : text);
    }
    emainstatusbar1_->setToolTip(ToQt(history_.hint()));
}

void TZelmMainForm::doStatusBar(std::string_view ansi) {
    // A new message ends the hint's turn in the first panel, so that it is seen at once.
    history_.Push(ansi, emainstatusbar1_->width());
    showingTip_ = false;
    ShowHistory();
}

void TZelmMainForm::xMyMsgUpdate() {
    // A hint that is showing stays unless a message line was taken.
    if (TakeMessageLine(history_, emainstatusbar1_->width())) {
        showingTip_ = false;
        ShowHistory();
    }
    // The register menu follows the window's own menus; merging again changes nothing.
    QMenuBar* bar = menuBar();
    QAction* own = xregister_->menuAction();
    const QList<QAction*> actions = bar->actions();
    // The register menu must be last, so it is moved to the end when another menu was added after
    // it. In place already, it is left alone.
    if (actions.isEmpty() || actions.back() != own) {
        bar->removeAction(own);
        bar->addAction(own);
    }
}

void TZelmMainForm::ShowSettingsInStatusBars() {
    // Without a configuration the bars keep the text they have.
    if (!MainConfig) return;
    datadirstatusbar_->SetValue(PathText(MainConfig->currentDataDir()));
    PrEnvStatusbar_->SetValue(ToQt(MainConfig->printSettingName(MainConfig->selectedPrintSetting())));
    etikettenvstatusbar_->SetValue(ToQt(MainConfig->labelSettingName(MainConfig->selectedLabelSetting())));
}

// Shows at most the first 255 characters; a shorter text passes whole.
void TZelmMainForm::SetDataStatusText(std::string_view ansi) { datastatusbar_->SetValue(ToQt(ansi.substr(0, 255))); }

bool TZelmMainForm::event(QEvent* event) {
    if (event->type() == QEvent::StatusTip) {
        // Hints go to the first panel; leaving a control brings the newest message back.
        tip_ = static_cast<QStatusTipEvent*>(event)->tip();
        // Qt sends an empty tip when the mouse leaves a control, and that ends the hint.
        showingTip_ = !tip_.isEmpty();
        ShowHistory();
        // The event stops here: the message bar is a plain child of the client and not
        // QMainWindow's own status bar, so the base class would not write to it.
        return true;
    }
    return QMainWindow::event(event);
}

// --- commands ---

void TZelmMainForm::closeExecute() { close(); }

void TZelmMainForm::infoExecute() {
    // Holds either box through the common base class and frees it when the function ends, after
    // RunDialog has returned.
    std::unique_ptr<QDialog> box;
    if (ChooseAboutBox() == AboutBoxKind::Plain) box = std::make_unique<TAboutBox>(this);
    else box = std::make_unique<TAboutBoxX>(this);
    RunDialog(*box);
}

bool TZelmMainForm::doTheClick(const std::string& address) { return OpenLink(address); }

void TZelmMainForm::buttonDataLibClick() {
    // The folder may have changed, so the bar that shows it is filled again.
    ChooseDataDir(Handle(this));
    ShowSettingsInStatusBars();
}

void TZelmMainForm::infobuttonClick() { infoExecute(); }

void TZelmMainForm::plusgiroMenuClick() {
    // The message line is read after the call, to pick up what the register window left there; the
    // other three register commands do the same.
    ShowGiroRegister(plusgiro, this);
    xMyMsgUpdate();
}
void TZelmMainForm::postgiroMenuClick() {
    ShowGiroRegister(postgiro, this);
    xMyMsgUpdate();
}
void TZelmMainForm::bankgiroMenuClick() {
    ShowGiroRegister(bankgiro, this);
    xMyMsgUpdate();
}
void TZelmMainForm::etikettMenuClick() {
    ShowEtikettRegister(this);
    xMyMsgUpdate();
}

void TZelmMainForm::editbuttonClick() {
    // The editor search gets the program's own folder as file system bytes, along with PATH.
    const std::string folder = QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString();
    const char* path = std::getenv("PATH");
    // getenv gives null when PATH is not set, and a string must not be made from null, so an empty
    // one stands in.
    const std::string text = StartTextEditor(folder, path ? path : "");
    // An empty text means there is nothing to show; pushing it would put a blank line in the
    // history.
    if (!text.empty()) doStatusBar(text);
    xMyMsgUpdate();
}
