#pragma once

#include "help/HelpHost.h"

#include <QWidget>

namespace quillane {

// The help window: one at a time, released when closed.
class THelpWin1 : public QWidget {
    Q_OBJECT
public:
    explicit THelpWin1(HelpHost& host, QWidget* parent = nullptr);
    ~THelpWin1() override;
    void FormCreate();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    HelpHost& m_host;
};

// The program-wide reference to the help window that exists, if any.
inline THelpWin1* HelpWin1 = nullptr;

} // namespace quillane
