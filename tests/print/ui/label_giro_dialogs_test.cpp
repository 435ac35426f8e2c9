// The label register and its dialog, the three giro dialogs and the giro
// register, offscreen, driven by keys and clicks through the dialog runner on
// a data directory of the test's own; a label and a giro form printed from
// their dialogs into PDF files. DIALOG_SHOTS=/dir saves every window as a
// PNG (and the PDFs), DIALOG_SCALE=150 scales them.
#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/club/club_fixture.h"

#include "base/beep.h"
#include "base/codepage.h"
#include "base/config.h"
#include "base/messages.h"
#include "base/report.h"
#include "base/ui/dialog_runner.h"
#include "base/ui/field_edit.h"
#include "base/ui/kit.h"
#include "base/ui/printer.h"
#include "base/ui/qt_canvas.h"
#include "print/giro_dialog.h"
#include "print/label_register.h"
#include "print/ui/giro_dialog_view.h"
#include "print/ui/giro_register_window.h"
#include "print/ui/label_dialog_view.h"
#include "print/ui/label_register_window.h"
#include "registers/club_dialog.h"
#include "registers/dialog_views.h"
#include "tests/support/pdf_tools.h"
#include "tests/support/scripted_file_dialog.h"

namespace {

// An empty DIALOG_SHOTS counts as unset, so callers need only test for null.
const char* ShotDir() {
    const char* dir = std::getenv("DIALOG_SHOTS");
    return dir && *dir ? dir : nullptr;
}

// Does nothing without a picture folder, so tests can call it freely. Pending events run first, so
// that the picture shows the latest layout and text.
void Shot(QWidget& w, const char* name) {
    const char* dir = ShotDir();
    if (!dir) return;
    QApplication::processEvents();
    w.grab().save(QString::fromUtf8(dir) + "/" + name + ".png");
}

template <class W>
W* Find(QWidget& d, const char* name) {
    // Searches the whole tree below d for an object with both this name and this type. A right
    // name on a widget of another type is therefore also reported as missing.
    W* w = d.findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Sends one key press for each character straight to the widget, so the window needs neither to be
// active nor shown. A line break becomes the Return key without text; other characters carry only
// their text and key code 0, so handlers that look at the key code don't see them as that key.
void Type(QWidget* w, const QString& text) {
    w->setFocus();
    for (QChar c : text) {
        const int key = c == '\n' ? Qt::Key_Return : 0;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, c == '\n' ? QString() : QString(c));
        QApplication::sendEvent(w, &press);
    }
}

// The click is handled before this returns. When the button opens another dialog, that dialog's
// step runs to its end inside this call, and a disabled button ignores the click.
void Click(QWidget& d, const char* name) { Find<QAbstractButton>(d, name)->click(); }

QStringList Lines(QWidget& d) {
    auto* list = Find<QListView>(d, "ERegListBox");
    QStringList out;
    for (int i = 0; i < list->model()->rowCount(); ++i) out << list->model()->index(i, 0).data().toString();
    return out;
}

QString Status(QWidget& d) { return Find<QStatusBar>(d, "StatusBar1")->currentMessage(); }

// Every pair of the visible widgets directly on the window that overlap.
QStringList Overlaps(QWidget& d) {
    // Asking isVisibleTo the window also counts widgets of a dialog that isn't shown yet. The
    // children share one coordinate system, so their rectangles can be compared directly. Edges
    // that merely touch don't count: a widget 10 pixels wide at x = 0 covers 0 to 9 and doesn't
    // meet a neighbour at x = 10.
    QStringList out;
    QList<QWidget*> kids;
    for (QObject* o : d.children())
        if (auto* w = qobject_cast<QWidget*>(o); w && !w->isWindow() && w->isVisibleTo(&d)) kids << w;
    for (int i = 0; i < kids.size(); ++i)
        for (int j = i + 1; j < kids.size(); ++j)
            if (kids[i]->geometry().intersects(kids[j]->geometry()))
                out << kids[i]->objectName() + "/" + kids[j]->objectName();
    return out;
}

// Points the program's globals (club data, beeper, label setting, dialog views) at members of the
// fixture, so that the dialogs work on a temporary folder. TearDown has to undo each of them
// before the members are destroyed.
class LabelGiroDialogs : public clubtest::ClubTest {
protected:
    void SetUp() override {
        ClubTest::SetUp();
        // Needs the club made by the base SetUp. The registers create their files in this folder,
        // which every test gets anew.
        club->CurrentDataDir = dir.str();
        InstallClubData(club.get());
        SetBeeper(&beeper);
        InstallGiroDialogViews();
        LabelSettingDefaultsInto(1, setting_, main_);
        savedLabelConfig_ = LabelConfig;
        LabelConfig = &setting_;
        if (const char* scale = std::getenv("DIALOG_SCALE")) FormScalePercent = static_cast<std::int16_t>(std::atoi(scale));
        // Cleared so that a message found later in a test was written by that test.
        MessageLine = "";
        LastMessageLine = "";
    }
    void TearDown() override {
        FormScalePercent = 100;
        // Ends a print job that a failed test may have left open, before the PDF file name is
        // taken away.
        printerexit(true);
        SetReportPdfFile({});
        SetDialogView<TGiroDlg>({});
        SetDialogView<ClubGiroText>({});
        LabelConfig = savedLabelConfig_;
        SetBeeper(nullptr);
        // The club is unhooked before the base class tears down, so the global pointer doesn't
        // outlive it.
        InstallClubData(nullptr);
        ClubTest::TearDown();
    }
    // Printing into a PDF file of the temporary folder on label setting n.
    QString PdfOn(int n, const std::string& name) {
        InstallQtReportServices();
        CurrentReportServices().programName = [] { return std::string("KanvoW64"); };
        // Overwrites the whole of setting_, which LabelConfig points to. Changes such as
        // setEtcopies must therefore come after the call to PdfOn, or they are lost.
        LabelSettingDefaultsInto(n, setting_, main_);
        const QString pdf = QString::fromStdString(dir.file(name));
        SetReportPdfFile(pdf);
        return pdf;
    }
    std::string PdfText(const QString& pdf) {
        EXPECT_TRUE(QFile::exists(pdf));
        if (const char* keep = ShotDir()) {
            const QString copy = QString::fromUtf8(keep) + "/" + QFileInfo(pdf).fileName();
            // QFile::copy refuses to replace a file, so the copy of an earlier run has to go
            // first.
            QFile::remove(copy);
            QFile::copy(pdf, copy);
        }
        EXPECT_EQ(testsupport::Tool("/usr/bin/qpdf", {"--check", pdf}).exitCode, 0);
        return testsupport::Tool("/usr/bin/pdftotext", {"-layout", pdf, "-"}).out;
    }

