#include "help/HelpWin.h"

#include <QCloseEvent>

namespace quillane {

THelpWin1::THelpWin1(HelpHost& host, QWidget* parent) : QWidget(parent), m_host(host) {
    setObjectName(QStringLiteral("HelpWin1"));
    setWindowTitle(QStringLiteral("Quillane Help"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(448, 435);
    HelpWin1 = this;
    FormCreate();
}

THelpWin1::~THelpWin1() {
    if (HelpWin1 == this)
        HelpWin1 = nullptr;
}

void THelpWin1::FormCreate() {
    m_host.state().HELPWIN_FLG = true;
}

void THelpWin1::closeEvent(QCloseEvent* event) {
    m_host.state().HELPWIN_FLG = false;
    event->accept();
}

} // namespace quillane
