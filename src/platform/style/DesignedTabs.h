#pragma once

#include <QList>
#include <QTabBar>
#include <QTabWidget>

namespace quillane {

// Tabs of a designed height and, where given, designed widths; wider only where the system
// font needs more room for the text. Sized in code rather than by a style sheet of their own:
// a widget with its own sheet is polished once more at every change of the window style.
class DesignedTabBar : public QTabBar {
public:
    DesignedTabBar(int height, QList<int> widths, QWidget* parent = nullptr);

protected:
    QSize tabSizeHint(int index) const override;

private:
    int m_height;
    QList<int> m_widths;
};

// A tab widget whose tabs are a DesignedTabBar.
class DesignedTabWidget : public QTabWidget {
public:
    DesignedTabWidget(int tabHeight, QList<int> tabWidths, QWidget* parent);
};

} // namespace quillane