    // Counts over the whole test and isn't reset between steps.
    CountingBeeper beeper;
    ScriptedDialogRunner runner;
    ConfigMainBlock main_{};
    LabelSettingBlock setting_{};
    LabelSettingBlock* savedLabelConfig_ = nullptr;
    testsupport::TempDir dir;
};

TEST_F(LabelGiroDialogs, LabelRegisterAddsAndRefusesATakenFirstLine) {
    QWidget mainWindow;
    mainWindow.setWindowTitle(QStringLiteral("medlemszelm w64 240416"));
    // Steps are taken in the order in which the dialogs open, not one after the other. The
    // register's step is still running when its first click opens the label dialog for the second
    // step; it goes on when that dialog closes, and its next click leads to the third step.
    runner
        .Then([&](QDialog& reg) {
            EXPECT_EQ(reg.windowTitle(), QStringLiteral("etikettegister"));
            Click(reg, "newbtn");  // the label dialog: the next step
            EXPECT_EQ(Lines(reg), QStringList{QStringLiteral("OK Skogen")});
            Click(reg, "newbtn");
            EXPECT_EQ(Lines(reg), QStringList{QStringLiteral("OK Skogen")});
            Shot(reg, "label_register");
            Click(reg, "closebtn");
        })
        .Then([&](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("etikett"));
            auto* memo = Find<FieldMemo>(d, "etikettMemo");
            EXPECT_EQ(memo->font().family(), FontRecToFont(LabelConfig->printer.mediumFont()).family());
            Type(memo, QString::fromUtf8("OK Skogen\nBox 12\nÅby"));
            Shot(d, "label_dialog");
            EXPECT_TRUE(Overlaps(d).isEmpty()) << Overlaps(d).join(' ').toStdString();
            Click(d, "BitBtn1");
        })
        .Then([&](QDialog& d) {
            auto* memo = Find<FieldMemo>(d, "etikettMemo");
            EXPECT_TRUE(memo->toPlainText().isEmpty());  // a new label starts empty
            // Only the first line equals that of the saved label; the differing second line
            // doesn't make it a new one.
            Type(memo, QStringLiteral("OK Skogen\nannan rad"));
            Click(d, "BitBtn1");
            EXPECT_TRUE(d.isVisible());  // refused: the first line is taken
            EXPECT_EQ(Status(d), QString::fromUtf8("Etiketten \"OK Skogen\" finns redan registrerad. Måste vara unik."));
            EXPECT_EQ(beeper.count, 1);
            EXPECT_EQ(d.focusWidget(), memo);
            Shot(d, "label_dialog_refused");
            // The refused dialog is still open, so the step has to cancel it to hand control back
            // to the register.
            Click(d, "BitBtn2");
        });
    ShowEtikettRegister(&mainWindow);
    EXPECT_EQ(runner.unexpected + runner.unfinished, 0);
    EXPECT_FALSE(EtikettFileOpen);
    // The register has closed its file, so the label is looked up in the file opened anew.
    OpenEtikettFile();
    std::int32_t rec = 0;
    bool exists = false, end = false;
    SelectEtikett(FindRtn, "OK Skogen", rec, exists, end);
    ASSERT_TRUE(exists);
    // Each line is stored in the ANSI code page and ended by CR LF, the last one too, although the
    // typed text had no line break at its end.
    EXPECT_EQ(CurEtikett.Etk.view(), Ansi("OK Skogen\r\nBox 12\r\nÅby\r\n"));
    // One record in use means that the refused label left nothing behind.
    EXPECT_EQ(EtikettUsed(), 1);
    CloseEtikettFile();
}

