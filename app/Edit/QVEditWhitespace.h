// A pure insertion whose fragment is white space only.
#pragma once

#include "app/Edit/QVEditText.h"

class QVEditWhitespace : public QVEditText {
public:
    using QVEditText::QVEditText;
    const char* className() const override { return "QVEditWhitespace"; }
    // White space between tags needs a full markup only where spaces are preserved.
    bool shouldMarkupDocument() const override;
};
