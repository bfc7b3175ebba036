#pragma once

#include <QWidget>

namespace quillane {

// The help window: one at a time, released when closed.
class THelpWin1 : public QWidget {
    Q_OBJECT
public:
    explicit THelpWin1(QWidget* parent = nullptr);
    ~THelpWin1() override;
    void FormCreate();

protected:
    void closeEvent(QCloseEvent* event) override;
};

} // namespace quillane
