#pragma once
// The two about boxes that the "info" button shows, one or the other.
#include <QDialog>

class QLabel;
class QRadioButton;

// The plain box: program, version, maker line and the memory summary.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* owner);
    QLabel* comments() const { return Comments_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    QLabel* ProgramIcon_;
    QLabel* ProductName_;
    QLabel* Version_;
    QLabel* Maker_;
    QLabel* Comments_;
    QLabel* LogoIcon_;
};

// The product-family box: the maker's products and links; a click on its
// background closes it.
class TAboutBoxX : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBoxX(QWidget* owner);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};
