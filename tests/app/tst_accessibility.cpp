// What a screen reader finds in each window: every control a person can use has a name, the
// picture view is there as "Picture", and each thumbnail is an item of a list, named after
// its file, with the current one marked.
#include "AppFixture.h"
#include "crop/CropPict.h"
#include "help/HelpWin.h"
#include "options/SetOptions.h"
#include "printing/PrintPict.h"

#include <QAccessible>
#include <QApplication>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using namespace quillane;
using namespace quillane::test;

namespace {

bool isInteractive(QAccessibleInterface* control) {
    switch (control->role()) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::Slider:
    case QAccessible::SpinBox:
    case QAccessible::EditableText:
    case QAccessible::List:
    case QAccessible::ListItem:
    case QAccessible::Table:
    case QAccessible::PageTab:
    case QAccessible::MenuItem:
        return true;
    default:
        // Anything else that takes the keyboard focus is used too (the picture view, say).
        return control->state().focusable;
    }
}

QString describe(QAccessibleInterface* control) {
    QObject* object = control->object();
    for (QAccessibleInterface* up = control; !object && up; up = up->parent())
        object = up->object();
    return QStringLiteral("%1 (role %2)")
        .arg(object ? object->objectName() + " " + object->metaObject()->className() : "?")
        .arg(int(control->role()), 0, 16);
}

// Every visible interactive control under `root` that has no name.
void collectUnnamed(QAccessibleInterface* root, QStringList& unnamed, int depth = 0) {
    if (!root || depth > 40 || root->state().invisible)
        return;
    if (isInteractive(root) && root->text(QAccessible::Name).trimmed().isEmpty())
        unnamed << describe(root);
    for (int i = 0; i < root->childCount(); ++i)
        collectUnnamed(root->child(i), unnamed, depth + 1);
}

QStringList unnamedControls(QWidget* window) {
    QStringList unnamed;
    collectUnnamed(QAccessible::queryAccessibleInterface(window), unnamed);
    return unnamed;
}

// The window's controls, each tab page shown once so that pages joining late are walked too.
QStringList unnamedOnEveryPage(QWidget* window) {
    QStringList unnamed;
    const QList<QTabWidget*> tabs = window->findChildren<QTabWidget*>();
    for (QTabWidget* tab : tabs) {
        for (int page = 0; page < tab->count(); ++page) {
            tab->setCurrentIndex(page);
            unnamed << unnamedControls(window);
        }
        tab->setCurrentIndex(0);
    }
    if (tabs.isEmpty())
        unnamed = unnamedControls(window);
    unnamed.removeDuplicates();
    return unnamed;
}

// Runs `whileOpen` with the modal window that `open` brings up.
template <class Open, class WhileOpen> void withModal(Open open, WhileOpen whileOpen) {
    bool ran = false;
    QTimer::singleShot(0, qApp, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        QVERIFY(modal);
        ran = true;
        whileOpen(modal);
        modal->close();
    });
    open();
    QVERIFY(ran);
}

QAccessibleInterface* findByName(QAccessibleInterface* root, const QString& name) {
    if (!root)
        return nullptr;
    if (root->text(QAccessible::Name) == name)
        return root;
    for (int i = 0; i < root->childCount(); ++i) {
        if (QAccessibleInterface* found = findByName(root->child(i), name))
            return found;
    }
    return nullptr;
}

} // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT
private slots:
    void everyControlOfEveryWindowIsNamed() {
        AppFixture app;
        TMain1& m = app.main();
        writePicture(app.path("beach.png"), 64, 48);
        app.open(app.path("beach.png"));
        QVERIFY(app.ui.errors.isEmpty());
        QCOMPARE(unnamedOnEveryPage(&m), QStringList());

        QTest::mouseClick(m.ToolBar1->CropBtn, Qt::LeftButton);
        QVERIFY(CropPict1 && CropPict1->isVisible());
        QCOMPARE(unnamedControls(CropPict1), QStringList());
        CropPict1->close();

        QTest::mouseClick(m.ToolBar2->HelpBtn, Qt::LeftButton);
        QVERIFY(HelpWin1 && HelpWin1->isVisible());
        QCOMPARE(unnamedControls(HelpWin1), QStringList());
        HelpWin1->close();

        withModal([&] { QTest::mouseClick(m.ToolBar2->OptionsBtn, Qt::LeftButton); },
                  [](QWidget* options) { QCOMPARE(unnamedOnEveryPage(options), QStringList()); });
        withModal([&] { QTest::mouseClick(m.ToolBar2->PrintBtn, Qt::LeftButton); },
                  [](QWidget* print) { QCOMPARE(unnamedControls(print), QStringList()); });
    }

    void pictureViewIsThere() {
        AppFixture app;
        QAccessibleInterface* view =
            findByName(QAccessible::queryAccessibleInterface(&app.main()), "Picture");
        QVERIFY(view);
        QVERIFY(view->state().focusable);
    }

    // The strip is a list of items named after their files; moving through it with the keys
    // makes the chosen item the selected one and the list's focus. (The offscreen platform
    // has no screen reader to send the focus events to, so they are not seen here.)
    void thumbnailsAreItemsOfAList() {
        AppFixture app;
        TMain1& m = app.main();
        for (const char* name : {"first.png", "second.png", "third.png"}) {
            writePicture(app.path(name), 32, 24);
            app.open(app.path(name));
        }
        QVERIFY(app.ui.errors.isEmpty());
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(m.ListBox1->list());
        QVERIFY(list);
        QCOMPARE(list->role(), QAccessible::List);
        QVERIFY(!list->text(QAccessible::Name).isEmpty());
        QCOMPARE(list->childCount(), 3);
        QStringList names;
        for (int i = 0; i < list->childCount(); ++i) {
            QAccessibleInterface* item = list->child(i);
            QCOMPARE(item->role(), QAccessible::ListItem);
            QCOMPARE(item->parent(), list);
            QCOMPARE(list->indexOfChild(item), i);
            QVERIFY(item->rect().isValid());
            names << item->text(QAccessible::Name);
        }
        QCOMPARE(names, QStringList({"first.png", "second.png", "third.png"}));

        m.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&m));
        m.ListBox1->list()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(m.ListBox1->list(), Qt::Key_End);
        QTest::keyClick(m.ListBox1->list(), Qt::Key_Left);

        QVERIFY(list->child(1)->state().focused);
        QVERIFY(list->child(1)->state().selected);
        QVERIFY(!list->child(2)->state().focused);
        QCOMPARE(list->focusChild(), list->child(1));
    }
};

QTEST_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"
