/*
 * Shows fixed topic text under a tool bar of Previous, Next and Contents buttons, one centred,
 * unwrapped line per stored line. Construction builds the controls, places the window at the main
 * window, sets HELPWIN_FLG and records itself in HelpWin1. Closing clears the flag, and because
 * the window deletes itself on close, the destructor clears HelpWin1. A contents row shows topic
 * row plus one; Next and Previous move that row, then show its topic. Double clicks on the text
 * are caught by an event filter and grow its font.
 */
#include "help/HelpWin.h"

#include "help/CalloutPanel.h"
#include "help/HelpTopics.h"
#include "platform/core/SingleWindow.h"

#include <QCloseEvent>
#include <QListWidget>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <cmath>

namespace quillane {

namespace {

// The text area starts at this y and fills the rest; the contents panel also opens at it, over the
// text's top-left corner.
constexpr int kToolBarHeight = 40;

QPushButton* makeButton(const char* name, const char* text, int x, QWidget* parent) {
    auto* button = new QPushButton(QLatin1String(text), parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(x, 10, 80, 22);
    return button;
}

} // namespace

THelpWin1::THelpWin1(HelpHost& host, HelpTopics::Callers callers, QWidget* parent)
    : QWidget(parent, Qt::Window), m_host(host), m_callers(callers) {
    setObjectName(QStringLiteral("HelpWin1"));
    setWindowTitle(QStringLiteral("Quillane Help"));
    // The window is deleted when closed, so the destructor must clear HelpWin1 to keep it from
    // pointing at a freed window.
    setAttribute(Qt::WA_DeleteOnClose);
    createControls();
    resize(448, 435);
    FormCreate();
    HelpWin1 = this;
}

THelpWin1::~THelpWin1() {
    if (HelpWin1 == this)
        HelpWin1 = nullptr;
}

void THelpWin1::createControls() {
    ToolBar1 = new QWidget(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    PreviousBtn = makeButton("PreviousBtn", "Previous", 18, ToolBar1);
    NextBtn = makeButton("NextBtn", "Next", 180, ToolBar1);
    ContentBtn = makeButton("ContentBtn", "Contents", 355, ToolBar1);

    Memo1 = new QTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setAccessibleName(QStringLiteral("Help"));
    // One stored line is one shown line; wider ones scroll rather than break mid-sentence.
    Memo1->setLineWrapMode(QTextEdit::NoWrap);
    // Double clicks land on the viewport rather than on the QTextEdit itself, so the filter
    // watches the viewport.
    Memo1->viewport()->installEventFilter(this);
    applyFontSize();

    CalloutPanel1 = new CalloutPanel(this);
    CalloutPanel1->setObjectName(QStringLiteral("CalloutPanel1"));
    CalloutPanel1->setGeometry(2, kToolBarHeight, 133, 95);
    CalloutPanel1->hide();
    ListBox1 = new QListWidget(CalloutPanel1);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setGeometry(1, 1, 131, 77);
    ListBox1->setAccessibleName(QStringLiteral("Contents"));
    ListBox1->addItems(HelpTopics::contentsEntries());
    ListBox1->setCurrentRow(0);

    connect(ContentBtn, &QPushButton::clicked, this, &THelpWin1::ContentBtnClick);
    connect(NextBtn, &QPushButton::clicked, this, &THelpWin1::NextBtnClick);
    connect(PreviousBtn, &QPushButton::clicked, this, &THelpWin1::PreviousBtnClick);
    connect(ListBox1, &QListWidget::doubleClicked, this, &THelpWin1::ListBox1DblClick);
}

void THelpWin1::FormCreate() {
    HELPWIN_FLG = true;
    move(m_host.mainWindowPosition());
    ListBox1->setCurrentRow(0);
    ShowTopic(HelpTopics::openingTopic(m_host.activeTabCaption(), m_callers));
}

void THelpWin1::ShowTopic(int topic) {
    Memo1->clear();
    QTextCursor cursor(Memo1->document());
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    bool first = true;
    for (const QString& line : HelpTopics::lines(topic)) {
        if (!first)
            cursor.insertBlock();
        first = false;
        cursor.setBlockFormat(centred);
        cursor.insertText(line);
    }
    // Shows the top of the topic rather than its end, where inserting left the cursor.
    Memo1->moveCursor(QTextCursor::Start);
}

QStringList THelpWin1::memoLines() const {
    QStringList lines;
    // A cleared document still holds one empty block; without this check the result would be one
    // empty string instead of no lines.
    if (Memo1->document()->isEmpty())
        return lines;
    for (QTextBlock block = Memo1->document()->begin(); block.isValid(); block = block.next())
        lines << block.text();
    return lines;
}

void THelpWin1::closeEvent(QCloseEvent* event) {
    HELPWIN_FLG = false;
    event->accept();
}

void THelpWin1::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ToolBar1->setGeometry(0, 0, width(), kToolBarHeight);
    // std::max keeps the height at 0 when the window is shorter than the tool bar.
    Memo1->setGeometry(0, kToolBarHeight, width(), std::max(0, height() - kToolBarHeight));
    FormResize();
}

void THelpWin1::FormResize() {
    // Uses the frame width. With W = 448 and 80-wide buttons, Contents goes to x 448 - 80 - 30 =
    // 338, and A = 224, B = 40 put Next at 224 - 40 - 10 = 174; W = 449 also gives A = 224, since
    // 224.5 rounds to even.
    const int W = frameGeometry().width();
    ContentBtn->move(W - ContentBtn->width() - 30, ContentBtn->y());
    // std::nearbyint rounds halves to the even neighbour in the default rounding mode.
    const int A = int(std::nearbyint(W / 2.0));
    const int B = int(std::nearbyint(NextBtn->width() / 2.0));
    NextBtn->move(A - B - 10, NextBtn->y());
}

void THelpWin1::ContentBtnClick() {
    if (CalloutPanel1->isVisible()) {
        CalloutPanel1->hide();
        ContentBtn->setText(QStringLiteral("Contents"));
        return;
    }
    ContentBtn->setText(QStringLiteral("Contents Off"));
    CalloutPanel1->show();
    // Raised so the panel stays above the text area it overlaps.
    CalloutPanel1->raise();
}

int THelpWin1::selectedEntry() const {
    const QList<QListWidgetItem*> selected = ListBox1->selectedItems();
    return selected.isEmpty() ? -1 : ListBox1->row(selected.first());
}

void THelpWin1::ListBox1DblClick() {
    const int selected = selectedEntry();
    if (selected < 0)
        return;
    // Row 0 shows topic 1.
    ShowTopic(selected + 1);
}

void THelpWin1::NextBtnClick() {
    const int selected = selectedEntry();
    const int next = HelpTopics::nextEntry(selected, ListBox1->count());
    // An unchanged index means there is no further entry, so nothing moves and the shown topic
    // stays.
    if (next == selected)
        return;
    // Setting the current row also selects it in the list's default single selection, which
    // ListBox1DblClick reads back through selectedEntry.
    ListBox1->setCurrentRow(next);
    ListBox1DblClick();
}

void THelpWin1::PreviousBtnClick() {
    const int selected = selectedEntry();
    const int previous = HelpTopics::previousEntry(selected);
    if (previous == selected)
        return;
    ListBox1->setCurrentRow(previous);
    ListBox1DblClick();
}

void THelpWin1::Memo1DblClick() {
    // The first double click turns 14 into 15, and each further one adds a pixel; applyFontSize
    // rewrites the style sheet with the new size.
    ++m_fontSize;
    applyFontSize();
}

// Family, style and colour come from the window style; only the size is the window's own,
// set on the text itself so that no style sheet overrides it.
void THelpWin1::applyFontSize() {
    Memo1->setStyleSheet(QStringLiteral("QTextEdit#Memo1 { font-size: %1px; }").arg(m_fontSize));
}

bool THelpWin1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Memo1->viewport() && event->type() == QEvent::MouseButtonDblClick)
        Memo1DblClick();
    // Returns the base result rather than true, so the viewport still receives the double click.
    return QWidget::eventFilter(watched, event);
}

THelpWin1* showHelpWindow(HelpHost& host, HelpTopics::Callers& callers) {
    THelpWin1& help = singleWindow(HelpWin1, HELPWIN_FLG, [&host, &callers] {
        // The constructor takes callers by value, so the window holds its own copy before they are
        // cleared.
        auto* window = new THelpWin1(host, callers);
        callers = {};
        return window;
    });
    help.show();
    help.raise();
    help.activateWindow();
    return &help;
}

} // namespace quillane
