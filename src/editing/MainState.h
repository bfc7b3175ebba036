#pragma once

#include <QString>

namespace quillane {

// The main window's shared state: every field other than its controls, in declaration order,
// with the values a new instance starts with. Other windows read and write it through Main1.
struct MainState {
    int WKIMG_COUNT = 0;      // LoadPicture runs so far; insert position of a thumbnail
    QString PARM_FILE;        // last command-line argument
    QString HLDPATH2;         // initial folder of the save dialog
    QString WKIMAGE_PATH;     // path of the thumbnail last clicked
    bool WKCONNECTED = false; // the last connection attempt to a peer succeeded

    QString ROOTPATH;        // working folder at start-up: tables and sub-folders live here
    QString STYLE_NAME;      // style file name inside STYLE_PATH (option)
    QString STARTUP_PICTURE; // picture shown at start-up; empty: none (option)
    bool OPTIONS_FLG = false;
    bool VGRIDLINES_FLG = false;
    bool HGRIDLINES_FLG = false;
    bool PRINT_FLG = false;
    bool CROP_FLG = false;
    bool HELPWIN_FLG = false;
    bool FRMOPTIONS_FLG = false;
    bool FRMPRINT_FLG = false;
    bool FRMCROP_FLG = false;
    int WINLEFT = 0;
    int WINTOP = 0;
    int WINHEIGHT = 0;
    int WINWIDTH = 0;
    QString CURRENT_PATH; // full path of the picture now shown
    QString LOCAL_USER;   // user name shown to other devices (option)
    QString STYLE_PATH;   // folder of the style files, ending in the separator
    QString FILE_DELIM;   // separator between ROOTPATH and a file name
    QChar FILE_DELIM2;    // separator whose last occurrence splits off a file name
};

} // namespace quillane
