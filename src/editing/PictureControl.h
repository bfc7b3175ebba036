#pragma once

#include "editing/AnimationPlayer.h"
#include "editing/DisplayEffects.h"
#include "editing/PendingPicture.h"
#include "editing/ScreenColour.h"
#include "editing/WorkingView.h"
#include "platform/pixels/Pyramid.h"

#include <QImage>
#include <QList>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <memory>
#include <optional>

namespace quillane {

// A picture control: owns one bitmap (copied by value; QImage shares pixels until written)
// and draws it with a scaling mode through the first enabled of its display effects.
//
// The bitmap may be pending: a picture still being made on another thread, shown meanwhile
// through a preview at the resolution of the screen. Bitmap() is the only way to the pixels
// and it waits for a pending picture, so no reader ever sees anything but the exact latest
// picture; only the drawing uses the preview.
class PictureControl : public QWidget, public WorkingView {
    Q_OBJECT
public:
    // Fit, Stretch and Original are the designed modes. Zoom shows the picture at zoom()
    // screen pixels per picture pixel, centred where it is smaller than the design size.
    enum class WrapMode { Fit, Stretch, Original, Zoom };

    explicit PictureControl(QWidget* parent = nullptr);
    ~PictureControl() override;

    // The picture, waiting for it first when it is still being made.
    const QImage& Bitmap() const;
    // A new picture; a pending one it replaces is cancelled.
    void setBitmap(const QImage& bitmap);
    // A picture of a live stream (a camera frame): the same as setBitmap() for every reader,
    // but the view scales it with a quick two-tap filter that keeps up with the stream; once
    // no new picture has come for StillMs, the last one is redrawn with the smooth scale.
    void setLiveBitmap(const QImage& bitmap);
    static constexpr int StillMs = 200;
    // A picture still being made, shown through `preview` meanwhile, which stands for the
    // part `previewRegion` of it (in the picture's pixels): the whole picture reduced in the
    // scaled modes, the part on screen pixel for pixel when unscaled.
    // A draft preview gives way to the picture once it is made.
    void setPendingBitmap(std::shared_ptr<PendingPicture> pending, const QImage& preview,
                          QRect previewRegion, bool draft = false);
    // Lets the computation of a pending picture stop for now, when a newer one is about to
    // replace it and needs the cores first; a reader still gets it (computed then).
    void pausePendingWork();
    bool hasPendingBitmap() const { return bool(m_pending); }
    // The picture's size, known without waiting for a pending picture.
    QSize pictureSize() const;
    QString TagString;

    // The device pixels a whole picture shown now would take at most: what a draft of a new
    // picture needs. None when pictures are shown at their own size or the view is hidden.
    QSize wholePictureCover() const;

    // WorkingView: where a preview of a picture of `size` would be drawn (none when the view
    // is hidden or shows the picture at about its own resolution or larger), and the working
    // picture shown, pending or not.
    std::optional<PreviewArea> previewArea(QSize size) const override;
    void showWorking(const PictureCopy& picture) override;
    void showLive(const QImage& frame) override { setLiveBitmap(frame); }
    // Plays the animation whose first frame is the picture, until the next picture comes; the
    // frames are shown in its place, and Bitmap() stays the picture.
    void playAnimation(const QString& path) override;
    AnimationPlayer& animation() { return *m_animation; }

    WrapMode wrapMode() const { return m_wrapMode; }
    void setWrapMode(WrapMode mode);
    // The scale the picture is shown at now, in any mode (screen pixels per picture pixel).
    double shownScale() const;
    double zoom() const { return m_zoom; }
    // Shows the picture at `scale` (kept within the zoom limits), in Zoom mode, in a view of
    // `view` (the scroll box's inner size; the design size when empty).
    void setZoom(double scale, QSize view = QSize());
    QSize zoomView() const;
    // A rectangle given in picture pixels, where it lies in the control: in the designed
    // modes the crop frame and the crop effect are given in the control's own pixels, which
    // are the picture's in Zoom mode before scaling.
    QRect mapFromPicture(const QRect& rect) const;
    // Whether the reduced copies for the zoomed-out view are ready (they are made in the
    // background); the memory they take.
    bool pyramidReady() const;
    qint64 pyramidBytes() const { return m_pyramid.reducedBytes(); }

    // The size the window gives the control; in Original mode it grows to the picture so
    // that the surrounding scroll box can scroll over it.
    void setDesignSize(QSize size);
    QSize designSize() const { return m_designSize; }

    // Effects in drawing-priority order; the control does not own them.
    void setEffects(const QList<DisplayEffect*>& effects);
    DisplayEffect* firstEnabledEffect() const;
    // What the view shows now (the first enabled effect applied, converted from the
    // picture's colour space for the screen), computed once per change.
    const QImage& displayImage() const;
    // Where the picture lands inside the control for the current mode.
    QRect pictureRect() const;
    // How many times the shown picture was computed (once per change, never per repaint).
    int displayComputations() const { return m_displayComputations; }

signals:
    void doubleClicked();
    // A double click with Ctrl held, which is not the designed double click.
    void controlDoubleClicked();
    void zoomChanged(double scale);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void invalidateDisplay();
    void showAnimationFrame(const QImage& frame);
    void stopAnimation();
    void updateSize();
    QRect rectFor(QSize picture) const;
    void dropPending();
    void settlePending() const;
    void pendingReady(const PendingPicture* pending);
    void dropPreview();
    void settleLive();
    void placeCropFrames();
    void paintZoomed(QPainter& painter, const QRect& exposed, const QImage& shown);
    void buildPyramidFor(const QImage& shown);
    void cancelPyramid();

    mutable QImage m_bitmap;
    mutable std::shared_ptr<PendingPicture> m_pending;
    mutable QImage m_preview;
    QRect m_previewRegion;
    bool m_previewDraft = false;
    WrapMode m_wrapMode = WrapMode::Fit;
    QSize m_designSize;
    QList<DisplayEffect*> m_effects;
    mutable QImage m_display;
    mutable ScreenColour m_screen;
    mutable bool m_displayValid = false;
    mutable int m_displayComputations = 0;
    mutable QImage m_scaled; // the display scaled to the last target size
    bool m_live = false;     // the picture is a live one, scaled quickly
    AnimationPlayer* m_animation;
    QImage m_frame; // the animation's frame shown in the picture's place, if any
    QTimer* m_stillTimer;
    double m_zoom = 1;
    QSize m_zoomView;
    PicturePyramid m_pyramid;
    qint64 m_pyramidKey = 0;      // the display picture the pyramid was made from
    qint64 m_pyramidBuilding = 0; // the one being made now, if any
    std::shared_ptr<std::atomic<bool>> m_pyramidCancel;
};

} // namespace quillane
