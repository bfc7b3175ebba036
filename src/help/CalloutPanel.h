#pragma once

#include <QWidget>

namespace quillane {

// A panel drawn as a speech bubble whose pointer sticks out of its bottom edge; children are
// laid out by the owner inside the body above the pointer.
class CalloutPanel : public QWidget {
    Q_OBJECT
public:
    explicit CalloutPanel(QWidget* parent = nullptr);

    static constexpr int kPointerWidth = 23;
    static constexpr int kPointerLength = 15;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace quillane
