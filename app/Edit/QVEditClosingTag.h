// An edit of a closing tag, or a newly typed or pasted closing tag.
#pragma once

#include "app/Edit/QVEditGeneric.h"

class QVEditClosingTag : public QVEditGeneric {
public:
    using QVEditGeneric::QVEditGeneric;
    const char* className() const override { return "QVEditClosingTag"; }
};
