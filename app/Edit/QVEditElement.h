// The element edits: a new element (with a closing tag, self-closing, or an opening tag
// alone) and an existing element whose form changed. Only its subclasses are made.
#pragma once

#include "app/Edit/QVEditGeneric.h"

class QVEditElement : public QVEditGeneric {
public:
    using QVEditGeneric::QVEditGeneric;
    const char* className() const override { return "QVEditElement"; }

protected:
    // A new element brings its own closing tag: nothing is taken from the existing element.
    void shiftElementRangesByOffsetForElement(qint64 offset, QVXMLElement& M) override;
};
