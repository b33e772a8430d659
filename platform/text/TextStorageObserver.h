// What a text storage tells the objects that show it (the view's mirror, the highlighter):
// every replacement of characters as it is made, with the view edit that keeps a folded view
// text in step, every change of attributes, and the end of each edit's processing.
//
// Calls come on the storage's thread, in the order of the changes. An observer must not
// change the storage from these calls.
#pragma once

#include "platform/Range.h"

#include <QString>

namespace platform {

class TextStorage;

// One replacement, in model units and in view units. The view edit is the smallest change
// of the view text: `viewRange` of the view text before the replacement is to be replaced
// by `viewText` (both may be empty when the view text did not change, as when an LF joins a
// CR into a pair).
//
// A large replacement (a bulk change of many ranges, a text set over most of a document) does
// not carry its view text: `viewText` is empty, `viewTextOmitted` is set, and the view text
// from `viewRange.location` to the end is to be read again from the storage.
struct TextStorageReplacement {
    Range range;                // of the model text before the replacement
    quint64 insertedLength = 0; // code units that replaced it
    Range viewRange;
    QString viewText;
    bool viewTextOmitted = false;
};

class TextStorageObserver {
public:
    virtual ~TextStorageObserver() = default;

    virtual void textStorageDidReplaceCharacters(TextStorage& storage, const TextStorageReplacement& replacement) = 0;
    // Attributes of `range` (model units, current text) changed.
    virtual void textStorageDidChangeAttributes(TextStorage& storage, Range range)
    {
        (void)storage;
        (void)range;
    }
    // The delegate has processed the edit; nothing more belongs to it.
    virtual void textStorageDidEndProcessing(TextStorage& storage) { (void)storage; }
};

}  // namespace platform
