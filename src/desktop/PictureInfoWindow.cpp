/*
 * Builds a dialog of form rows: one read-only field per fact, with its label as buddy, a note
 * shown when there are no facts, and Copy All and Close buttons. showFacts keeps the list it was
 * given, so that copyAll turns the same facts into clipboard text.
 */
#include "desktop/PictureInfoWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillane {

PictureInfoWindow::PictureInfoWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("PictureInfo1"));
    setWindowTitle(QStringLiteral("Picture Information"));
    setAccessibleName(QStringLiteral("Picture Information"));
    auto* layout = new QVBoxLayout(this);
    m_rows = new QFormLayout;
    m_rows->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    layout->addLayout(m_rows);
    emptyNote = new QLabel(QStringLiteral("No picture is shown."), this);
    layout->addWidget(emptyNote);
    layout->addStretch();
    auto* buttons = new QHBoxLayout;
    CopyAllBtn = new QPushButton(QStringLiteral("Copy All"), this);
    CopyAllBtn->setObjectName(QStringLiteral("CopyAllBtn"));
    CloseBtn = new QPushButton(QStringLiteral("Close"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    buttons->addStretch();
    buttons->addWidget(CopyAllBtn);
    buttons->addWidget(CloseBtn);
    layout->addLayout(buttons);
    connect(CopyAllBtn, &QPushButton::clicked, this, &PictureInfoWindow::copyAll);
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::close);
    resize(380, 320);
}

void PictureInfoWindow::showFacts(const QList<PictureFact>& facts) {
    m_facts = facts;
    // Old rows are removed from the top until none remain; removeRow also deletes their label and
    // field widgets.
    while (m_rows->rowCount() > 0)
        m_rows->removeRow(0);
    for (const PictureFact& fact : facts) {
        auto* value = new QLineEdit(fact.value, this);
        value->setReadOnly(true);
        value->setAccessibleName(fact.label);
        // Setting the cursor to position 0 shows the start of a long value rather than its end.
        value->setCursorPosition(0);
        // The buddy ties the label to its field for focus and accessibility.
        auto* label = new QLabel(fact.label + u':', this);
        label->setBuddy(value);
        m_rows->addRow(label, value);
    }
    emptyNote->setVisible(facts.isEmpty());
    CopyAllBtn->setEnabled(!facts.isEmpty());
}

void PictureInfoWindow::copyAll() {
    QApplication::clipboard()->setText(pictureFactsText(m_facts));
}

} // namespace quillane
