#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

namespace quillane {

// Keeps the controls of a page that starts out of sight (a tab not chosen yet) out of its
// window until the page is first shown. Every change of the window style re-polishes every
// widget of the window, hidden ones too; controls kept out are not polished at all, and take
// the style in force when they join the window. Until then they are a hidden window of their
// own that the window style leaves undressed. The code may use them all along: only their
// place in the window waits.
class DeferredPage : public QObject {
    Q_OBJECT
public:
    // `content` is a widget without a parent; from the first showing of `page` on it fills it.
    // Once it has joined, Tab leads from `tabFrom` through `tabStops` in turn: a page that
    // joins late would otherwise come last in the window's tab order.
    DeferredPage(QWidget* page, QWidget* content, QWidget* tabFrom = nullptr,
                 QList<QWidget*> tabStops = {});
    ~DeferredPage() override;

    // Puts the content in its page now, if it is not there yet.
    void attach();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_page;
    QPointer<QWidget> m_content;
    QWidget* m_tabFrom;
    QList<QWidget*> m_tabStops;
    bool m_attached = false;
};

} // namespace quillane
