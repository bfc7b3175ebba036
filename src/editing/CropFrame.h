#pragma once

#include <QWidget>

namespace quillane {

// The crop frame over the picture view: an outline without fill, half transparent, that
// lets every click through to the view.
class CropFrame : public QWidget {
    Q_OBJECT
public:
    explicit CropFrame(QWidget* parent = nullptr);
    // Places the frame; a width or height that is not positive gives a frame without area.
    void place(int left, int top, int width, int height);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace quillane
