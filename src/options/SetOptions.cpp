#include "options/SetOptions.h"

namespace quillane {

TSetOptn1::TSetOptn1(OptionsHost& host, QWidget* parent) : QDialog(parent), m_host(host) {
    setObjectName(QStringLiteral("SetOptn1"));
    setWindowTitle(QStringLiteral("Quillane Options"));
    resize(320, 480);
    SetOptn1 = this;
    FormCreate();
}

void TSetOptn1::FormCreate() {
    m_host.state().OPTIONS_FLG = true;
}

} // namespace quillane
