/*
 * Builds the settings window, with one page for reports and one for labels, and acts as the view
 * its model works through. Each page has a row of ten setting tabs above its fields. A tab click
 * goes to the model, after which RefreshTabs copies the tab names and the current tabs back to the
 * widgets. The Put and Take methods carry field values between the widgets and plain value
 * structs. The widgets must exist before the model's Create is called, and the tab signals are
 * connected only after it. Closing the window by any result hands the computer name to the model
 * once.
 */
#include "print/ui/print_settings_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "base/codepage.h"
#include "base/ui/dialog_runner.h"
#include "base/ui/kit.h"
#include "base/ui/printer.h"
#include "base/ui/qt_canvas.h"
#include "base/ui/design_buttons.h"

namespace {

const QColor kActiveTab(255, 0, 0);

// The items that fix the number and size of the tabs.
const char* const kTabItems[10] = {"Laser 2x7",          "Laser 3x8",      "postens gamla",   "cd-överblivna",
                                   "Giroblanketter 1x3", "Löpande 2x12 I", "Löpande 2x12 II", "Löpande 3x12",
                                   "Löpande 1x12 I",     "Löpande 1x12 II"};

// The literals in this source are UTF-8, so captions pass through here on their way to Qt.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// SetHint takes its text in the ANSI code page, unlike the captions, so the UTF-8 literal is
// converted first.
void Hint(QWidget* w, const char* utf8) { SetHint(w, Ansi(utf8)); }

// Returns the widget it was given, with its own type, so that a widget can be made, named and
// stored in one expression.
template <class W>
W* Named(W* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// A labelled edit: the caption above the edit.
QLineEdit* LabelledEdit(QWidget* parent, QBoxLayout* into, const char* name, const char* caption, int maxLength,
                        const char* hint, bool readOnly = false) {
    auto* box = new QVBoxLayout;
    box->setSpacing(1);
    auto* edit = Named(new QLineEdit(parent), name);
    // The limit holds for setText as well as for typing: a longer text put into the edit by the
    // program is cut to this length.
    edit->setMaxLength(maxLength);
    edit->setReadOnly(readOnly);
    Hint(edit, hint);
    auto* label = new QLabel(U(caption), parent);
    label->setBuddy(edit);
    box->addWidget(label);
    box->addWidget(edit);
    into->addLayout(box);
    return edit;
}

// A spin edit in a group with a caption; `chars` digits wide.
QSpinBox* SpinGroup(QWidget* parent, const char* name, const char* caption, SpinRange range, int chars,
                    const char* hint, const char* groupHint = nullptr) {
    // The spin edit is returned but the group is what belongs in a layout; callers reach it with
    // parentWidget(), which works because the group is the spin edit's parent.
    auto* group = new QGroupBox(U(caption), parent);
    if (groupHint) Hint(group, groupHint);
    auto* spin = Named(new QSpinBox(group), name);
    spin->setRange(range.low, range.high);
    Hint(spin, hint);
    // One place is added for a minus sign and at least two are kept: four digits with a negative
    // low end give a width of five eights, one digit from zero upwards gives two.
    const int digits = std::max(chars + (range.low < 0 ? 1 : 0), 2);
    spin->setMinimumWidth(spin->fontMetrics().horizontalAdvance(QString(digits, QLatin1Char('8'))) + 36);
    auto* l = new QHBoxLayout(group);
    l->setContentsMargins(6, 2, 6, 4);
    l->addWidget(spin);
    l->addStretch(1);
    return spin;
}

QPushButton* Button(QWidget* parent, const char* name, const char* caption, const char* hint = nullptr) {
    auto* b = Named(new QPushButton(U(caption), parent), name);
    if (hint) Hint(b, hint);
    // With this off, Enter does not press whichever of these buttons has the focus last; it goes
    // to the button made default, which in this window is OK.
    b->setAutoDefault(false);
    SetDesignButtonSize(b);
    return b;
}

// The three font buttons and their descriptions in a group "utskriftsfonter".
QGroupBox* FontGroup(QWidget* parent, const char* prefix, std::array<QPushButton*, 3>& buttons,
                     std::array<QLineEdit*, 3>& edits, const std::array<const char*, 3>& editHints,
                     const char* groupHint) {
    // Fills the caller's two arrays in the order large, medium, small. That index is also what the
    // click handlers pass to the model and what ShowFonts uses for the printer's fonts, so the
    // three orders must stay alike.
    auto* group = new QGroupBox(U("utskriftsfonter"), parent);
    if (groupHint) Hint(group, groupHint);
    auto* grid = new QGridLayout(group);
    grid->setContentsMargins(6, 4, 6, 6);
    grid->setVerticalSpacing(3);
    const char* captions[3] = {"stor", "mellan", "liten"};
    const char* names[3] = {"StorFont", "MellanFont", "LitenFont"};
    for (int i = 0; i < 3; ++i) {
        // The prefix keeps the names of the two pages apart: "Ra" with the first font gives
        // "RaBitBtnStorFont" and "RaEditStorFont".
        const QByteArray bname = QByteArray(prefix) + "BitBtn" + names[i];
        const QByteArray ename = QByteArray(prefix) + "Edit" + names[i];
        buttons[i] = Button(group, bname.constData(), captions[i], "dialog för val av font");
        edits[i] = Named(new QLineEdit(group), ename.constData());
        edits[i]->setReadOnly(true);
        edits[i]->setMaxLength(80);
        Hint(edits[i], editHints[i]);
        grid->addWidget(buttons[i], i, 0);
        grid->addWidget(edits[i], i, 1);
    }
    grid->setColumnStretch(1, 1);
    return group;
}

// File paths are kept as bytes in the file system's own encoding, not in the ANSI code page used
// for other texts. FromBytes is the reverse, and a path must go through this pair both ways or
// names with letters such as "å" may no longer find their file.
std::string Bytes(const QString& path) {
    const QByteArray b = QFile::encodeName(path);
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

QString FromBytes(const std::string& path) {
    return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}

// A text shown from its start.
void SetStart(QLineEdit* edit, const QString& text) {
    edit->setText(text);
    edit->setCursorPosition(0);
}

// Twelve points at a scale of 100 percent, rounded to whole points: 125 percent gives 15, and 110
// percent gives 13.2 and so 13.
int FontEditPoints() { return static_cast<int>(std::lround(FormScalePercent * 12 / 100.0)); }

} // namespace

// ---------------------------------------------------------------- tabs ---

SettingTab::SettingTab(QWidget* parent, const QString& item) : QAbstractButton(parent), item_(item) {
    // The exclusive button group can keep one tab selected only if the tabs are checkable.
    setCheckable(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QColor SettingTab::textColour() const { return isChecked() ? kActiveTab : palette().color(QPalette::ButtonText); }

// Measured from the fixed item and not from the name shown, so renaming a setting does not change
// the size of the row. An item 60 pixels wide in a font 16 pixels high asks for 74 by 24.
QSize SettingTab::sizeHint() const {
    const QFontMetrics fm = fontMetrics();
    return QSize(fm.horizontalAdvance(item_) + 14, fm.height() + 8);
}

// The style draws only the button's surface, sunken for the selected tab and raised for the
// others. The text is drawn here because it needs its own colour and a place at the upper left,
// which the style's push button label would not give it.
void SettingTab::paintEvent(QPaintEvent*) {
    QStylePainter p(this);
    QStyleOptionButton o;
    o.initFrom(this);
    o.state |= isChecked() ? (QStyle::State_On | QStyle::State_Sunken) : QStyle::State_Raised;
    p.drawControl(QStyle::CE_PushButtonBevel, o);
    const QRect r = TextRect();
    p.setClipRect(r);
    p.setPen(textColour());
    p.drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, shownText());
}

// Used both for drawing and for shortening the name, so that the two agree on the width. A tab of
// 80 by 24 leaves 73 by 19 for the text.
QRect SettingTab::TextRect() const { return rect().adjusted(4, 3, -3, -2); }

QString SettingTab::shownText() const {
    // A name longer than the tab ends in "…"; the tooltip holds it whole.
    return fontMetrics().elidedText(text(), Qt::ElideRight, TextRect().width());
}

SettingTabRow::SettingTabRow(QWidget* parent) : QWidget(parent), group_(new QButtonGroup(this)) {
    // Checking one tab unchecks the one before it, which is why SetCurrent only has to check the
    // new one.
    group_->setExclusive(true);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(2);
    for (int i = 0; i < 10; ++i) {
        auto* t = new SettingTab(this, U(kTabItems[i]));
        t->setObjectName(QStringLiteral("tab%1").arg(i));
        tabs_[static_cast<std::size_t>(i)] = t;
        // The button's id is the tab number, 0 to 9, and that is what tabClicked reports and
        // current() returns.
        group_->addButton(t, i);
        // Two rows of five: tab 7 lands in the second row, third column.
        grid->addWidget(t, i / 5, i % 5);
    }
    for (int c = 0; c < 5; ++c) grid->setColumnStretch(c, 1);
    // idClicked comes from a user's click and not from setChecked, so SetCurrent can be called
    // from a handler of tabClicked without starting it again.
    connect(group_, &QButtonGroup::idClicked, this, &SettingTabRow::tabClicked);
}

void SettingTabRow::SetTexts(const std::array<QString, 10>& texts) {
    for (int i = 0; i < 10; ++i) {
        SettingTab* t = tabs_[static_cast<std::size_t>(i)];
        t->setText(texts[static_cast<std::size_t>(i)]);
        t->setToolTip(texts[static_cast<std::size_t>(i)]);
    }
}

void SettingTabRow::SetCurrent(int tab) {
    // A number outside 0 to 9 is ignored and the earlier tab stays selected.
    if (tab >= 0 && tab < 10) tabs_[static_cast<std::size_t>(tab)]->setChecked(true);
    for (SettingTab* t : tabs_) t->update();
}

// Gives -1 as long as no tab has been checked.
int SettingTabRow::current() const { return group_->checkedId(); }

// ------------------------------------------------------------ pictures ---

void PictureBox::SetImage(const QImage& image) {
    // The picture is kept in full size, and only the copy on show is scaled.
    image_ = image;
    if (image.isNull()) {
        clear();
        return;
    }
    // Scaled to the area inside the frame with its proportions kept: in an area of 190 by 130, a
    // picture of 400 by 400 becomes 130 by 130.
    setPixmap(QPixmap::fromImage(image.scaled(contentsRect().size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    // Counts as a click only if the button is let go over the picture, so a press can be taken
    // back by dragging away, as on a push button.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}

// -------------------------------------------------------------- dialog ---

TEKonfigDlg::TEKonfigDlg(QWidget* owner) : QDialog(owner), model_(static_cast<KonfigView&>(*this)) {
    // The model has been given this window as its view by now, though no widget exists yet. All
    // the fields the view methods touch are therefore built below before Create is called.
    setObjectName(QStringLiteral("EKonfigDlg"));
    setWindowTitle(U(KonfigCaption));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(240, 251, 255));
    setPalette(pal);
    setAutoFillBackground(true);

    KonfigPageControl = Named(new QTabWidget(this), "KonfigPageControl");
    QFont tabFont(QStringLiteral("Arial"));
    tabFont.setBold(true);
    tabFont.setPixelSize(15);  // a cell of about 18 pixels
    KonfigPageControl->tabBar()->setFont(tabFont);
    KonfigPageControl->addTab(Named(BuildReportPage(), "TabSheet1"), U("rapporter"));
    KonfigPageControl->addTab(Named(BuildLabelPage(), "TabSheet2"), U("etiketter"));

    datornamn = Named(new QLineEdit(this), "datornamn");
    datornamn->setMaxLength(31);
    Hint(datornamn, "datornamnet visas vid vissa utskrifter , filskapning mm,");
    auto* nameLabel = new QLabel(U("datornnamn"), this);
    nameLabel->setBuddy(datornamn);
    BitBtn1 = Button(this, "BitBtn1", "OK", "acceptera ändringarna och återvänd");
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);

    StatusBarEKonfig = Named(new QStatusBar(this), "StatusBarEKonfig");
    StatusBarEKonfig->setSizeGripEnabled(false);
    AttachStatusBar(this, StatusBarEKonfig);

    auto* bottom = new QHBoxLayout;
    auto* nameBox = new QVBoxLayout;
    nameBox->setSpacing(1);
    nameBox->addWidget(nameLabel);
    nameBox->addWidget(datornamn);
    bottom->addLayout(nameBox, 1);
    bottom->addSpacing(40);
    bottom->addWidget(BitBtn1, 0, Qt::AlignBottom);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 0);
    layout->addWidget(KonfigPageControl, 1);
    layout->addLayout(bottom);
    layout->addWidget(StatusBarEKonfig);

    setMinimumSize(618, 512);
    ScaleWindow(this);
    // All five picture tabs in view, without scroll arrows.
    PrBildPageControl->setMinimumWidth(PrBildPageControl->tabBar()->sizeHint().width() + 8);
    // The window cannot be resized. In each direction the larger of the layout's wish and the
    // minimum counts: a wish of 640 by 480 against a minimum of 618 by 512 gives 640 by 512.
    setFixedSize(sizeHint().expandedTo(minimumSize()));

    datornamn->setText(ToQt(model_.computerName()));
    model_.Create();
    // Setting the page emits currentChanged when the page differs, so this stands before the
    // connections below; otherwise the model would be told of a page change that it had itself
    // asked for.
    KonfigPageControl->setCurrentIndex(model_.page());
    RefreshTabs();
    connect(KonfigPageControl, &QTabWidget::currentChanged, this, [this](int page) {
        model_.ChangePage(page);
        RefreshTabs();
    });
    // The model changes the setting first and RefreshTabs follows, since it reads the names and
    // the current tab from the model. In the opposite order the row would show the state before
    // the click.
    connect(RapportTabControl, &SettingTabRow::tabClicked, this, [this](int tab) {
        model_.ChangeReportTab(tab);
        RefreshTabs();
    });
    connect(EtikettTabControl, &SettingTabRow::tabClicked, this, [this](int tab) {
        model_.ChangeLabelTab(tab);
        RefreshTabs();
    });
}

// The page is made without a parent; the tab widget becomes its owner when the constructor adds
// it.
QWidget* TEKonfigDlg::BuildReportPage() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(6, 6, 6, 6);
    RapportTabControl = Named(new SettingTabRow(page), "RapportTabControl");
    Hint(RapportTabControl, "inställningar för rapporter och utskrifter");
    v->addWidget(RapportTabControl);

    auto* columns = new QHBoxLayout;
    v->addLayout(columns, 1);
    auto* left = new QVBoxLayout;
    columns->addLayout(left, 3);
    rapportnamn = LabelledEdit(page, left, "rapportnamn", "namn", 40, "namn för inställningen");
    fottext = LabelledEdit(page, left, "fottext", "fottext", 64, "fottext vid rapportutskrifter");
    RaSkrivarval = LabelledEdit(page, left, "RaSkrivarval", "skrivarval", 63, "visar vald skrivare för rapporten", true);
    auto* printerRow = new QHBoxLayout;
    RapportDlgButton2 = Button(page, "RapportDlgButton2", "skrivare");
    RapportDlgButton1 = Button(page, "RapportDlgButton1", "utskriftsformat", "dialog för val av skirvare mm");
    RapportDlgButton1->setEnabled(false);
    printerRow->addWidget(RapportDlgButton2);
    printerRow->addWidget(RapportDlgButton1);
    printerRow->addStretch(1);
    left->addLayout(printerRow);
    auto* colRow = new QHBoxLayout;
    RaKolumnEdit = SpinGroup(page, "RaKolumnEdit", "kolumner", ColumnRange, 1,
                             "antal kolumner för uppdelning av rapportens sida");
    colRow->addWidget(RaKolumnEdit->parentWidget());
    colRow->addStretch(1);
    left->addLayout(colRow);
    // The array is needed only until the clicks are connected. The buttons themselves belong to
    // the group and live on with it.
    std::array<QPushButton*, 3> fontButtons{};
    left->addWidget(FontGroup(page, "Ra", fontButtons, RaFontEdits,
                              {"visar vald font enligt knappen  \"stor\" för överskrifter mm",
                               "visar vald font enligt knappen  \"mellan\" för brödtext mm",
                               "visar vald font enligt knappen  \"liten\" för fottexter mm"},
                              nullptr));
    left->addStretch(1);
    for (int i = 0; i < 3; ++i)
        connect(fontButtons[i], &QPushButton::clicked, this, [this, i] { model_.ReportFontButton(i); });
    connect(RapportDlgButton2, &QPushButton::clicked, this, [this] { model_.ReportPrinterButton(); });

    PrBildPageControl = Named(new QTabWidget(page), "PrBildPageControl");
    // Picture 0 is for show only: it gets no check box, no size and no click handler. Code that
    // goes through cbAktiv or PrBildSize must therefore start at 1, as the Put and Take methods
    // do.
    for (int k = 0; k < 5; ++k) {
        auto* sheet = new QWidget;
        sheet->setObjectName(QStringLiteral("PrBildSheet%1").arg(k));
        auto* sv = new QVBoxLayout(sheet);
        sv->setContentsMargins(4, 4, 4, 4);
        auto* box = new PictureBox(sheet);
        box->setObjectName(QStringLiteral("PrBild%1").arg(k));
        // A fixed size gives SetImage an area to scale to even before the window has been shown.
        box->setFixedSize(196, 140);
        box->setFrameShape(QFrame::StyledPanel);
        box->setAlignment(Qt::AlignCenter);
        PrBild[static_cast<std::size_t>(k)] = box;
        sv->addWidget(box, 0, Qt::AlignHCenter);
        if (k == 3) Hint(box, "klicka för att välja bildfil");
        else if (k != 0) Hint(box, "avslutningsbild för rapporterna om plats finns kvar på sista sidan");
        if (k >= 1) {
            auto* row = new QHBoxLayout;
            auto* check = new QCheckBox(U("aktiv"), sheet);
            check->setObjectName(QStringLiteral("cbAktiv%1").arg(k));
            Hint(check, "bilden aktiv för utskrift på rapporten");
            cbAktiv[static_cast<std::size_t>(k)] = check;
            // Held in a variable because SpinGroup takes a plain pointer, which has to stay valid
            // during the call; the name is copied into the widget there.
            const QByteArray name = "PrBildSize" + QByteArray::number(k);
            QSpinBox* size = SpinGroup(sheet, name.constData(), "storlek", DivisorRange, 1,
                                       "del av rapportens bredd som tilldelas bilden vid utskriften (1/n)");
            PrBildSize[static_cast<std::size_t>(k)] = size;
            row->addWidget(check);
            row->addWidget(size->parentWidget(), 1);
            sv->addLayout(row);
            connect(box, &PictureBox::clicked, this, [this, k] { model_.EndPictureClick(k); });
        }
        sv->addStretch(1);
        PrBildPageControl->addTab(sheet, QStringLiteral("bild%1").arg(k));
    }
    columns->addWidget(PrBildPageControl, 0, Qt::AlignTop);
    return page;
}

QWidget* TEKonfigDlg::BuildLabelPage() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(6, 6, 6, 6);
    EtikettTabControl = Named(new SettingTabRow(page), "EtikettTabControl");
    Hint(EtikettTabControl, "inställningar för etiketter, upprepande rapporter, giroblanketter mm");
    v->addWidget(EtikettTabControl);

    auto* top = new QHBoxLayout;
    etikettnamn = LabelledEdit(page, top, "etikettnamn", "namn", 40, "namn för inställningen");
    EtSkrivarval = LabelledEdit(page, top, "EtSkrivarval", "skrivarval", 63, "visar vald skrivare för etiketterna", true);
    etikettDlgBtn2 = Button(page, "etikettDlgBtn2", "skrivare");
    etikettDlgBtn1 = Button(page, "etikettDlgBtn1", "utskriftformat", "dialog för val av skrivare mm");
    etikettDlgBtn1->setEnabled(false);
    top->addWidget(etikettDlgBtn2, 0, Qt::AlignBottom);
    top->addWidget(etikettDlgBtn1, 0, Qt::AlignBottom);
    v->addLayout(top);
    connect(etikettDlgBtn2, &QPushButton::clicked, this, [this] { model_.LabelPrinterButton(); });

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    // One row of the table below: the member that receives the spin edit, followed by the
    // arguments for SpinGroup. A new field needs only a new row, besides its lines in PutLabelPage
    // and TakeLabelPage.
    struct Spin {
        QSpinBox** into;
        const char *name, *caption;
        SpinRange range;
        int chars;
        const char *hint, *groupHint;
    };
    const Spin spins[] = {
        {&EtYmarg, "EtYmarg", "topmarginal", MarginRange, 4, "topmarginalen för översta etikettraden på arken", nullptr},
        {&EtXmarg, "EtXmarg", "vänstermarg", MarginRange, 4, "vänstermarginalen för första etiketterna på varje rad",
         nullptr},
        {&Etcopies, "Etcopies", "antal kopior", CopiesRange, 2, "antal etikettkopior av varje etikett",
         "antal kopior av varje etikett i följd"},
        {&EtYh, "EtYh", "etiketthöjd", SizeRange, 4, "höjden på en etikett", nullptr},
        {&EtXw, "EtXw", "etikettbredd", SizeRange, 4, "bredden på en etikett", nullptr},
        {&EtYn, "EtYn", "antal rader", RowsRange, 2, "antal etikettkopior av varje etikett", nullptr},
        {&EtYdeln, "EtYdeln", "raddelning", SizeRange, 4, "delningen för varje etikettrad", nullptr},
        {&EtXdeln, "EtXdeln", "kolumndeln", SizeRange, 4, "delningen för varje kolumn", nullptr},
        {&EtXn, "EtXn", "antal kolumn", AcrossRange, 1, "antal i bredd per rad", nullptr},
    };
    int i = 0;
    for (const Spin& s : spins) {
        *s.into = SpinGroup(page, s.name, s.caption, s.range, s.chars, s.hint, s.groupHint);
        // The order of the table is the order on the page, three to a row: EtXw has index 4 and
        // lands in the second row, second column. Moving an entry moves its field.
        grid->addWidget((*s.into)->parentWidget(), i / 3, i % 3);
        ++i;
    }
    v->addLayout(grid);

    std::array<QPushButton*, 3> fontButtons{};
    v->addWidget(FontGroup(page, "Et", fontButtons, EtFontEdits,
                           {"visar vald font för största texten ", "visar vald font för mellanstorleken av texten",
                            "visar vald font för den minsta textstorleken"},
                           "vid etikettutskrifter gör programmet försök med att få plats med den i tur och ordning "
                           "största,  mellersta  för att till slut välja den minsta texten"));
    v->addStretch(1);
    for (int f = 0; f < 3; ++f)
        connect(fontButtons[f], &QPushButton::clicked, this, [this, f] { model_.LabelFontButton(f); });
    return page;
}

QColor TEKonfigDlg::pageTabColour(int i) const { return KonfigPageControl->tabBar()->tabTextColor(i); }

// Reads both rows anew from the model, whichever of them was clicked, and then colours the page
// tabs. It changes nothing in the model, so it may be called after any change there.
void TEKonfigDlg::RefreshTabs() {
    std::array<QString, 10> report, label;
    for (int i = 0; i < 10; ++i) {
        report[static_cast<std::size_t>(i)] = ToQt(model_.ReportTabText(i));
        label[static_cast<std::size_t>(i)] = ToQt(model_.LabelTabText(i));
    }
    RapportTabControl->SetTexts(report);
    EtikettTabControl->SetTexts(label);
    RapportTabControl->SetCurrent(model_.reportTab());
    EtikettTabControl->SetCurrent(model_.labelTab());
    QTabBar* bar = KonfigPageControl->tabBar();
    // The other page tabs are set back to the normal text colour each time, as the one left behind
    // would otherwise stay red.
    for (int i = 0; i < bar->count(); ++i)
        bar->setTabTextColor(i, i == bar->currentIndex() ? kActiveTab : palette().color(QPalette::WindowText));
}

// Accepting, Escape and the window's close box all end here, the last two by way of reject, so the
// model's Close gets the computer name in each case. The flag keeps a second call from closing the
// model twice.
void TEKonfigDlg::done(int result) {
    if (!closed_) {
        closed_ = true;
        std::string name;
        name = FromQtLossy(datornamn->text());
        model_.Close(name);
    }
    QDialog::done(result);
}

// --------------------------------------------------------- the view ---

void TEKonfigDlg::ShowFonts(const std::array<QLineEdit*, 3>& edits, const PrinterInfoBlock& printer,
                            const std::array<std::string, 3>& texts) {
    for (int i = 0; i < 3; ++i) {
        QFont f = FontRecToFont(printer.fonts[i]);
        // The chosen typeface is shown at one common size, so that a large printer font still fits
        // in its line. Qt does not accept a point size of zero or less, hence the lower limit of
        // 1.
        f.setPointSize(std::max(1, FontEditPoints()));
        edits[i]->setFont(f);
        SetStart(edits[i], ToQt(texts[static_cast<std::size_t>(i)]));
    }
}

// PrintConfig must be set when this is called, because the fonts are taken from its printer block
// and not from the values passed in.
void TEKonfigDlg::PutReportPage(const ReportPageValues& v) {
    SetStart(fottext, ToQt(v.footer));
    SetStart(rapportnamn, ToQt(v.name));
    SetStart(RaSkrivarval, ToQt(v.printer));
    ShowFonts(RaFontEdits, PrintConfig->printer, v.fontText);
    // A spin edit moves a value outside its range to the nearest end, so what TakeReportPage reads
    // back later may differ from what was put in here.
    RaKolumnEdit->setValue(v.columns);
    for (int k = 1; k <= 4; ++k) {
        cbAktiv[static_cast<std::size_t>(k)]->setChecked(v.active[static_cast<std::size_t>(k)]);
        PrBildSize[static_cast<std::size_t>(k)]->setValue(v.divisor[static_cast<std::size_t>(k)]);
    }
}

// The counterpart for labels, with the fonts taken from LabelConfig, which must be set.
void TEKonfigDlg::PutLabelPage(const LabelPageValues& v) {
    SetStart(etikettnamn, ToQt(v.name));
    SetStart(EtSkrivarval, ToQt(v.printer));
    ShowFonts(EtFontEdits, LabelConfig->printer, v.fontText);
    EtXn->setValue(v.across);
    Etcopies->setValue(v.copies);
    EtYn->setValue(v.rows);
    EtYmarg->setValue(v.top);
    EtXmarg->setValue(v.left);
    EtYh->setValue(v.height);
    EtXw->setValue(v.width);
    EtYdeln->setValue(v.rowPitch);
    EtXdeln->setValue(v.columnPitch);
}

// Collects only what the user can edit on the page. The printer and font lines are read-only and
// are not read back, so those members of the result keep their initial values, as do the entries
// for picture 0.
ReportPageValues TEKonfigDlg::TakeReportPage() {
    ReportPageValues v;
    v.name = FromQtLossy(rapportnamn->text());
    v.footer = FromQtLossy(fottext->text());
    // Takes in a number that has been typed but not yet confirmed by leaving the field.
    RaKolumnEdit->interpretText();
    v.columns = RaKolumnEdit->value();
    for (int k = 1; k <= 4; ++k) {
        v.active[static_cast<std::size_t>(k)] = cbAktiv[static_cast<std::size_t>(k)]->isChecked();
        PrBildSize[static_cast<std::size_t>(k)]->interpretText();
        v.divisor[static_cast<std::size_t>(k)] = PrBildSize[static_cast<std::size_t>(k)]->value();
    }
    return v;
}

LabelPageValues TEKonfigDlg::TakeLabelPage() {
    LabelPageValues v;
    v.name = FromQtLossy(etikettnamn->text());
    // Reads a spin edit the same way as on the report page, with half-finished typing interpreted
    // first.
    auto value = [](QSpinBox* s) {
        s->interpretText();
        return s->value();
    };
    v.across = value(EtXn);
    v.copies = value(Etcopies);
    v.rows = value(EtYn);
    v.top = value(EtYmarg);
    v.left = value(EtXmarg);
    v.height = value(EtYh);
    v.width = value(EtXw);
    v.rowPitch = value(EtYdeln);
    v.columnPitch = value(EtXdeln);
    return v;
}

// Returns false for a file that cannot be read as a picture, and leaves the picture on show as it
// was.
bool TEKonfigDlg::ShowPictureFile(int k, const std::string& path) {
    QImage image;
    if (!image.load(FromBytes(path))) return false;
    PrBild[static_cast<std::size_t>(k)]->SetImage(image);
    return true;
}

void TEKonfigDlg::ShowPictureResource(int k) { PrBild[static_cast<std::size_t>(k)]->SetImage(ReportPictureResource(k)); }

// Shown without a time limit, so the text stays until another message replaces or clears it.
void TEKonfigDlg::ShowNewMessage(std::string_view ansi) { StatusBarEKonfig->showMessage(ToQt(ansi)); }

// rec supplies the font the dialog starts with and is overwritten only when the user accepts;
// after a cancel it is unchanged and the result is false.
bool TEKonfigDlg::ChooseFont(FontRec& rec) {
    QFontDialog dialog(FontRecToFont(rec), this);
    dialog.setOption(QFontDialog::DontUseNativeDialog, true);
    if (RunDialog(dialog) != QDialog::Accepted) return false;
    FontToFontRec(dialog.selectedFont(), rec);
    return true;
}

bool TEKonfigDlg::ChoosePrinter(PrinterInfoBlock& rec) {
    // Declared before the dialog, which keeps a pointer to it and must be destroyed first. The
    // stored choice is applied to it so that the dialog opens on the current printer, and the new
    // choice is read from it afterwards.
    QPrinter printer(QPrinter::HighResolution);
    ApplyPrinterInfo(rec, printer);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(U("skrivare"));
    // Replaces the whole set of options, so those not named here are switched off.
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    // The choice is only stored here: nothing prints.
    if (auto* buttons = dialog.findChild<QDialogButtonBox*>())
        if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok)) ok->setText(QStringLiteral("OK"));
    if (RunDialog(dialog) != QDialog::Accepted) return false;
    DescribePrinter(printer, rec);
    return true;
}

