// Any change made while the completion pop-up is open: no fragment, and no full markup
// either (the completion's own changes come and go while the user picks).
#pragma once

#include "app/Edit/QVEdit.h"

class QVEditCompletion : public QVEdit {
public:
    using QVEdit::QVEdit;
    const char* className() const override { return "QVEditCompletion"; }
    bool shouldMarkupDocument() const override { return false; }
};
