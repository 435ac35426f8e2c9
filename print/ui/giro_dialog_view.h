#pragma once
// The giro form dialog on a TGiroDlg (print/giro_dialog.h): a picture of the
// kind's pre-printed form with the edits placed where the form has its
// fields, the copies to print, "utskrift", "ok" and "avbryt", and a status
// bar with the hints and the checks' messages. One window for every kind;
// the kind's row of the dialog table names its controls.
#include <QDialog>

#include <array>

#include "print/giro_dialog.h"

class QPushButton;
class QSpinBox;

class TGiroDlgView : public QDialog {
    Q_OBJECT
public:
    TGiroDlgView(QWidget* owner, TGiroDlg& model);

    // The input of a field (nullptr when the kind has none).
    QWidget* input(GiroField f) const { return inputs_[static_cast<std::size_t>(f)]; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* printButton() const { return print_; }

public slots:
    void reject() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void TakeInputs();
    void Ok();
    void Print();

    TGiroDlg& model_;
    std::array<QWidget*, GiroFieldCount> inputs_{};
    QPushButton *ok_, *cancel_, *print_;
};

bool ShowGiroDialog(QWidget* owner, TGiroDlg& model);

// Installs the giro dialog as the view of TGiroDlg and, through it, the
// club dialog's giro-text editor (its "girotext" button). The program calls
// it once at start, after InstallRegisterDialogViews().
void InstallGiroDialogViews();
