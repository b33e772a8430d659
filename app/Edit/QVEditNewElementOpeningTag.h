// A newly inserted opening tag alone.
#pragma once

#include "app/Edit/QVEditElement.h"

class QVEditNewElementOpeningTag : public QVEditElement {
public:
    using QVEditElement::QVEditElement;
    const char* className() const override { return "QVEditNewElementOpeningTag"; }
};