TEST_F(LabelGiroDialogs, LabelFileThatCannotBeMadeOpensNoWindow) {
    // Neither folder of this path exists, so the register files can't be created in it.
    club->CurrentDataDir = dir.file("finns/inte");
    ShowEtikettRegister(nullptr);
    ShowGiroRegister(bankgiro, nullptr);
    EXPECT_EQ(runner.titles.size(), 0);
    EXPECT_EQ(runner.unexpected, 0);
    // The giro register was opened last and its message replaced the one from the label register.
    // That is why the label register is tried again below, with the message cleared.
    EXPECT_EQ(MessageLine.view(), "fel med girofilerna");
    MessageLine = "";
    ShowEtikettRegister(nullptr);
    EXPECT_EQ(MessageLine.view(), "fel med Etikettfilerna");

    // No club data: no data directory, so no file in the program's folder.
    InstallClubData(nullptr);
    MessageLine = "";
    ShowGiroRegister(plusgiro, nullptr);
    EXPECT_EQ(MessageLine.view(), "fel med girofilerna");
    ShowEtikettRegister(nullptr);
    EXPECT_EQ(MessageLine.view(), "fel med Etikettfilerna");
    EXPECT_EQ(runner.titles.size(), 0);
    // A bare file name is looked up in the working directory.
    EXPECT_FALSE(QFile::exists(QStringLiteral("Etikett.DAT")));
    EXPECT_FALSE(QFile::exists(QStringLiteral("giroP.DAT")));
}

