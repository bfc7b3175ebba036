#pragma once

#include <QWidget>

namespace quillane {

class PictureControl;

// The crop frame over the picture view: an outline without fill, half transparent, that
// lets every click through to the view.
class CropFrame : public QWidget {
    Q_OBJECT
public:
    explicit CropFrame(QWidget* parent = nullptr);
    // Places the frame; a width or height that is not positive gives a frame without area.
    // Over a zoomed view the place is in the picture's pixels, and the frame follows the zoom.
    void place(int left, int top, int width, int height);
    // Takes its place on `view` again, after the view's zoom changed.
    void follow(const PictureControl& view);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect m_place;
};

} // namespace quillane
