/*
 * Runs the giro form window on a TGiroDlg model. The constructor finds the picture of the model's
 * kind, makes an input for the fields that the model's layout names and the picture has a place
 * for, and keeps them in inputs_ by field number. Positions are design pixels: ScaleWindow scales
 * the widgets once they are all made, and paintEvent scales the drawn paper behind them. What is
 * typed stays in the widgets until Ok or Print calls TakeInputs, which copies it to the model
 * before the model checks or prints it. Leaving without ok goes through reject, which tells the
 * model to cancel.
 */
#include "print/ui/giro_dialog_view.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>

#include <climits>

#include "base/config.h"
#include "base/ui/dialog_parts.h"
#include "base/ui/field_edit.h"
#include "base/ui/kit.h"
#include "base/ui/printer.h"
#include "registers/dialog_views.h"

namespace {

// Where a field stands on the form's picture (design pixels) and its caption.
struct Place {
    int x, y, w, h;
    const char* caption;
};

// The form's picture and its fields, per kind: the fields sit roughly where
// the printed layout puts them.
struct FormPicture {
    Tgirotyp kind;
    const char* title;
    QColor paper, ink;
    // Indexed by the number of the GiroField, so the rows of a kind must stand in the order of
    // that enum.
    Place places[GiroFieldCount];  // w == 0: the kind has no such field
};

// The captions pass through ToQt, so letters outside ASCII are written as Windows-1252 byte
// escapes. A hex escape swallows following hex digits: a caption with one of the letters a to f
// right after the escape must be split into two literals.
const FormPicture Pictures[] = {
    {plusgiro, "PLUSGIRO", QColor(255, 236, 205), QColor(196, 98, 16),
     {{16, 46, 404, 232, "meddelande"},
      {440, 172, 424, 100, "inbetalare"},
      {440, 46, 250, 30, "till plusgirokonto"},
      {440, 308, 260, 34, "eget konto"},
      {440, 108, 336, 34, "betalningsmottagare"},
      {792, 108, 72, 34, "littera"},
      {0, 0, 0, 0, nullptr},
      {16, 308, 200, 34, "att betala kr"},
      {0, 0, 0, 0, nullptr}}},
    {postgiro, "POSTGIRO", QColor(255, 246, 196), QColor(170, 110, 0),
     {{16, 108, 404, 164, "meddelande"},
      {440, 172, 424, 100, "inbetalare"},
      {440, 46, 300, 34, "till postgirokonto"},
      {16, 308, 300, 34, "avs\xe4ndarens konto"},
      {440, 108, 336, 34, "betalningsmottagare"},
      {792, 108, 72, 34, "littera"},
      {16, 46, 404, 34, "referens"},
      {664, 308, 200, 34, "att betala kr"},
      {0, 0, 0, 0, nullptr}}},
    {bankgiro, "BANKGIRO", QColor(226, 240, 226), QColor(30, 110, 60),
     {{16, 46, 848, 108, "meddelande"},
      {16, 180, 404, 100, "inbetalare"},
      {440, 308, 300, 34, "till bankgironummer"},
      {16, 308, 220, 34, "fr\xe5n bankgiro"},
      {440, 180, 336, 34, "betalningsmottagare"},
      {792, 180, 72, 34, "littera"},
      {0, 0, 0, 0, nullptr},
      {252, 308, 172, 34, "att betala kr"},
      {0, 0, 0, 0, nullptr}}},
};

// An unknown kind gets the first picture, plusgiro, so callers need no test. The reference points
// into the static table and stays valid.
const FormPicture& PictureOf(Tgirotyp kind) {
    for (const FormPicture& p : Pictures)
        if (p.kind == kind) return p;
    return Pictures[0];
}

constexpr int FormWidth = 880;
constexpr int FormHeight = 356;  // the picture; the buttons below it
// 356 + 64 = 420 pixels; the status bar adds 22 below that, which makes the window 442 high before
// scaling.
constexpr int ClientHeight = FormHeight + 64;

// Before the label settings are loaded the fields fall back to the application's default font.
QFont LabelFont(bool big) {
    if (!LabelConfig) return QFont();
    return FontRecToFont(big ? LabelConfig->printer.bigFont() : LabelConfig->printer.mediumFont());
}

QLineEdit* LineEdit(QWidget* parent, int capacity) {
    auto* e = new QLineEdit(parent);
    BindFieldEdit(e, capacity);
    return e;
}

FieldMemo* Memo(QWidget* parent, int capacity, bool centred) {
    auto* m = new FieldMemo(parent, capacity);
    m->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Without this Tab would insert a tab character and the keyboard could not leave the memo.
    m->setTabChangesFocus(true);
    if (centred) {
        // QPlainTextEdit has no alignment of its own, so it is set on the document. Changing a
        // copy of the present option keeps the wrap mode chosen above.
        QTextOption o = m->document()->defaultTextOption();
        o.setAlignment(Qt::AlignHCenter);
        m->document()->setDefaultTextOption(o);
    }
    return m;
}

} // namespace