TEST_F(LabelGiroDialogs, PictureChosenByClickingThePictureAndPrintedToPdf) {
    const std::string picture = dir.file("bild.png");
    QImage image(120, 60, QImage::Format_RGB32);
    image.fill(QColor(20, 120, 200));
    ASSERT_TRUE(image.save(QString::fromStdString(picture)));
    testsupport::ScriptedFileDialog files;
    files.answer = picture;
    files.Install();

    NewEtikettRec();
    TEtikettDlg model;
    TEtikettDlgView view(nullptr, model);
    view.show();
    // The release alone is enough to open the file dialog. It goes straight to the picture widget,
    // so the point is in that widget's own coordinates.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(view.picture(), &release);
    // Has to hold before requests[0] is read.
    ASSERT_EQ(files.requests.size(), 1u);
    EXPECT_NE(files.requests[0].filter.find("*.png"), std::string::npos);
    EXPECT_NE(files.requests[0].filter.find("*.jpg"), std::string::npos);
    // A picture label is kept as plain text, the word BITMAP followed directly by the path. The
    // text set further down replaces it, so that the print run is of a text label.
    EXPECT_EQ(view.memo()->toPlainText(), QString::fromStdString("BITMAP" + picture));
    EXPECT_FALSE(view.picture()->pixmap().isNull());
    Shot(view, "label_dialog_picture");

    // A text label printed twice from the dialog, three copies each: six labels.
    const QString pdf = PdfOn(1, "etiketter.pdf");
    LabelConfig->setEtcopies(3);
    view.memo()->SetMemoText("OK Skogen\r\nBox 12\r\n");
    view.copies()->setValue(2);
    view.printButton()->click();
    const std::string text = PdfText(pdf);
    std::size_t count = 0;
    // Starting again one character past each hit counts every occurrence: 2 from the dialog times
    // 3 from the setting gives 6.
    for (std::size_t at = text.find("OK Skogen"); at != std::string::npos; at = text.find("OK Skogen", at + 1)) ++count;
    EXPECT_EQ(count, 6u) << text;
    view.reject();
    EXPECT_TRUE(CurEtikett.Etk.empty());  // Cancel after printing restores
}

TEST_F(LabelGiroDialogs, EachGiroDialogShowsItsFormWithEveryFieldInPlace) {
    struct Case {
        Tgirotyp kind;
        const char* shot;
        const char* payee;
        const char* reference;
    } cases[] = {
        {plusgiro, "giro_plusgiro", "Edit3", nullptr},
        {postgiro, "giro_postgiro", "Edit3", "Edit1"},
        {bankgiro, "giro_bankgiro", "tillnamn1", nullptr},
    };
    for (const Case& c : cases) {
        // Each kind starts from a new record, which is filled before the dialog is built so that
        // the fields have something to show.
        NewGiroRec();
        CurGiro.Mottagare = "Orienteringsklubben Skogen";
        CurGiro.TillG = "5050-1055";
        CurGiro.AttBetala = "250";
        CurGiro.setMessage("Medlemsavgift 2025\r\nSenior\r\n");
        CurGiro.setPayer("Kalle Karlsson\r\nGatan 1\r\n123 45 Byn\r\n");
        TGiroDlg model(c.kind);
        TGiroDlgView view(nullptr, model);
        view.show();
        EXPECT_EQ(view.windowTitle(), ToQt(GiroDialogKindOf(c.kind)->caption));
        EXPECT_EQ(Find<QLineEdit>(view, c.payee)->text(), QStringLiteral("Orienteringsklubben Skogen"));
        EXPECT_EQ(view.findChild<QLineEdit*>("Edit1") != nullptr, c.reference != nullptr);
        EXPECT_EQ(qobject_cast<QSpinBox*>(view.input(GiroField::Amount))->value(), 250);
        EXPECT_EQ(qobject_cast<QSpinBox*>(view.input(GiroField::Amount))->singleStep(), 5);
        EXPECT_TRUE(Overlaps(view).isEmpty()) << c.shot << ": " << Overlaps(view).join(' ').toStdString();
        // findChildren goes through all levels, so the parent is checked: only a direct child's
        // geometry is in the window's coordinates.
        for (QWidget* w : view.findChildren<QWidget*>())
            if (!w->isWindow() && w->parentWidget() == &view) {
                EXPECT_TRUE(view.rect().contains(w->geometry())) << w->objectName().toStdString();
            }
        Shot(view, c.shot);
        view.reject();
    }
}

