#include "editing/PictureControl.h"

#include <QMouseEvent>
#include <QPainter>

namespace quillane {

PictureControl::PictureControl(QWidget* parent) : QWidget(parent) {
    // A double-click on the view must not take the focus from a slider (it would commit it).
    setFocusPolicy(Qt::NoFocus);
}

void PictureControl::setBitmap(const QImage& bitmap) {
    m_bitmap = bitmap;
    invalidateDisplay();
    updateSize();
}

void PictureControl::setWrapMode(WrapMode mode) {
    if (mode == m_wrapMode)
        return;
    m_wrapMode = mode;
    m_scaled = QImage();
    updateSize();
    update();
}

void PictureControl::setDesignSize(QSize size) {
    m_designSize = size.expandedTo(QSize(0, 0));
    updateSize();
}

void PictureControl::updateSize() {
    QSize size = m_designSize;
    if (m_wrapMode == WrapMode::Original)
        size = size.expandedTo(m_bitmap.size());
    if (size != this->size())
        resize(size);
    update();
}

void PictureControl::setEffects(const QList<DisplayEffect*>& effects) {
    m_effects = effects;
    for (DisplayEffect* effect : effects)
        connect(effect, &DisplayEffect::changed, this, &PictureControl::invalidateDisplay);
    invalidateDisplay();
}

DisplayEffect* PictureControl::firstEnabledEffect() const {
    for (DisplayEffect* effect : m_effects) {
        if (effect->Enabled())
            return effect;
    }
    return nullptr;
}

void PictureControl::invalidateDisplay() {
    m_displayValid = false;
    m_display = QImage();
    m_scaled = QImage();
    update();
}

const QImage& PictureControl::displayImage() const {
    if (!m_displayValid) {
        const DisplayEffect* effect = firstEnabledEffect();
        m_display = effect ? effect->apply(m_bitmap) : m_bitmap;
        m_displayValid = true;
        ++m_displayComputations;
    }
    return m_display;
}

QRect PictureControl::pictureRect() const {
    const QSize picture = m_bitmap.size();
    if (picture.isEmpty())
        return {};
    switch (m_wrapMode) {
    case WrapMode::Stretch:
        return rect();
    case WrapMode::Original:
        return QRect(QPoint(0, 0), picture);
    case WrapMode::Fit:
        break;
    }
    // Fit: scaled up or down to fit inside the control, proportions kept, centred.
    QSize fitted = picture;
    fitted.scale(size(), Qt::KeepAspectRatio);
    return QRect(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
}

void PictureControl::paintEvent(QPaintEvent* event) {
    const QRect target = pictureRect();
    if (target.isEmpty())
        return;
    QPainter painter(this);
    painter.setClipRect(event->rect());
    if (const DisplayEffect* effect = firstEnabledEffect()) {
        if (const auto clip = effect->clipRect())
            painter.setClipRect(*clip, Qt::IntersectClip);
    }
    const QImage& shown = displayImage();
    if (target.size() == shown.size()) {
        painter.drawImage(target.topLeft(), shown);
        return;
    }
    // Scale once per size, not on every repaint or scroll.
    const QSize device = target.size() * devicePixelRatioF();
    if (m_scaled.size() != device) {
        // A quick sampling pass first: a smooth scale of a whole 24-megapixel picture would
        // hold up the window for a noticeable moment.
        QImage step = shown;
        if (shown.width() > 4 * device.width() && shown.height() > 4 * device.height())
            step = shown.scaled(device * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        m_scaled = step.scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    painter.drawImage(target, m_scaled);
}

void PictureControl::mouseDoubleClickEvent(QMouseEvent* event) {
    QWidget::mouseDoubleClickEvent(event);
    emit doubleClicked();
}

} // namespace quillane
