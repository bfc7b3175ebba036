#pragma once

#include <QString>
#include <QStringList>

namespace quillane {

// The help window's fixed texts and the rules that pick what it shows; no window knowledge.
namespace HelpTopics {

constexpr int kTopicCount = 6;
constexpr int kFirstTopic = 1;

// The 46 stored lines of help text, numbered from 1 in the ranges below.
const QStringList& storedLines();

struct LineRange {
    int first = 0; // 1-based, inclusive
    int last = -1;
};
// The stored lines of topic 1..6; an empty range for any other number. Topic 5 ends and
// topic 6 begins on the same empty line.
LineRange range(int topic);
// The lines topic `topic` shows, in order; empty for a number outside 1..6.
QStringList lines(int topic);

// Who asked for help since the last help window was created.
struct Callers {
    bool crop = false;
    bool print = false;
    bool options = false;
};
// The topic a new help window opens at: the main window's tab by its caption ("Pictures",
// "Favorites", "History"), replaced in turn by each window that asked for help, crop, then
// print, then options, so the last of these that is set wins.
int openingTopic(const QString& activeTab, Callers callers);

// The contents list's entries; entry i (0-based) shows topic i + 1.
const QStringList& contentsEntries();
// The selection Next and Previous move to from `selected` (-1: none) in a list of `count`
// entries, or `selected` itself when the move is not allowed.
int nextEntry(int selected, int count);
int previousEntry(int selected);

} // namespace HelpTopics

} // namespace quillane