TEST_F(LabelGiroDialogs, GiroRegisterAddsAFormThroughTheDialogsChecks) {
    QWidget mainWindow;
    mainWindow.setWindowTitle(QStringLiteral("medlemszelm w64 240416"));
    runner
        .Then([&](QDialog& reg) {
            EXPECT_EQ(reg.windowTitle(), QStringLiteral("giroregister"));
            Click(reg, "newbtn");
            // The list shows the number filled up with dots to 16 characters, a blank, and then
            // the texts of Edit3 and Edit5 joined by an underscore.
            EXPECT_EQ(Lines(reg), QStringList{QStringLiteral("5050-1055....... Klubben_B")});
            Shot(reg, "giro_register");
            Click(reg, "closebtn");
        })
        .Then([&](QDialog& d) {
            EXPECT_EQ(d.objectName(), QStringLiteral("TplusgiroDlg"));
            Type(Find<QLineEdit>(d, "Edit3"), QStringLiteral("Klubben"));
            Type(Find<QLineEdit>(d, "Edit5"), QStringLiteral("B"));
            auto* giro = Find<QLineEdit>(d, "Edit2");
            // Differs from the accepted number only in its last digit. By the modulus 10 rule for
            // Swedish giro numbers 5050-1055 sums to 10, a multiple of ten, and 5050-1054 to 9.
            Type(giro, QStringLiteral("5050-1054"));
            Click(d, "BitBtn1");
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(Status(d), QString::fromUtf8("fel på gironummer"));
            EXPECT_EQ(d.focusWidget(), giro);
            EXPECT_EQ(beeper.count, 2);
            // Typed keys are added to what the field holds, so the refused number has to be
            // removed first.
            giro->clear();
            Type(giro, QStringLiteral("5050-1055"));
            Click(d, "BitBtn1");
        });
    ShowGiroRegister(plusgiro, &mainWindow);
    EXPECT_EQ(runner.unexpected + runner.unfinished, 0);
    EXPECT_FALSE(GiroFileOpen);
}

TEST_F(LabelGiroDialogs, TheClubsGiroTextIsEditedWithOnlyTheMessageOpen) {
    ClubGiroText g;
    g.kind = plusgiro;
    g.tillG = "5050-1055";
    g.mottagare = "OK Skogen";
    g.message = "Rad 1";
    runner.Then([&](QDialog& d) {
        auto* view = dynamic_cast<TGiroDlgView*>(&d);
        ASSERT_NE(view, nullptr);
        // Goes through all the fields; input gives null for one that this form lacks. Of the rest,
        // the message alone may be open.
        for (int i = 0; i < GiroFieldCount; ++i)
            if (QWidget* w = view->input(static_cast<GiroField>(i))) {
                EXPECT_EQ(w->isEnabled(), i == static_cast<int>(GiroField::Message)) << i;
            }
        EXPECT_FALSE(view->printButton()->isEnabled());
        EXPECT_TRUE(view->okButton()->isEnabled());
        EXPECT_EQ(d.focusWidget(), view->input(GiroField::Message));
        Shot(d, "giro_text_only");
        auto* memo = qobject_cast<FieldMemo*>(view->input(GiroField::Message));
        // Puts the cursor behind "Rad 1", so that the typed text follows it.
        memo->moveCursor(QTextCursor::End);
        Type(memo, QStringLiteral("\nRad 2"));
        view->okButton()->click();
    });
    ASSERT_TRUE(ShowDialogView(NoWindow, g));
    // OK writes the text back into g. Both lines now end in CR LF, although the message went in
    // without a line end.
    EXPECT_EQ(g.message, "Rad 1\r\nRad 2\r\n");
}

TEST_F(LabelGiroDialogs, AGiroFormPrintedFromItsDialogToPdf) {
    const QString pdf = PdfOn(10, "giro.pdf");  // "Giroblanketter"
    LabelConfig->setEtcopies(1);
    NewGiroRec();
    TGiroDlg model(bankgiro);
    TGiroDlgView view(nullptr, model);
    // The dialog is never shown here; the keys reach the fields all the same because Type sends
    // them directly.
    Type(view.input(GiroField::Mottagare), QStringLiteral("OK Skogen"));
    Type(view.input(GiroField::Message), QStringLiteral("Medlemsavgift 2025"));
    auto* amount = qobject_cast<QSpinBox*>(view.input(GiroField::Amount));
    amount->setValue(350);
    qobject_cast<QSpinBox*>(view.input(GiroField::Copies))->setValue(2);
    view.printButton()->click();
    const std::string text = PdfText(pdf);
    EXPECT_NE(text.find("OK Skogen"), std::string::npos) << text;
    EXPECT_NE(text.find("Medlemsavgift 2025"), std::string::npos);
    EXPECT_NE(text.find("350"), std::string::npos);
    view.reject();
    // Cancelling takes the typed payee out of the current record again, even though the form has
    // been printed.
    EXPECT_TRUE(CurGiro.Mottagare.empty());
}

} // namespace
