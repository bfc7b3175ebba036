#pragma once

#include <QDialog>

namespace quillane {

// The print window: a fresh one for every press of Print, released when closed.
class TPrint1 : public QDialog {
    Q_OBJECT
public:
    explicit TPrint1(QWidget* parent = nullptr);
    ~TPrint1() override;
    void FormCreate();

protected:
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;
};

} // namespace quillane
