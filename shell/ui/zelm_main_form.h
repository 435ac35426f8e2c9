#pragma once
// TZelmMainForm: the base class of the program's main window. It holds what
// does not depend on the club data: the configuration slot and the data
// directory, the form scale and the window's place, the message history, the
// information bars, the buttons, the link labels, the "xregister" menu, the
// background picture and the program's cursor.
//
// A derived window (the main window):
//   constructor: its own menus on menuBar(), then ProgramInit(OwnAppSlot),
//                the club data, its own status, ZelmFormCreate() last;
//   destructor:  the club data's end, ProgramExit(), ZelmFormDestroy() last;
//   after every command: xMyMsgUpdate() (or its own update that ends with it);
//   data status: SetDataStatusText(); the "xregister" menu's availability:
//   SetRegisterMenuEnabled().
// It may override buttonDataLibClick (wrapping the base choice, which only
// changes the data directory in use) and infobuttonClick.
#include <QMainWindow>

#include <string>
#include <string_view>
#include <vector>

#include "base/shared_types.h"
#include "shell/zelm_main.h"

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QSpinBox;
class QStatusBar;
class LinkLabel;

// An information bar: a raised, centred caption and the value beside it.
class InfoBar : public QWidget {
public:
    InfoBar(QWidget* parent, const char* name, std::string_view caption, std::string_view hint);
    void SetValue(const QString& text);
    QString value() const;
    QLabel* captionPanel() const { return caption_; }
    QLabel* valuePanel() const { return value_; }
    void SetCaptionWidth(int w);

private:
    QLabel* caption_;
    QLabel* value_;
};

class TZelmMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TZelmMainForm(QWidget* parent = nullptr);
    ~TZelmMainForm() override;

    // --- start and end, in this order ---
    // Configuration (slot, data directory), the message line, the bars.
    void ProgramInit(AppSlot slot);
    // Place, scale and layout, background, cursor, owner stack.
    void ZelmFormCreate();
    // Data directory, club, scale and place into the configuration; writes it.
    void ProgramExit();
    void ZelmFormDestroy();

    // --- status ---
    // Pushes a text (Windows-1252) into the message history.
    void doStatusBar(std::string_view ansi);
    // Shows MessageLine in the history when it changed, and merges the
    // "xregister" menu behind the window's own menus.
    void xMyMsgUpdate();
    // Data directory, report and label setting into their bars.
    void ShowSettingsInStatusBars();
    // The value of the "aktuella data" bar (Windows-1252, cut to 255).
    void SetDataStatusText(std::string_view ansi);
    // Enables the "xregister" menu and its items.
    void SetRegisterMenuEnabled(bool on);

    // --- commands ---
    void closeExecute();
    void infoExecute();
    // Opens a web or mail address; a failure only beeps.
    bool doTheClick(const std::string& address);

    const MessageHistory& history() const { return history_; }
    QMenu* registerMenu() const { return xregister_; }
    QStatusBar* messageBar() const { return emainstatusbar1_; }
    // The scale the spin box holds now (typed text included).
    int scaleSetting() const;

protected:
    virtual void buttonDataLibClick();
    virtual void infobuttonClick();
    // The giro registers of the kinds plusgiro, postgiro and bankgiro and the
    // label register, each followed by xMyMsgUpdate.
    virtual void plusgiroMenuClick();
    virtual void postgiroMenuClick();
    virtual void bankgiroMenuClick();
    virtual void etikettMenuClick();
    void editbuttonClick();

    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildControls();
    void BuildMenu();
    void ScaleMainLayout();
    void PlaceControls(int s);
    void ChooseBackground();
    void ShowHistory();
    void ApplyAnchors();
    // True once a register window of that kind is part of the program.
    static bool RegisterWindowPresent(int kind);

    MessageHistory history_;
    QWidget* client_ = nullptr;
    QStatusBar* emainstatusbar1_ = nullptr;
    QLabel* panels_[MessageHistory::Panels] = {};
    InfoBar* datadirstatusbar_ = nullptr;
    InfoBar* PrEnvStatusbar_ = nullptr;
    InfoBar* etikettenvstatusbar_ = nullptr;
    InfoBar* datastatusbar_ = nullptr;
    QPushButton* buttonDataLib_ = nullptr;
    QPushButton* buttonKonfig_ = nullptr;
    QPushButton* editbutton_ = nullptr;
    QPushButton* infobutton_ = nullptr;
    QPushButton* quitbutton_ = nullptr;
    QSpinBox* EditFormScale_ = nullptr;
    LinkLabel* Label1_ = nullptr;
    LinkLabel* Label2_ = nullptr;
    LinkLabel* Label5_ = nullptr;
    QLabel* backgrounds_[12] = {};
    QMenu* xregister_ = nullptr;
    QAction* registerItems_[4] = {};
    bool registerMenuOn_ = true;
    bool ownerPushed_ = false;
    bool showingTip_ = false;
    QString tip_;  // the control's hint the first panel shows while showingTip_

    struct Anchor {
        QWidget* w;
        QRect base;
        bool left, top, right, bottom;
    };
    std::vector<Anchor> anchors_;
    QSize anchorBase_;
};
