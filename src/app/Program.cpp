/*
 * Creates the application's windows as a group, opens a command-line picture through the main
 * window, and deletes every window at the end.
 */
#include "app/Program.h"
#include "app/QuillaneMain.h"
#include "crop/CropPict.h"
#include "desktop/DesktopInput.h"
#include "help/HelpWin.h"
#include "options/SetOptions.h"
#include "printing/PrintPict.h"

#include <memory>

namespace quillane {

void createWindows(Ui& ui, const QStringList& arguments) {
    auto main = std::make_unique<TMain1>(ui, arguments);
    // Parented to main; main stays owned by the unique_ptr until creation succeeds, so a throw
    // deletes it.
    new TSetOptn1(*main, main.get());
    main->createCropWindow();
    main.release();
}

void openNamedPicture(const QString& path) {
    Main1->desktopInput()->openNamed(path);
}

void destroyWindows() {
    delete Print1;
    delete HelpWin1;
    delete CropPict1;
    delete SetOptn1;
    SetOptn1 = nullptr;
    delete Main1;
}

} // namespace quillane
