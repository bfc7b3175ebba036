/*
 * Builds the tool bar's ten command buttons at fixed designed positions and sets their Tab order.
 * Options and Help sit at 615 and 709 only until TMain1::FormResize moves them toward the right
 * edge.
 */
#include "app/MainToolBar.h"

#include "editing/AdjustmentPanel.h"

namespace quillane {

MainToolBar::MainToolBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ToolBar2"));
    // Every button shares top 8 and height 22, so only the left edge and width differ. For
    // example, Open spans x 4 to 69.
    auto button = [this](const char* name, const char* text, int x, int width) {
        return makeCommandButton(QLatin1String(name), QLatin1String(text), QRect(x, 8, width, 22),
                                 this);
    };
    OpenBtn = button("OpenBtn", "Open", 4, 65);
    UndoBtn = button("UndoBtn", "Undo", 77, 65);
    SaveBtn = button("SaveBtn", "Save", 140, 65);
    FavoritesBtn = button("FavoritesBtn", "Favorites", 210, 80);
    PrintBtn = button("PrintBtn", "Print", 296, 65);
    MenuBtn = button("MenuBtn", "Menu", 368, 56);
    SendPictBtn = button("SendPictBtn", "Send", 430, 45);
    CameraBtn = button("CameraBtn", "Camera", 482, 65);
    OptionsBtn = button("OptionsBtn", "Options", 615, 80);
    HelpBtn = button("HelpBtn", "Help", 709, 65);
    SendPictBtn->setEnabled(false); // until a peer is found
    // Save overlaps Undo by two pixels; keep Save drawn on top as designed.
    SaveBtn->raise();
    // The Tab order follows this list, not the left-to-right layout: Open, then Save, Help,
    // Favorites and so on.
    chainTabOrder({OpenBtn, SaveBtn, HelpBtn, FavoritesBtn, OptionsBtn, SendPictBtn, CameraBtn,
                   PrintBtn, UndoBtn, MenuBtn});
}

} // namespace quillane
