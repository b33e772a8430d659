// A newly inserted complete comment: the fragment is the inserted text.
#pragma once

#include "app/Edit/QVEditGeneric.h"

class QVEditNewComment : public QVEditGeneric {
public:
    using QVEditGeneric::QVEditGeneric;
    const char* className() const override { return "QVEditNewComment"; }
};
