// A newly inserted element with an opening and a closing tag.
#pragma once

#include "app/Edit/QVEditElement.h"

class QVEditNewElementWithClosingTag : public QVEditElement {
public:
    using QVEditElement::QVEditElement;
    const char* className() const override { return "QVEditNewElementWithClosingTag"; }

protected:
    // A new element is never the node that was there.
    bool fragmentIsNode(const QVXMLNodePtr& node) override;
};
