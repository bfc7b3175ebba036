// The options store of the main window: the one-row table "Options.cds" that keeps the user's
// settings and the window placement from one run to the next.
#include "app/OptionsStore.h"
#include "app/QuillaneMain.h"
#include "platform/core/FacilityError.h"
#include "platform/style/StyleManager.h"
#include "platform/table/Table.h"

#include <QFile>
#include <QFileInfo>
#include <QWindow>

namespace quillane {

namespace {

// Every operation lets the file go when it is done, also when it fails.
struct ClosesTable {
    Table& table;
    ~ClosesTable() { table.close(); }
};

} // namespace

void TMain1::OpenOptions() {
    ClientDataSet3->setFileName(optionsFilePath());
    const ClosesTable closes{*ClientDataSet3};
    // The show sequence must go on whatever the file holds: a failure here leaves the
    // defaults standing and is reported once.
    try {
        const OpenOutcome outcome = ClientDataSet3->openOrRecover(optionFields());
        if (outcome.status == OpenOutcome::Status::Recovered)
            m_ui.showError(this, outcome.message);
        if (outcome.status != OpenOutcome::Status::Opened)
            return; // a new, empty table: nothing to read
        if (!readOptionsRow(*ClientDataSet3, *this))
            return;
    } catch (const FacilityError& error) {
        m_ui.showError(this, error.message());
        return;
    }
    m_outerPlacement = QRect(WINLEFT, WINTOP, WINWIDTH, WINHEIGHT);
    applyOuterPlacement(*m_outerPlacement);
}

// Left, top, outer height, outer width; the frame is whatever the window system adds, as far
// as it is known yet. The client rectangle is set directly: QWidget's own idea of the frame
// can be stale, and a move to where it believes the window already is would be skipped.
void TMain1::applyOuterPlacement(const QRect& outer) {
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    setGeometry(outer.marginsRemoved(frame));
}

void TMain1::SetOptions() {
    const QString style = STYLE_PATH + STYLE_NAME;
    if (QFileInfo(style).isFile())
        applyStyleFile(style);
    if (STARTUP_PICTURE.isEmpty() || !QFile::exists(STARTUP_PICTURE))
        return;
    // A picture that exists but cannot be read is reported once; what follows (the rest of
    // start-up, or storing the options after OK) must still happen.
    try {
        LoadPicture(STARTUP_PICTURE);
    } catch (const FacilityError& error) {
        m_ui.showError(this, error.message());
    }
}

void TMain1::UpDateOptionsFile() {
    ClientDataSet3->setFileName(optionsFilePath());
    const ClosesTable closes{*ClientDataSet3};
    const OpenOutcome outcome = ClientDataSet3->openOrRecover(optionFields());
    if (outcome.status == OpenOutcome::Status::Recovered)
        m_ui.showError(this, outcome.message);
    writeOptionsRow(*ClientDataSet3, *this, QDateTime::currentDateTime());
}

void TMain1::UpDatePositions() {
    ClientDataSet3->setFileName(optionsFilePath());
    const ClosesTable closes{*ClientDataSet3};
    ClientDataSet3->open(optionFields());
    writePlacementRow(*ClientDataSet3, *this);
}

} // namespace quillane
