// Where an edit comes from: the document window controller, which owns the text view and
// the current markup result. Both answers outlive the edit made from them.
//
// Threads: the main thread.
#pragma once

class QVMarkupMirror;
class QVTextView;
class QVXML;

class QVEditSource {
public:
    virtual ~QVEditSource() = default;

    virtual QVTextView* textView() = 0;
    // The current markup result (node tree and its marked-up text); null before the first.
    virtual QVXML* XML() = 0;
    // The record of how the text moved away from the markup result's text since the result
    // was made (the edit engine notes each change there); none when the source keeps none.
    virtual QVMarkupMirror* markupMirror() { return nullptr; }
};
