#pragma once

#include <QWidget>

namespace quillane {

// The crop window: exists while CROP_FLG is set; released when closed.
class TCropPict1 : public QWidget {
    Q_OBJECT
public:
    explicit TCropPict1(QWidget* parent = nullptr);
    ~TCropPict1() override;
    void FormCreate();

protected:
    void closeEvent(QCloseEvent* event) override;
};

} // namespace quillane
