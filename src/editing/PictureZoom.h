#pragma once

#include <QObject>
#include <QPoint>
#include <QPointF>

class QLabel;
class QScrollArea;

namespace quillane {

class PictureControl;

// Zoom and pan of the picture view, as display settings: they change how the working picture
// is shown, never its pixels. The wheel zooms in steps about the point under the cursor; a
// drag with the left button moves a picture larger than the view; the zoom level shows in a
// small label in the view's corner, which a screen reader reads too.
class PictureZoom : public QObject {
    Q_OBJECT
public:
    PictureZoom(QScrollArea* view, PictureControl* picture);

    void zoomIn();
    void zoomOut();
    // The whole picture in the view, small pictures enlarged too.
    void fit();
    // One picture pixel per device pixel.
    void actualPixels();
    // Zooms to `scale` keeping the picture point under `anchor` (a point of the view's
    // viewport) where it is.
    void zoomAbout(double scale, QPointF anchor);
    // The label that tells the zoom level ("150 %").
    QLabel* levelLabel() const { return m_level; }
    static QString levelText(double scale);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointF viewCentre() const;
    bool scrollable() const;
    void showLevel(double scale);
    void placeLevel();

    QScrollArea* m_view;
    PictureControl* m_picture;
    QLabel* m_level;
    int m_wheelRest = 0; // wheel turns smaller than a step, kept for the next event
    bool m_dragging = false;
    QPoint m_dragFrom;
};

} // namespace quillane
