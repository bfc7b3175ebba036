#pragma once

class QAccessibleInterface;
class QObject;
class QString;

namespace quillane {

// What a screen reader sees of the thumbnail strip: a list with one item per thumbnail, named
// after its file, the current one selected and focused. Installed once, by the first strip.
QAccessibleInterface* thumbnailAccessibleFactory(const QString& className, QObject* object);

} // namespace quillane
