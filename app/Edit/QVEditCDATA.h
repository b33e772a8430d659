// An edit of a CDATA section's opening "<![CDATA[".
#pragma once

#include "app/Edit/QVEditGeneric.h"

class QVEditCDATA : public QVEditGeneric {
public:
    using QVEditGeneric::QVEditGeneric;
    const char* className() const override { return "QVEditCDATA"; }
};
