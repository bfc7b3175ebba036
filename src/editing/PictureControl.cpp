#include "editing/PictureControl.h"
#include "editing/CropFrame.h"
#include "editing/ViewZoom.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <cmath>

namespace quillane {

namespace {

// A smooth scale reads every pixel of the picture once more, at several times the cost of a
// copy: too slow for a camera stream. Two taps per target pixel keep up with it.
QImage quickScaled(const QImage& picture, QSize size) {
    QImage scaled(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&scaled);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(scaled.rect(), picture);
    return scaled;
}

QImage smoothScaled(const QImage& picture, QSize size) {
    // A quick sampling pass first: a smooth scale of a whole 24-megapixel picture would hold
    // up the window for a noticeable moment.
    QImage step = picture;
    if (picture.width() > 4 * size.width() && picture.height() > 4 * size.height())
        step = picture.scaled(size * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return step.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

PictureControl::PictureControl(QWidget* parent) : QWidget(parent), m_stillTimer(new QTimer(this)) {
    // A double-click on the view must not take the focus from a slider (it would commit it).
    setFocusPolicy(Qt::NoFocus);
    m_animation = new AnimationPlayer(this);
    connect(m_animation, &AnimationPlayer::frameShown, this, &PictureControl::showAnimationFrame);
    m_stillTimer->setSingleShot(true);
    m_stillTimer->setInterval(StillMs);
    connect(m_stillTimer, &QTimer::timeout, this, &PictureControl::settleLive);
}

PictureControl::~PictureControl() {
    m_animation->stop();
    dropPending();
    cancelPyramid();
}

const QImage& PictureControl::Bitmap() const {
    if (m_pending)
        settlePending();
    return m_bitmap;
}

void PictureControl::settlePending() const {
    const std::shared_ptr<PendingPicture> pending = std::move(m_pending);
    m_pending.reset();
    pending->forget(const_cast<PictureControl*>(this));
    try {
        m_bitmap = pending->wait();
        if (m_previewDraft && !m_preview.isNull()) { // a draft gives way, whoever asked first
            m_preview = QImage();
            m_displayValid = false;
            m_display = QImage();
            m_scaled = QImage();
            const_cast<PictureControl*>(this)->update();
        }
    } catch (...) {
        // Making it failed: the control keeps the picture it had before, and shows it.
        m_preview = QImage();
        m_displayValid = false;
        m_scaled = QImage();
        throw;
    }
}

void PictureControl::dropPending() {
    if (!m_pending)
        return;
    m_pending->forget(this);
    m_pending->cancel();
    m_pending.reset();
}

void PictureControl::pausePendingWork() {
    if (m_pending)
        m_pending->cancel();
}

void PictureControl::setBitmap(const QImage& bitmap) {
    stopAnimation();
    m_live = false;
    m_stillTimer->stop();
    dropPending();
    m_preview = QImage();
    m_bitmap = bitmap;
    invalidateDisplay();
    updateSize();
}

void PictureControl::playAnimation(const QString& path) {
    m_animation->play(path);
}

void PictureControl::stopAnimation() {
    m_animation->stop();
    m_frame = QImage();
}

// A frame is drawn as a live picture is: scaled quickly, and smoothly once it stays a while.
void PictureControl::showAnimationFrame(const QImage& frame) {
    m_frame = frame;
    invalidateDisplay();
    m_live = true;
    m_stillTimer->start();
}

void PictureControl::setLiveBitmap(const QImage& bitmap) {
    setBitmap(bitmap);
    m_live = true;
    m_stillTimer->start();
}

void PictureControl::settleLive() {
    if (!m_live)
        return;
    m_live = false;
    m_scaled = QImage();
    update();
}

void PictureControl::setPendingBitmap(std::shared_ptr<PendingPicture> pending,
                                      const QImage& preview, QRect previewRegion, bool draft) {
    stopAnimation();
    m_live = false;
    m_stillTimer->stop();
    if (pending != m_pending) {
        dropPending();
        m_pending = std::move(pending);
        const PendingPicture* key = m_pending.get();
        m_pending->notifyWhenReady(this, [this, key] { pendingReady(key); });
    }
    m_preview = preview;
    m_previewRegion = previewRegion;
    m_previewDraft = draft;
    invalidateDisplay();
    updateSize();
}

void PictureControl::showWorking(const PictureCopy& picture) {
    if (picture.isPending())
        setPendingBitmap(picture.pending(), picture.preview(), picture.previewRegion(),
                         picture.previewKind() == PictureCopy::Preview::Draft);
    else
        setBitmap(picture.Bitmap());
}

// The picture is made: the view keeps drawing a reduction of it where it stands for the
// whole picture (it is already at the screen's resolution); a preview of only the visible
// part gives way to the picture, so that scrolling shows the rest (a draft already has).
void PictureControl::pendingReady(const PendingPicture* pending) {
    if (m_pending.get() != pending)
        return;
    settlePending();
    if (m_wrapMode == WrapMode::Original && !m_preview.isNull()) {
        dropPreview();
        update();
    }
}

void PictureControl::dropPreview() {
    if (m_preview.isNull())
        return;
    m_preview = QImage();
    m_displayValid = false;
    m_display = QImage();
    m_scaled = QImage();
}

QSize PictureControl::pictureSize() const {
    return m_pending ? m_pending->size() : m_bitmap.size();
}

std::optional<WorkingView::PreviewArea> PictureControl::previewArea(QSize size) const {
    if (!isVisible() || size.isEmpty())
        return std::nullopt;
    PreviewArea area{QRect(QPoint(0, 0), size), {}};
    // Zoomed in, the picture is drawn from its own pixels, as unscaled.
    if (m_wrapMode == WrapMode::Zoom && m_zoom * devicePixelRatioF() >= 1)
        return std::nullopt;
    if (m_wrapMode == WrapMode::Original) {
        area.region &= visibleRegion().boundingRect();
        area.pixels = area.region.size();
    } else {
        area.pixels = (QSizeF(rectFor(size).size()) * devicePixelRatioF()).toSize();
    }
    // A preview spares work only where the picture has more pixels than the screen shows.
    const qint64 shown = qint64(area.pixels.width()) * area.pixels.height();
    if (shown <= 0 || 5 * shown >= 4 * qint64(size.width()) * size.height())
        return std::nullopt;
    return area;
}

QSize PictureControl::wholePictureCover() const {
    if (!isVisible() || (m_wrapMode != WrapMode::Fit && m_wrapMode != WrapMode::Stretch))
        return {};
    const QSize area = m_designSize.isEmpty() ? size() : m_designSize;
    // Stretched, the picture may take the whole area in either direction.
    const int side = std::max(area.width(), area.height());
    return (QSizeF(m_wrapMode == WrapMode::Fit ? area : QSize(side, side)) * devicePixelRatioF())
        .toSize();
}

void PictureControl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A slider preview is made for one size on screen: at another it would show blurred, and
    // stay so. A draft of the whole picture may show blurred for a moment, as it gives way to
    // the exact picture once that is decoded; dropping it would make the next paint wait for
    // that decode, and a window manager resizes a new window just before its first paint.
    if (m_wrapMode != WrapMode::Original && !m_preview.isNull() && !m_previewDraft) {
        dropPreview();
        update();
    }
}

void PictureControl::setWrapMode(WrapMode mode) {
    if (mode == m_wrapMode)
        return;
    m_wrapMode = mode;
    dropPreview();
    m_scaled = QImage();
    if (mode != WrapMode::Zoom)
        cancelPyramid();
    updateSize();
    placeCropFrames();
    update();
    emit zoomChanged(shownScale());
}

double PictureControl::shownScale() const {
    const QSize picture = pictureSize();
    if (m_wrapMode == WrapMode::Zoom)
        return m_zoom;
    if (picture.isEmpty())
        return 1;
    // Stretched, the scale differs by axis: the smaller one says how much is seen.
    const QRect shown = pictureRect();
    return std::min(double(shown.width()) / picture.width(),
                    double(shown.height()) / picture.height());
}

QSize PictureControl::zoomView() const {
    return m_zoomView.isEmpty() ? m_designSize : m_zoomView;
}

void PictureControl::setZoom(double scale, QSize view) {
    scale = ViewZoom::clamped(scale);
    if (m_wrapMode == WrapMode::Zoom && scale == m_zoom && view == m_zoomView)
        return;
    m_zoom = scale;
    m_zoomView = view;
    if (m_wrapMode != WrapMode::Zoom) {
        setWrapMode(WrapMode::Zoom);
        return;
    }
    updateSize();
    placeCropFrames();
    update();
    emit zoomChanged(m_zoom);
}

QRect PictureControl::mapFromPicture(const QRect& rect) const {
    if (m_wrapMode != WrapMode::Zoom)
        return rect;
    const QRect shown = pictureRect();
    const auto at = [this](int v) { return int(std::lround(v * m_zoom)); };
    return QRect(QPoint(shown.x() + at(rect.left()), shown.y() + at(rect.top())),
                 QSize(at(rect.width()), at(rect.height())));
}

void PictureControl::placeCropFrames() {
    for (CropFrame* frame : findChildren<CropFrame*>(Qt::FindDirectChildrenOnly))
        frame->follow(*this);
}

void PictureControl::setDesignSize(QSize size) {
    m_designSize = size.expandedTo(QSize(0, 0));
    updateSize();
}

void PictureControl::updateSize() {
    QSize size = m_designSize;
    if (m_wrapMode == WrapMode::Original)
        size = size.expandedTo(pictureSize());
    else if (m_wrapMode == WrapMode::Zoom)
        size = ViewZoom::contentSize(pictureSize(), m_zoom, zoomView());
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
    // The reduced copies of an older picture are of no use any more: free their memory.
    if (!m_pyramid.isEmpty()) {
        m_pyramid = PicturePyramid();
        m_pyramidKey = 0;
    }
    update();
}

const QImage& PictureControl::displayImage() const {
    if (!m_displayValid) {
        const DisplayEffect* effect = firstEnabledEffect();
        const QImage& source = !m_frame.isNull()    ? m_frame
                               : m_preview.isNull() ? Bitmap()
                                                    : m_preview;
        m_display = QImage(); // lets the screen copy reuse its buffer
        m_display = m_screen.forScreen(effect ? effect->apply(source) : source);
        m_displayValid = true;
        ++m_displayComputations;
    }
    return m_display;
}

QRect PictureControl::pictureRect() const {
    return rectFor(pictureSize());
}

QRect PictureControl::rectFor(QSize picture) const {
    if (picture.isEmpty())
        return {};
    switch (m_wrapMode) {
    case WrapMode::Stretch:
        return rect();
    case WrapMode::Original:
        return QRect(QPoint(0, 0), picture);
    case WrapMode::Zoom:
        return ViewZoom::pictureRect(picture, m_zoom, zoomView());
    case WrapMode::Fit:
        break;
    }
    // Fit: scaled up or down to fit inside the control, proportions kept, centred.
    QSize fitted = picture;
    fitted.scale(size(), Qt::KeepAspectRatio);
    return QRect(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
}

void PictureControl::paintEvent(QPaintEvent* event) {
    QRect target = pictureRect();
    if (target.isEmpty())
        return;
    if (m_wrapMode == WrapMode::Original && !m_preview.isNull()) {
        // The preview holds only what was on screen when it was made.
        if (m_previewRegion.contains(event->rect() & target))
            target = m_previewRegion;
        else
            dropPreview();
    }
    QPainter painter(this);
    painter.setClipRect(event->rect());
    if (const DisplayEffect* effect = firstEnabledEffect()) {
        if (const auto clip = effect->clipRect())
            painter.setClipRect(mapFromPicture(*clip), Qt::IntersectClip);
    }
    const QImage& shown = displayImage();
    if (m_wrapMode == WrapMode::Zoom) {
        paintZoomed(painter, event->rect() & target, shown);
        return;
    }
    if (target.size() == shown.size()) {
        painter.drawImage(target.topLeft(), shown);
        return;
    }
    // Scale once per size, not on every repaint or scroll. Live frames and slider previews
    // (about the view's size already, and replaced at the next step) take the quick scale.
    const QSize device = target.size() * devicePixelRatioF();
    if (m_scaled.size() != device)
        m_scaled = m_live || !m_preview.isNull() ? quickScaled(shown, device)
                                                 : smoothScaled(shown, device);
    painter.drawImage(target, m_scaled);
}

// Draws only what is exposed, from the smallest copy that still has a pixel per screen pixel:
// the cost follows the view's size, not the picture's. Zoomed in, pixels show crisp.
void PictureControl::paintZoomed(QPainter& painter, const QRect& exposed, const QImage& shown) {
    if (exposed.isEmpty() || shown.isNull())
        return;
    const QRect target = pictureRect();
    const double deviceScale = m_zoom * devicePixelRatioF();
    const QImage* source = &shown;
    if (deviceScale < 0.5 && !m_live && shown.size() == pictureSize()) {
        if (m_pyramidKey == shown.cacheKey() && !m_pyramid.isEmpty())
            source = &m_pyramid.level(m_pyramid.levelFor(deviceScale));
        else
            buildPyramidFor(shown);
    }
    // The exposed part of the target, in the source's pixels (a preview or a reduced copy
    // stands for the whole picture at its own size).
    const double sx = double(source->width()) / target.width();
    const double sy = double(source->height()) / target.height();
    const QRectF part((exposed.x() - target.x()) * sx, (exposed.y() - target.y()) * sy,
                      exposed.width() * sx, exposed.height() * sy);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, deviceScale < 1 && !m_live);
    painter.drawImage(QRectF(exposed), *source, part);
}

bool PictureControl::pyramidReady() const {
    return !m_pyramid.isEmpty() && m_displayValid && m_pyramidKey == m_display.cacheKey();
}

void PictureControl::buildPyramidFor(const QImage& shown) {
    if (m_pyramidBuilding == shown.cacheKey())
        return;
    cancelPyramid();
    m_pyramid = PicturePyramid();
    m_pyramidBuilding = shown.cacheKey();
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    m_pyramidCancel = cancel;
    QPointer<PictureControl> self(this);
    const qint64 key = shown.cacheKey();
    // Made on another thread: the view draws from the picture itself until it is ready.
    (void)QtConcurrent::run([self, shown, cancel, key] {
        PicturePyramid pyramid = PicturePyramid::build(shown, cancel.get());
        if (pyramid.isEmpty() || cancel->load())
            return;
        QMetaObject::invokeMethod(qApp,
                                  [self, cancel, key, pyramid = std::move(pyramid)]() mutable {
                                      if (!self || cancel->load() || self->m_pyramidBuilding != key)
                                          return;
                                      self->m_pyramid = std::move(pyramid);
                                      self->m_pyramidKey = key;
                                      self->m_pyramidBuilding = 0;
                                      self->update();
                                  });
    });
}

void PictureControl::cancelPyramid() {
    if (m_pyramidCancel)
        m_pyramidCancel->store(true);
    m_pyramidCancel.reset();
    m_pyramidBuilding = 0;
}

void PictureControl::mouseDoubleClickEvent(QMouseEvent* event) {
    QWidget::mouseDoubleClickEvent(event);
    if (event->modifiers() & Qt::ControlModifier) {
        emit controlDoubleClicked();
        return;
    }
    emit doubleClicked();
}

} // namespace quillane
