// An edit inside a tag (the fragment is the tag from "<" to ">"), or one whose fragment
// runs from an unclosed "<" to the end of the text.
#pragma once

#include "app/Edit/QVEdit.h"

class QVEditGeneric : public QVEdit {
public:
    using QVEdit::QVEdit;
    const char* className() const override { return "QVEditGeneric"; }
};
