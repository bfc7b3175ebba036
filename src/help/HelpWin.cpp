#include "help/HelpWin.h"
#include "app/QuillaneMain.h"

#include <QCloseEvent>

namespace quillane {

THelpWin1::THelpWin1(QWidget* parent) : QWidget(parent) {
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
    Main1->HELPWIN_FLG = true;
}

void THelpWin1::closeEvent(QCloseEvent* event) {
    Main1->HELPWIN_FLG = false;
    event->accept();
}

} // namespace quillane