std::vector<std::string> TEKonfigDlg::PictureFormats() {
    std::vector<std::string> r;
    for (const QByteArray& f : QImageReader::supportedImageFormats()) r.push_back(f.toLower().toStdString());
    return r;
}

std::optional<std::string> TEKonfigDlg::ChoosePictureFile(const std::string& current) {
    QStringList patterns;
    // Each format becomes a pattern, and all of them share one filter: "jpg" and "png" give
    // "Bilder (*.jpg *.png)".
    for (const std::string& f : PictureFormats()) patterns << QStringLiteral("*.") + QString::fromStdString(f);
    QFileDialog dialog(this, U("bildfil"));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilter(U("Bilder (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')'));
    // A name typed without a suffix gets this one, so "logo" is taken as "logo.jpg".
    dialog.setDefaultSuffix(QStringLiteral("jpg"));
    // Starts the dialog on the picture in use; with none, it opens in its usual folder.
    if (!current.empty()) dialog.selectFile(FromBytes(current));
    // A cancel and an empty selection both give no value, which the caller can tell from a chosen
    // path.
    if (RunDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return Bytes(dialog.selectedFiles().front());
}

void RunKonfigDialog(QWidget* owner) {
    TEKonfigDlg dialog(owner);
    // The result is not needed, because done has already passed the name to the model when this
    // returns.
    RunDialog(dialog);
}
