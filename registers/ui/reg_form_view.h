#pragma once
// The generic register window: the list of a TERegFormDlg (registers/reg_form.h)
// in a fixed-pitch font, the buttons "&Ny", "&Ändra", "&Radera", "S&kriv" and
// "&Stäng", and a status bar with the counts, the latest message or the hint
// of the control under the mouse. Every command is the controller's; the
// window passes the clicks on and shows the lines and the status afterwards.
//
//   RegFormView view(form, owner, 54);  // fills the list (FormCreate)
//   RunDialog(view);                    // "&Stäng" and Esc close it with OK
//
// lineChars: the width of the register's lines in characters; the list is
// made wide enough for them (and for any longer line it holds).
#include <QDialog>

class QListView;
class QPushButton;
class QStatusBar;
class RegListModel;
class TERegFormDlg;

class RegFormView : public QDialog {
    Q_OBJECT
public:
    RegFormView(TERegFormDlg& form, QWidget* owner, int lineChars = 42);
    ~RegFormView() override;

    TERegFormDlg& form() { return form_; }
    QListView* list() const { return list_; }
    QStatusBar* statusBar() const { return status_; }
    QPushButton* newButton() const { return newbtn_; }
    QPushButton* changeButton() const { return changebtn_; }
    QPushButton* deleteButton() const { return deletebtn_; }
    QPushButton* printButton() const { return printbtn_; }
    QPushButton* closeButton() const { return closebtn_; }

    // The list and the status bar from the controller.
    void ShowController();

public slots:
    // Esc presses "&Stäng": the window closes with OK.
    void reject() override;

private:
    void Command(void (*run)(TERegFormDlg&));
    void SelectionFromView();
    void SelectionToView();
    void ShowStatusOfController();
    void FitListWidth(int lineChars);

    TERegFormDlg& form_;
    RegListModel* model_;
    QListView* list_;
    QStatusBar* status_;
    QPushButton *newbtn_, *changebtn_, *deletebtn_, *printbtn_, *closebtn_;
    bool syncing_ = false;
    int shownSerial_ = -1;
};
