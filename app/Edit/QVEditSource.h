// Where an edit comes from: the document window controller, which owns the text view and
// the current markup result. Both answers outlive the edit made from them.
//
// Threads: the main thread.
#pragma once

class QVTextView;
class QVXML;

class QVEditSource {
public:
    virtual ~QVEditSource() = default;

    virtual QVTextView* textView() = 0;
    // The current markup result (node tree and its marked-up text); null before the first.
    virtual QVXML* XML() = 0;
};
