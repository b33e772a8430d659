// An existing element made self-closing, or a self-closing one given a closing tag.
#pragma once

#include "app/Edit/QVEditElement.h"

class QVEditExistingElement : public QVEditElement {
public:
    using QVEditElement::QVEditElement;
    const char* className() const override { return "QVEditExistingElement"; }
};
