/*
 * Each tab gets the designed height and the larger of its designed width and its text's own width.
 * The tab widget puts such a bar in place of its own.
 */
#include "platform/style/DesignedTabs.h"

#include <algorithm>

namespace quillane {

DesignedTabBar::DesignedTabBar(int height, QList<int> widths, QWidget* parent)
    : QTabBar(parent), m_height(height), m_widths(std::move(widths)) {}

QSize DesignedTabBar::tabSizeHint(int index) const {
    const QSize text = QTabBar::tabSizeHint(index);
    // If no width is given for an index, the text width is used. For example, a designed width of
    // 80 with text needing 95 gives 95.
    const int designed = index < m_widths.size() ? m_widths[index] : text.width();
    return {std::max(designed, text.width()), m_height};
}

DesignedTabWidget::DesignedTabWidget(int tabHeight, QList<int> tabWidths, QWidget* parent)
    : QTabWidget(parent) {
    setTabBar(new DesignedTabBar(tabHeight, std::move(tabWidths)));
}

} // namespace quillane
