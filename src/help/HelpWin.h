#pragma once

#include "help/HelpHost.h"
#include "help/HelpTopics.h"

#include <QWidget>

class QListWidget;
class QPushButton;
class QTextEdit;

namespace quillane {

class CalloutPanel;

// The help window: six topics of fixed text, opened at the topic that fits the window that
// asked; a contents list moves among the three general topics. Modeless, one at a time,
// released when closed.
class THelpWin1 : public QWidget {
    Q_OBJECT
public:
    // `callers`: who asked for help since the last help window was made; the window opens
    // at the topic of the last of them, or else of the main window's tab.
    THelpWin1(HelpHost& host, HelpTopics::Callers callers, QWidget* parent = nullptr);
    ~THelpWin1() override;

    void FormCreate();
    void FormResize();
    void ContentBtnClick();
    void ListBox1DblClick();
    void NextBtnClick();
    void PreviousBtnClick();
    void Memo1DblClick();

    // The size of the text's font, in pixels; 14 in a new window.
    int memoFontSize() const { return m_fontSize; }
    // The lines Memo1 shows, one per stored line.
    QStringList memoLines() const;

    QWidget* ToolBar1;
    QPushButton* PreviousBtn;
    QPushButton* NextBtn;
    QPushButton* ContentBtn;
    QTextEdit* Memo1;
    CalloutPanel* CalloutPanel1;
    QListWidget* ListBox1;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void ShowTopic(int topic);
    int selectedEntry() const; // -1: none
    void applyFontSize();

    HelpHost& m_host;
    HelpTopics::Callers m_callers;
    int m_fontSize = 14;
};

// The program-wide reference to the help window that exists, if any, and whether one exists.
inline THelpWin1* HelpWin1 = nullptr;
inline bool HELPWIN_FLG = false;

// What every Help command does: creates a help window when none exists, opening at the
// topic `callers` choose, and clears them (they only ever tell a new window); then shows it
// without blocking and brings it forward. An existing window keeps its topic, and the callers
// are kept for the next new one.
THelpWin1* showHelpWindow(HelpHost& host, HelpTopics::Callers& callers);

} // namespace quillane
