// A newly inserted opening tag alone.
#pragma once

#include "app/Edit/QVEditElement.h"

class QVEditNewElementOpeningTag : public QVEditElement {
public:
    using QVEditElement::QVEditElement;
    const char* className() const override { return "QVEditNewElementOpeningTag"; }

protected:
    // A new element is never the node that was there.
    bool fragmentIsNode(const QVXMLNodePtr& node) override;
};
