#pragma once
// The competition dialog ("tävlingsregister"): the competition's name and
// organiser, its four dates with their weekdays and date buttons, the fees,
// the licence and watchdog marks, the organiser's giro and address, the
// badge table, the organiser's web page, the two entries buttons, OK and
// Cancel, and a status bar for the checks' messages and the hints.
// The logic is TtvlDlg's (registers/competition_dialog.h); the window keeps
// its edits and the controller's texts the same. Cancel, Esc and the
// window's close button all end in reject(), which restores the competition.
//
// Controls by name: the edits of SpecOf(f).name, "ptdatum", "padatum",
// "pldatum", "pedatum", "cbLicens", "cbVakthund", "rbPostgiro",
// "rbBankgiro", "btnAdress", "comtabell", "BitBtn3" (www), "btnIanm1",
// "btnLanm", "imgAnmExists", "ok", "cancel", "StatusBar1".
#include <QDialog>

#include <array>

#include "registers/competition_dialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QToolButton;

class TtvlDlgView : public QDialog {
    Q_OBJECT
public:
    TtvlDlgView(TtvlDlg& dialog, QWidget* owner);

    TtvlDlg& controller() { return dlg_; }
    QLineEdit* edit(TvlField f) const { return edits_[static_cast<std::size_t>(f)]; }
    QToolButton* dateButton(TvlDate d) const { return dateButtons_[static_cast<std::size_t>(d)]; }
    QPushButton* anmalButton() const { return anmal_; }
    QPushButton* laganmalButton() const { return laganmal_; }
    QPushButton* adressButton() const { return adress_; }
    QPushButton* wwwButton() const { return www_; }
    QComboBox* badgeTableBox() const { return badgeTable_; }
    QLabel* entriesPicture() const { return picture_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }
    QStatusBar* statusBar() const { return status_; }

    // The right-click menu of an edit as it would open now (the caller owns it).
    QMenu* MakePopupMenu(TvlField f);

public slots:
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Ok();
    void ShowTexts();
    void ShowButtons();
    void ShowStatusOfController();
    void FocusOnFault();
    void Edited(TvlField f);
    void PickDate(TvlDate d);
    void Entries(bool team);

    TtvlDlg& dlg_;
    std::array<QLineEdit*, TvlFieldCount> edits_{};
    std::array<QToolButton*, 4> dateButtons_{};
    QCheckBox* licens_;
    QCheckBox* vakthund_;
    QRadioButton* postgiro_;
    QRadioButton* bankgiro_;
    QComboBox* badgeTable_;
    QPushButton* adress_;
    QPushButton* www_;
    QPushButton* anmal_;
    QPushButton* laganmal_;
    QLabel* picture_;
    QPushButton* ok_;
    QPushButton* cancel_;
    QStatusBar* status_;
    int shownSerial_ = 0;
    // While the focus goes back to a refused fee, the focus changes on the
    // way check nothing again.
    QLineEdit* refocusing_ = nullptr;
};
