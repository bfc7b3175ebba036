#include "crop/CropPict.h"
#include "app/QuillaneMain.h"

#include <QCloseEvent>

namespace quillane {

TCropPict1::TCropPict1(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("CropPict1"));
    setWindowTitle(QStringLiteral("Form1"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(382, 244);
    CropPict1 = this;
    FormCreate();
}

TCropPict1::~TCropPict1() {
    if (CropPict1 == this)
        CropPict1 = nullptr;
}

void TCropPict1::FormCreate() {
    Main1->CROP_FLG = true;
}

void TCropPict1::closeEvent(QCloseEvent* event) {
    Main1->CROP_FLG = false;
    event->accept();
}

} // namespace quillane
