#pragma once

#include <QString>
#include <QStringList>

namespace quillane {

// A file dialog filter written as "Text|patterns|Text|patterns...", patterns separated by ';'.
// Converts it into the name filters a Qt file dialog shows, one per entry, in order.
struct DialogFilterEntry {
    QString text;
    QStringList patterns; // e.g. "*.bmp"; empty pieces dropped
};

QList<DialogFilterEntry> parseDialogFilter(const QString& filter);
QStringList toQtNameFilters(const QList<DialogFilterEntry>& entries);

} // namespace quillane
