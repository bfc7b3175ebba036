#pragma once

#include "editing/DisplayEffects.h"

#include <QImage>
#include <QList>
#include <QWidget>

namespace quillane {

// A picture control: owns one bitmap (copied by value; QImage shares pixels until written)
// and draws it with a scaling mode through the first enabled of its display effects.
class PictureControl : public QWidget {
    Q_OBJECT
public:
    enum class WrapMode { Fit, Stretch, Original };

    explicit PictureControl(QWidget* parent = nullptr);

    const QImage& Bitmap() const { return m_bitmap; }
    void setBitmap(const QImage& bitmap);
    QString TagString;

    WrapMode wrapMode() const { return m_wrapMode; }
    void setWrapMode(WrapMode mode);

    // The size the window gives the control; in Original mode it grows to the picture so
    // that the surrounding scroll box can scroll over it.
    void setDesignSize(QSize size);
    QSize designSize() const { return m_designSize; }

    // Effects in drawing-priority order; the control does not own them.
    void setEffects(const QList<DisplayEffect*>& effects);
    DisplayEffect* firstEnabledEffect() const;
    // What the view shows now (the first enabled effect applied), computed once per change.
    const QImage& displayImage() const;
    // Where the picture lands inside the control for the current mode.
    QRect pictureRect() const;
    // How many times the shown picture was computed (once per change, never per repaint).
    int displayComputations() const { return m_displayComputations; }

signals:
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void invalidateDisplay();
    void updateSize();

    QImage m_bitmap;
    WrapMode m_wrapMode = WrapMode::Fit;
    QSize m_designSize;
    QList<DisplayEffect*> m_effects;
    mutable QImage m_display;
    mutable bool m_displayValid = false;
    mutable int m_displayComputations = 0;
    mutable QImage m_scaled; // the display scaled to the last target size
};

} // namespace quillane
