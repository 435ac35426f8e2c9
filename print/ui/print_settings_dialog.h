#pragma once
// The settings dialog "inställningar" over KonfigModel (print/print_settings.h):
// the pages "rapporter" and "etiketter", each with ten button-style tabs for
// its settings, the computer name, OK and a status bar. OK, Esc and the
// window's close button all save the settings shown.
#include <QAbstractButton>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <array>

#include "print/print_settings.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStatusBar;
class QTabWidget;

// One tab of a setting row: a button whose text (the setting's name) is drawn
// from its top-left corner and clipped to it, red while it is the active tab.
class SettingTab : public QAbstractButton {
    Q_OBJECT
public:
    SettingTab(QWidget* parent, const QString& item);
    QColor textColour() const;
    QSize sizeHint() const override;
    // The name as the tab shows it: whole, or cut with "…" where it is too long.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect TextRect() const;
    QString item_;  // fixes the tab's size
};

// Ten setting tabs in two rows.
class SettingTabRow : public QWidget {
    Q_OBJECT
public:
    explicit SettingTabRow(QWidget* parent);
    void SetTexts(const std::array<QString, 10>& texts);
    void SetCurrent(int tab);
    int current() const;
    SettingTab* tab(int i) const { return tabs_[static_cast<std::size_t>(i)]; }

signals:
    void tabClicked(int tab);

private:
    std::array<SettingTab*, 10> tabs_{};
    QButtonGroup* group_;
};

// An end picture: click to choose its file.
class PictureBox : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
    void SetImage(const QImage& image);
    const QImage& image() const { return image_; }

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage image_;
};

class TEKonfigDlg : public QDialog, private KonfigView {
    Q_OBJECT
public:
    explicit TEKonfigDlg(QWidget* owner);

    KonfigModel& model() { return model_; }
    QTabWidget* pageControl() const { return KonfigPageControl; }
    SettingTabRow* reportTabs() const { return RapportTabControl; }
    SettingTabRow* labelTabs() const { return EtikettTabControl; }
    // The text colour of page tab i (red while it is shown).
    QColor pageTabColour(int i) const;

    void done(int result) override;

private:
    // KonfigView
    void PutReportPage(const ReportPageValues& values) override;
    void PutLabelPage(const LabelPageValues& values) override;
    ReportPageValues TakeReportPage() override;
    LabelPageValues TakeLabelPage() override;
    bool ShowPictureFile(int k, const std::string& path) override;
    void ShowPictureResource(int k) override;
    void ShowNewMessage(std::string_view ansi) override;
    bool ChooseFont(FontRec& rec) override;
    bool ChoosePrinter(PrinterInfoBlock& rec) override;
    std::optional<std::string> ChoosePictureFile(const std::string& current) override;
    std::vector<std::string> PictureFormats() override;

    QWidget* BuildReportPage();
    QWidget* BuildLabelPage();
    void RefreshTabs();
    void ShowFonts(const std::array<QLineEdit*, 3>& edits, const PrinterInfoBlock& printer,
                   const std::array<std::string, 3>& texts);

    KonfigModel model_;
    bool closed_ = false;

    QTabWidget* KonfigPageControl = nullptr;
    QLineEdit* datornamn = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QStatusBar* StatusBarEKonfig = nullptr;

    SettingTabRow* RapportTabControl = nullptr;
    QLineEdit* rapportnamn = nullptr;
    QLineEdit* fottext = nullptr;
    QLineEdit* RaSkrivarval = nullptr;
    QPushButton* RapportDlgButton1 = nullptr;
    QPushButton* RapportDlgButton2 = nullptr;
    QSpinBox* RaKolumnEdit = nullptr;
    std::array<QLineEdit*, 3> RaFontEdits{};
    QTabWidget* PrBildPageControl = nullptr;
    std::array<PictureBox*, 5> PrBild{};
    std::array<QCheckBox*, 5> cbAktiv{};
    std::array<QSpinBox*, 5> PrBildSize{};

    SettingTabRow* EtikettTabControl = nullptr;
    QLineEdit* etikettnamn = nullptr;
    QLineEdit* EtSkrivarval = nullptr;
    QPushButton* etikettDlgBtn1 = nullptr;
    QPushButton* etikettDlgBtn2 = nullptr;
    QSpinBox* EtYmarg = nullptr;
    QSpinBox* EtXmarg = nullptr;
    QSpinBox* EtYh = nullptr;
    QSpinBox* EtXw = nullptr;
    QSpinBox* EtYdeln = nullptr;
    QSpinBox* EtXdeln = nullptr;
    QSpinBox* Etcopies = nullptr;
    QSpinBox* EtYn = nullptr;
    QSpinBox* EtXn = nullptr;
    std::array<QLineEdit*, 3> EtFontEdits{};
};

// The "konfig" command: the dialog, shown modally through RunDialog.
void RunKonfigDialog(QWidget* owner);
