// A newly inserted self-closing element.
#pragma once

#include "app/Edit/QVEditElement.h"

class QVEditNewSelfClosingElement : public QVEditElement {
public:
    using QVEditElement::QVEditElement;
    const char* className() const override { return "QVEditNewSelfClosingElement"; }

protected:
    // A new element is never the node that was there.
    bool fragmentIsNode(const QVXMLNodePtr& node) override;
};
