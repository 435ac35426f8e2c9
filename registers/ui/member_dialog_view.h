#pragma once
// The member dialog ("medlemsregister"): one labelled edit per member field,
// OK and Cancel, and a status bar for the checks' messages and the hints.
// The logic is TmedlDlg's (registers/member_dialog.h); the window keeps its
// edits and the controller's texts the same, rebuilds the key when a name,
// the address or the personal number loses the focus, and opens the
// right-click menus of recent values.
#include <QDialog>

#include <array>

#include "registers/member_dialog.h"

class QLineEdit;
class QMenu;
class QPushButton;
class QStatusBar;

class TmedlDlgView : public QDialog {
    Q_OBJECT
public:
    TmedlDlgView(TmedlDlg& dialog, QWidget* owner);

    TmedlDlg& controller() { return dlg_; }
    QLineEdit* edit(MedlField f) const { return edits_[static_cast<std::size_t>(f)]; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }
    QStatusBar* statusBar() const { return status_; }

    // The right-click menu of an edit as it would open now (the caller owns it).
    QMenu* MakePopupMenu(MedlField f);

public slots:
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Ok();
    void ShowTexts();
    void Edited(MedlField f);

    TmedlDlg& dlg_;
    std::array<QLineEdit*, MedlFieldCount> edits_{};
    QPushButton* ok_;
    QPushButton* cancel_;
    QStatusBar* status_;
};
