/*
 * Turns filter strings of alternating label and pattern fields, separated by '|', into entries,
 * and entries into Qt's "label (patterns)" name filters.
 */
#include "platform/core/DialogFilter.h"

namespace quillane {

QList<DialogFilterEntry> parseDialogFilter(const QString& filter) {
    QList<DialogFilterEntry> entries;
    const QStringList parts = filter.split(u'|');
    // Example: "Images|*.png; *.jpg|All|*" gives Images with *.png and *.jpg, then All with *. A
    // final label with no pattern field is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        DialogFilterEntry entry;
        entry.text = parts[i];
        for (const QString& pattern : parts[i + 1].split(u';')) {
            if (!pattern.trimmed().isEmpty())
                entry.patterns << pattern.trimmed();
        }
        entries << entry;
    }
    return entries;
}

QStringList toQtNameFilters(const QList<DialogFilterEntry>& entries) {
    QStringList filters;
    for (const DialogFilterEntry& entry : entries)
        filters << QStringLiteral("%1 (%2)").arg(entry.text.trimmed(), entry.patterns.join(u' '));
    return filters;
}

} // namespace quillane
