#include "printing/PrintPict.h"

#include <QCloseEvent>

namespace quillane {

TPrint1::TPrint1(PrintHost& host, QWidget* parent) : QDialog(parent), m_host(host) {
    setObjectName(QStringLiteral("Print1"));
    setWindowTitle(QStringLiteral("Print Picture"));
    setAttribute(Qt::WA_DeleteOnClose);
    Print1 = this;
    FormCreate();
}

TPrint1::~TPrint1() {
    if (Print1 == this)
        Print1 = nullptr;
}

void TPrint1::FormCreate() {
    m_host.state().PRINT_FLG = true;
}

void TPrint1::closeEvent(QCloseEvent* event) {
    m_host.state().PRINT_FLG = false;
    event->accept();
}

// Escape and reject() end a dialog without a close event: the flag must follow every way out.
void TPrint1::done(int result) {
    m_host.state().PRINT_FLG = false;
    QDialog::done(result);
}

} // namespace quillane