TGiroDlgView::TGiroDlgView(QWidget* owner, TGiroDlg& model) : QDialog(owner), model_(model) {
    const GiroDialogKind& k = model.layout();
    const FormPicture& pic = PictureOf(model.kind());
    setObjectName(QString::fromLatin1(k.formName));
    setWindowTitle(ToQt(k.caption));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    if (k.windowHint) SetHint(this, k.windowHint);

    // Tells which fields take the big label font: the message, the payer and the own account do
    // not, the receiving number does if the kind's layout says so, and the rest do.
    auto big = [&](GiroField f) {
        switch (f) {
            case GiroField::Message:
            case GiroField::Payer:
            case GiroField::EgetKonto: return false;
            case GiroField::TillG: return k.bigGiroNumber;
            default: return true;
        }
    };
    for (int i = 0; i < GiroFieldCount; ++i) {
        const auto f = static_cast<GiroField>(i);
        const Place& p = pic.places[i];
        // A field needs both a control name and a place. Where one is missing its slot in inputs_
        // stays nullptr, which is why users of input() test the pointer.
        if (!k.names[i] || p.w == 0) continue;
        QWidget* w = nullptr;
        switch (f) {
            case GiroField::Message: {
                auto* m = Memo(this, GiroMessageMax, false);
                m->SetMemoText(model.message);
                w = m;
                break;
            }
            case GiroField::Payer: {
                auto* m = Memo(this, GiroPayerMax, true);
                m->SetMemoText(model.payer);
                w = m;
                break;
            }
            case GiroField::Amount: {
                auto* s = new QSpinBox(this);
                // A stored amount outside the range is shown as it is (OK tells it).
                const long long lo = std::max<long long>(std::min<long long>(0, model.amount), INT_MIN);
                // An amount of -20 moves the lower end to -20, and one above amountMax moves the
                // upper end up to itself. With a plain 0..amountMax range the spin box would
                // silently pull the value in, and TakeInputs would write the changed amount back.
                // Both ends are cut to int, the type QSpinBox works in.
                const long long hi = std::min<long long>(std::max<long long>(k.amountMax, model.amount), INT_MAX);
                s->setRange(static_cast<int>(lo), static_cast<int>(hi));
                s->setSingleStep(5);
                s->setValue(static_cast<int>(std::clamp<long long>(model.amount, lo, hi)));
                s->setAlignment(Qt::AlignRight);
                SetHint(s, GiroAmountHint());
                w = s;
                break;
            }
            default: {
                auto* e = LineEdit(this, f == GiroField::Lnr ? GiroLnrMax : GiroLineMax);
                // Referens is what remains when the other names fail, so a new line field needs an
                // arm of its own here.
                const std::string* text = f == GiroField::TillG       ? &model.tillG
                                          : f == GiroField::EgetKonto ? &model.egetKonto
                                          : f == GiroField::Mottagare ? &model.mottagare
                                          : f == GiroField::Lnr       ? &model.lnr
                                                                      : &model.referens;
                SetFieldText(e, *text);
                if (f == GiroField::Lnr) SetHint(e, GiroLnrHint());
                w = e;
                break;
            }
        }
        w->setObjectName(QString::fromLatin1(k.names[i]));
        w->setFont(LabelFont(big(f)));
        w->setGeometry(p.x, p.y, p.w, p.h);
        auto* caption = new QLabel(ToQt(p.caption), this);
        caption->setObjectName(QStringLiteral("caption_%1").arg(QLatin1String(k.names[i])));
        QFont cf = caption->font();
        cf.setPixelSize(11);
        caption->setFont(cf);
        QPalette pal = caption->palette();
        pal.setColor(QPalette::WindowText, pic.ink);
        caption->setPalette(pal);
        // The caption is 15 high and starts 16 above the field, leaving one pixel between them.
        // For the top fields at y 46 it starts at 30, just where the form's title ends (8 + 22).
        caption->setGeometry(p.x + 2, p.y - 16, p.w, 15);
        inputs_[static_cast<std::size_t>(i)] = w;
    }

    // The copies, the print button, OK and Cancel below the form.
    auto* group = new QGroupBox(QStringLiteral("kopior"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    group->setGeometry(16, FormHeight + 2, 120, 56);
    auto* copies = new QSpinBox(group);
    copies->setObjectName(QStringLiteral("SpinEdit1"));
    copies->setRange(1, GiroCopiesMax);
    // Unlike the amount, a count outside the range is pulled into it: 0 shows as 1, and TakeInputs
    // then stores 1.
    copies->setValue(model.copies);
    copies->setGeometry(12, 22, 96, 26);
    // Made outside the loop, but kept in the same array so that the text-only mode, the tab order
    // and TakeInputs reach it too.
    inputs_[static_cast<std::size_t>(GiroField::Copies)] = copies;

    auto button = [this](const char* name, const char* caption, int x) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(x, FormHeight + 18, 110, 32);
        // Push buttons in a dialog are auto-default from the start, and the one with the focus
        // would then take Enter. With this off Enter goes to ok.
        b->setAutoDefault(false);
        return b;
    };
    print_ = button("btnUtskrift", "utskrift", 520);
    ok_ = button(k.okName, "ok", 640);
    cancel_ = button(k.cancelName, "avbryt", 760);
    ok_->setDefault(true);
    SetHint(print_, GiroPrintHint());
    SetHint(ok_, GiroOkHint());
    connect(ok_, &QPushButton::clicked, this, [this] { Ok(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
    connect(print_, &QPushButton::clicked, this, [this] { Print(); });

    QStatusBar* bar = DialogStatusBar(this);
    bar->setGeometry(0, ClientHeight, FormWidth, 22);
    setFixedSize(FormWidth, ClientHeight + 22);

    // In text-only mode the model decides which inputs stay open. The others keep their text, and
    // TakeInputs still reads it back.
    if (model.textOnly()) {
        for (int i = 0; i < GiroFieldCount; ++i)
            if (inputs_[static_cast<std::size_t>(i)] && !model.Enabled(static_cast<GiroField>(i)))
                inputs_[static_cast<std::size_t>(i)]->setEnabled(false);
        print_->setEnabled(false);
    }
    // Tab goes through the fields in the table's order of the form.
    QWidget* previous = nullptr;
    for (QWidget* w : inputs_) {
        if (!w) continue;
        if (previous) setTabOrder(previous, w);
        previous = w;
    }
    // Comes after all placing, since the positions above are in design pixels.
    ScaleWindow(this);
    if (QWidget* first = input(GiroField::Message)) first->setFocus(Qt::OtherFocusReason);
}

void TGiroDlgView::paintEvent(QPaintEvent*) {
    const FormPicture& pic = PictureOf(model_.kind());
    // The floor of 10 percent keeps the scale above zero. At 125 percent the factor is 1.25, so
    // the dashed line at y 290 is drawn at 362.5.
    const double s = std::max(FormScalePercent, std::int16_t(10)) / 100.0;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(s, s);
    QPainterPath path;
    path.addRoundedRect(QRectF(6, 4, FormWidth - 12, FormHeight - 6), 8, 8);
    p.fillPath(path, pic.paper);
    p.setPen(QPen(pic.ink, 1.5));
    p.drawPath(path);
    QFont f = font();
    f.setPixelSize(15);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRectF(FormWidth - 220, 8, 200, 22), Qt::AlignRight | Qt::AlignVCenter, QString::fromLatin1(pic.title));
    // A rule above the amount and account row, as the pre-printed forms have.
    p.setPen(QPen(pic.ink, 1, Qt::DashLine));
    // 290 lies in the gap common to the kinds: the upper fields end at 280 at the latest (180 +
    // 100, the bankgiro payer), and the captions of the bottom row start at 308 - 16 = 292.
    p.drawLine(QPointF(12, 290), QPointF(FormWidth - 12, 290));
}

// A cast of a missing input gives nullptr, so a field the kind lacks leaves its value in the model
// untouched.
void TGiroDlgView::TakeInputs() {
    auto line = [this](GiroField f, std::string& out) {
        if (auto* e = qobject_cast<QLineEdit*>(input(f))) out = FieldText(e);
    };
    auto memo = [this](GiroField f, std::string& out) {
        if (auto* m = qobject_cast<FieldMemo*>(input(f))) out = m->MemoText();
    };
    memo(GiroField::Message, model_.message);
    memo(GiroField::Payer, model_.payer);
    line(GiroField::TillG, model_.tillG);
    line(GiroField::EgetKonto, model_.egetKonto);
    line(GiroField::Mottagare, model_.mottagare);
    line(GiroField::Lnr, model_.lnr);
    line(GiroField::Referens, model_.referens);
    if (auto* s = qobject_cast<QSpinBox*>(input(GiroField::Amount))) {
        // Text still being typed may not have become the value yet; this settles it before value()
        // is read.
        s->interpretText();
        model_.amount = s->value();
    }
    if (auto* s = qobject_cast<QSpinBox*>(input(GiroField::Copies))) {
        s->interpretText();
        model_.copies = s->value();
    }
}

void TGiroDlgView::Ok() {
    TakeInputs();
    std::string message;
    GiroField fault = GiroField::None;
    // When the model refuses, its message goes to the status bar, the focus moves to the field it
    // names, and the dialog stays open for another try.
    if (!model_.Ok(message, fault)) {
        ShowStatusAnsi(this, message);
        if (QWidget* w = input(fault)) w->setFocus(Qt::OtherFocusReason);
        return;
    }
    accept();
}

// Prints what the inputs hold at this moment and leaves the dialog open without a result.
void TGiroDlgView::Print() {
    TakeInputs();
    model_.Print(Handle(this));
}

// Escape and the window's close button end here as well as avbryt, so the model's Cancel must be
// called here and not in the button's handler.
void TGiroDlgView::reject() {
    model_.Cancel();
    QDialog::reject();
}

bool ShowGiroDialog(QWidget* owner, TGiroDlg& model) { return RunModelDialog<TGiroDlgView>(owner, model); }

void InstallGiroDialogViews() {
    // Lets code that knows just the model and a window handle open this window; the handle is
    // turned into a widget here.
    SetDialogView<TGiroDlg>([](WindowHandle owner, TGiroDlg& model) { return ShowGiroDialog(WidgetOf(owner), model); });
    InstallClubGiroText();
}
