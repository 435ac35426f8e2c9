#pragma once
// The grid viewer window "Tgridform": the table of one screen report (its
// heads as a header row that stays in view while the rows scroll, the first
// column on the fixed-cell colour, marked heading rows drawn with the column
// heads), a close button "stäng", a status bar, and the group "export" with
// "skriv", "htm", "xml/xslt", "pdf" and "jpg". Not modal: several viewers
// may stay open. Filled through the report interface of print/grid_view.h.
#include <QWidget>

#include "print/grid_view.h"

class QGroupBox;
class QPushButton;
class QStatusBar;
class QTableView;
class GridTableModel;

class Tgridform : public QWidget, public GridWindow {
    Q_OBJECT
public:
    // owner: the window that owns the viewer (it is freed with it).
    explicit Tgridform(QWidget* owner);
    ~Tgridform() override;

    GridModel& Model() override { return grid_; }
    void ShowStatus(std::string_view text) override;
    void ShowViewer() override;

    // Takes the model's rows, columns and widths into the view.
    void Refresh();

    QTableView* estringgrid = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QPushButton* printBtn = nullptr;
    QPushButton* bnHtm = nullptr;
    QPushButton* bnXml = nullptr;
    QPushButton* bnPdf = nullptr;
    QPushButton* bnJpg = nullptr;

public Q_SLOTS:
    void printBtnClick();
    void webdokumenthtm1Click();
    void extendedmarkuplanguagexml1Click();
    void bnPdfClick();
    void bnJpgClick();
    void BitBtn1Click();

private:
    // Wide and high enough for every column and row, within the screen's
    // available room (never below the first size), over the middle of the owner.
    void FitToTable();

    GridModel grid_;
    GridTableModel* table_ = nullptr;
    bool cursorSaved_ = false;
    friend void InstallGridViewer();
};

// Installs the viewer window as the report interface's window and the Qt
// picture encoder of the PDF export.
void InstallGridViewer();
