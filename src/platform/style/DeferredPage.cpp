#include "platform/style/DeferredPage.h"

#include "platform/style/WindowStyle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QWidget>

namespace quillane {

DeferredPage::DeferredPage(QWidget* page, QWidget* content, QWidget* tabFrom,
                           QList<QWidget*> tabStops)
    : QObject(page), m_page(page), m_content(content), m_tabFrom(tabFrom),
      m_tabStops(std::move(tabStops)) {
    Q_ASSERT(content && !content->parentWidget());
    WindowStyle::keepUndressed(content);
    page->installEventFilter(this);
}

DeferredPage::~DeferredPage() {
    // Content that never joined the page has no parent to delete it.
    if (!m_attached)
        delete m_content.data();
}

void DeferredPage::attach() {
    if (m_attached || !m_content)
        return;
    m_attached = true;
    m_page->removeEventFilter(this);
    m_content->setParent(m_page);
    WindowStyle::keepUndressed(m_content, false);
    auto* fill = new QHBoxLayout(m_page);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(m_content);
    // Shown first, since a layout passes over hidden widgets; laid out now, so that whoever
    // asked for the page sees its controls in place.
    m_content->show();
    fill->activate();
    QWidget* previous = m_tabFrom;
    for (QWidget* stop : std::as_const(m_tabStops)) {
        QWidget::setTabOrder(previous, stop);
        previous = stop;
    }
}

bool DeferredPage::eventFilter(QObject* watched, QEvent* event) {
    // Show reaches the page before it is painted: the content is in place for the first paint.
    if (watched == m_page && event->type() == QEvent::Show)
        attach();
    return false;
}

} // namespace quillane
