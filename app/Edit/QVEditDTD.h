// An edit inside a markup declaration of a DTD or internal subset: the fragment is the
// declaration from its "<" to its ">".
#pragma once

#include "app/Edit/QVEdit.h"

class QVEditDTD : public QVEdit {
public:
    using QVEdit::QVEdit;
    const char* className() const override { return "QVEditDTD"; }
};
