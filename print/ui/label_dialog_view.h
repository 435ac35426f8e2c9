#pragma once
// The label dialog ("etikett") on a TEtikettDlg (print/label_register.h): the
// label's text in a memo, its picture below (a click chooses a picture), the
// number of copies and "S&kriv", OK and Cancel, and a status bar with hints.
#include <QDialog>

class FieldMemo;
class QLabel;
class QPushButton;
class QSpinBox;
class TEtikettDlg;

class TEtikettDlgView : public QDialog {
    Q_OBJECT
public:
    TEtikettDlgView(QWidget* owner, TEtikettDlg& model);

    FieldMemo* memo() const { return memo_; }
    QLabel* picture() const { return picture_; }
    QSpinBox* copies() const { return copies_; }
    QPushButton* printButton() const { return printbtn_; }
    // The picture chooser (what a click on the picture does).
    void Image1Click();

public slots:
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Ok();
    void Print();
    void ShowEtikettText();
    void ShowEtikettPicture();

    TEtikettDlg& model_;
    FieldMemo* memo_;
    QLabel* picture_;
    QSpinBox* copies_;
    QPushButton* printbtn_;
};

// Runs the dialog modally; true on OK.
bool ShowEtikettDialog(QWidget* owner, TEtikettDlg& model);
