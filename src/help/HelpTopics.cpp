/*
 * Keeps the help texts as one list of stored lines and maps topics 1 to 6 to 1-based inclusive
 * line ranges of it, which lines slices out. openingTopic picks the first topic from the main
 * window's tab caption and the callers' flags; nextEntry and previousEntry move a selection
 * through the contents list without wrapping. The lists are function statics, built on first use
 * and shared by reference.
 */
#include "help/HelpTopics.h"

#include <array>

namespace quillane::HelpTopics {

namespace {

// First and last stored line of topics 1 to 6.
constexpr std::array<LineRange, kTopicCount> kRanges{
    {{1, 13}, {14, 23}, {24, 29}, {30, 36}, {37, 42}, {42, 46}}};

} // namespace

const QStringList& storedLines() {
    // Built once on first call; the ranges above count on these 46 lines in this order.
    static const QStringList lines{
        QStringLiteral("Welcome to Quillane. You can view and edit common"),
        QStringLiteral("digital photo files as Jpg, Jpeg, tif, png, wmf, bmp, ico, etc."),
        QStringLiteral("select favorites and keep a history of pictures viewed. Click the"),
        QStringLiteral("Open Button to find and edit picture files. After the picture is"),
        QStringLiteral("visible, double click on the image to stretch or unstretch. You"),
        QStringLiteral("have several editing functions. Contrast, Brightness, Color Hue,"),
        QStringLiteral("Blur, Rotate, Crop, Flip, Invert, and Monochrome. Up to 6 other"),
        QStringLiteral("pictures viewed in the session are help in thumnails below."),
        QStringLiteral("Double clicking on a thumbnail will display the picture. The"),
        QStringLiteral("first thumbnail is reserved for the picture being edited for undo."),
        QStringLiteral("Other functions available are Save and Print. You can save files"),
        QStringLiteral("to Favorites on the second Tab by clicking the Favorites button."),
        QString(),
        QStringLiteral("Save Files to Favorites by clicking the Favorites button. All new"),
        QStringLiteral("files viewed are recored in History. The Favorites List allows you"),
        QStringLiteral("to keep track of frequently viewed pictures. You can save an picture"),
        QStringLiteral("file to Favorites, by clicking the Favorite button, when a picture is"),
        QStringLiteral("visible. Clicking the Favorites Tab will display all your Favorites,"),
        QStringLiteral("below the Picture. Double clicking the path field on the grid will"),
        QStringLiteral("display that favorite picture. Right click the mouse on the path field"),
        QStringLiteral("to display a menu allowing you to delete one or all Favorites."),
        QStringLiteral("You can also Sort the table by Name or Date Added."),
        QString(),
        QStringLiteral("Clicking the History will display a list of all digital photos"),
        QStringLiteral("viewed. Double Clicking on the selection on the list will display"),
        QStringLiteral("that file. You can Right click the mouse when the pointer is over"),
        QStringLiteral("the grid, and other options appear. You can delete a record or all"),
        QStringLiteral("on the list. You can also sort items in the table by name or date added."),
        QString(),
        QStringLiteral("When clicking the Crop button, a small window showing coordinates of"),
        QStringLiteral("the picture you can crop. A rectangle appears on the image, which you can"),
        QStringLiteral("alter by changing the top left (x & y) and Bottom right (x & y), and"),
        QStringLiteral("clicking the view button. If you click OK, the picture will be"),
        QStringLiteral("cropped accoring to the rectangle. It is a good idea to save the"),
        QStringLiteral("cropped picture or load another picture before clicking crop again."),
        QString(),
        QStringLiteral("You can Print a Picture, using Quillane. Click the Print"),
        QStringLiteral("button when viewing or Editing a picture to display a prompt to print"),
        QStringLiteral("the picture. When printing pictures, you have the option to enter a"),
        QStringLiteral("title to print above the picture, and a description to print under the"),
        QStringLiteral("picture."),
        QString(),
        QStringLiteral("You have several options for Oriveth. You can select"),
        QStringLiteral("a Style for windows, display Vertical or Horizontal lines"),
        QStringLiteral("on Grids in the program. You can select a startup Picture"),
        QStringLiteral("when Quillane is loaded."),
    };
    return lines;
}

LineRange range(int topic) {
    // Any number outside 1 to 6, including the 0 openingTopic can give, yields the default range
    // {0, -1}.
    if (topic < kFirstTopic || topic > kTopicCount)
        return {};
    // Topic 1 is element 0.
    return kRanges[size_t(topic - kFirstTopic)];
}

QStringList lines(int topic) {
    const LineRange r = range(topic);
    // The default range has last below first, so it gives an empty list.
    if (r.last < r.first)
        return {};
    return storedLines().mid(r.first - 1, r.last - r.first + 1);
}

int openingTopic(const QString& activeTab, Callers callers) {
    // Stays 0 when the caption matches none and no caller is set, and lines(0) is empty.
    int topic = 0;
    if (activeTab == QLatin1String("Pictures"))
        topic = 1;
    else if (activeTab == QLatin1String("Favorites"))
        topic = 2;
    else if (activeTab == QLatin1String("History"))
        topic = 3;
    // Each later test overwrites the earlier: crop and print both set give 5, and options beats
    // both.
    if (callers.crop)
        topic = 4;
    if (callers.print)
        topic = 5;
    if (callers.options)
        topic = 6;
    return topic;
}

const QStringList& contentsEntries() {
    // Three entries, so the contents list reaches only topics 1 to 3.
    static const QStringList entries{QStringLiteral("Edit Photos"), QStringLiteral("Favorites"),
                                     QStringLiteral("History")};
    return entries;
}

int nextEntry(int selected, int count) {
    // At or past the last entry the selection stays: count 3, selected 2 gives 2; count 0,
    // selected -1 gives -1.
    if (selected >= count - 1)
        return selected;
    // No selection moves to the first entry.
    return selected < 0 ? 0 : selected + 1;
}

int previousEntry(int selected) {
    // The first entry and no selection both stay; 2 gives 1.
    return selected > 0 ? selected - 1 : selected;
}

} // namespace quillane::HelpTopics
