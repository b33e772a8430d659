// An edit inside a comment: the fragment is the whole comment as it now stands.
#pragma once

#include "app/Edit/QVEditGeneric.h"

class QVEditComment : public QVEditGeneric {
public:
    using QVEditGeneric::QVEditGeneric;
    const char* className() const override { return "QVEditComment"; }
};
