#pragma once
// The club dialog's window over ClubDialogController
// (registers/club_dialog.h). Controls by name: "edklubb", "edCat1".."edCat5",
// "edCatAvg1".."edCatAvg5", "edElitavg", "edUngdavg", "edOtheravg",
// "edStartlisteavg", "edResultatavg", "edPostgiro", "edBankgiro", "rbUsePG",
// "rbUseBG", "GiroButton", "cbMedllicens", "comboMtabell", the read-only
// "edKlubbadress", "edStartlistemott", "edresultatlistemott",
// "edklubbkassor" with their buttons "klubbadressBtn", "startlisteBtn",
// "resultatBtn", "kassorBtn", and "ok", "cancel", "StatusBar1".
#include <QDialog>

#include "registers/club_dialog.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QPushButton;

class ClubDialog : public QDialog {
    Q_OBJECT
public:
    ClubDialog(QWidget* owner, ClubDialogController& controller);

private:
    void AmountEdited(AmountEdit which, QLineEdit* edit);
    void EditAddress(ClubAddress which);
    void EditGiroText();
    void Ok();

    ClubDialogController& c_;
    QLineEdit* klubb_;
    QLineEdit* categoryName_[MaxFeeCategories];
    QLineEdit* postgiro_;
    QLineEdit* bankgiro_;
    QRadioButton* usePostgiro_;
    QRadioButton* useBankgiro_;
    QCheckBox* licens_;
    QComboBox* badgeTable_;
    QLineEdit* addressLine_[4];
    QPushButton* ok_;
};

// Shows the dialog modally (through RunDialog) on the controller; true when
// it ended with OK (the controller's Ok succeeded).
bool ShowClubDialog(QWidget* owner, ClubDialogController& controller);

// The main window's "&ny" (add) and "&ändra" (change) club commands: the club
// dialog on the installed club data with this window. True on OK.
bool ShowInfoDialog(QWidget* owner, bool add);
