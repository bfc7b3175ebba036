#pragma once

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <optional>

namespace quillane {

// One display effect of the picture view: it changes how the working picture is shown, never
// its pixels. The view draws through the first enabled effect of its list only.
class DisplayEffect : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    bool Enabled() const { return m_enabled; }
    void setEnabled(bool enabled);

    // The shown pixels for a picture; the default shows it unchanged.
    virtual QImage apply(const QImage& picture) const { return picture; }
    // The part of the view's drawing that stays visible; none: all of it.
    virtual std::optional<QRect> clipRect() const { return std::nullopt; }

signals:
    void changed();

protected:
    void notify() { emit changed(); }

protected:
    mutable QImage m_buffer; // the last result, reused for the next one

private:
    bool m_enabled = true;
};

class ContrastEffect : public DisplayEffect {
    Q_OBJECT
public:
    using DisplayEffect::DisplayEffect;
    float Brightness = 0;
    float Contrast = 1;
    QImage apply(const QImage& picture) const override;
};

class HueAdjustEffect : public DisplayEffect {
    Q_OBJECT
public:
    using DisplayEffect::DisplayEffect;
    float Hue = 0;
    QImage apply(const QImage& picture) const override;
};

class BlurEffect : public DisplayEffect {
    Q_OBJECT
public:
    using DisplayEffect::DisplayEffect;
    float Softness = 0.3f;
    QImage apply(const QImage& picture) const override;
};

// Shows only the part of the view's drawing inside the rectangle from LeftTop to RightBottom.
class CropEffect : public DisplayEffect {
    Q_OBJECT
public:
    using DisplayEffect::DisplayEffect;
    void setRect(QPoint leftTop, QPoint rightBottom);
    QPoint LeftTop() const { return m_leftTop; }
    QPoint RightBottom() const { return m_rightBottom; }
    std::optional<QRect> clipRect() const override;

private:
    QPoint m_leftTop;
    QPoint m_rightBottom;
};

class MonochromeEffect : public DisplayEffect {
    Q_OBJECT
public:
    using DisplayEffect::DisplayEffect;
    QImage apply(const QImage& picture) const override;
};

class InvertEffect : public DisplayEffect {
    Q_OBJECT
public:
    using DisplayEffect::DisplayEffect;
    QImage apply(const QImage& picture) const override;
};

} // namespace quillane
