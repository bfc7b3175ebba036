#include "options/SetOptions.h"
#include "app/QuillaneMain.h"

namespace quillane {

TSetOptn1::TSetOptn1(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("SetOptn1"));
    setWindowTitle(QStringLiteral("Quillane Options"));
    resize(320, 480);
    SetOptn1 = this;
    FormCreate();
}

void TSetOptn1::FormCreate() {
    Main1->OPTIONS_FLG = true;
}

} // namespace quillane
