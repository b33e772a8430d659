// An existing element made self-closing, or a self-closing one given a closing tag.
#pragma once

#include "app/Edit/QVEditElement.h"

class QVEditExistingElement : public QVEditElement {
public:
    // The existing node is the element at the fragment's "<".
    QVEditExistingElement(platform::Range fragmentRange, QVEditSource* source, QVEditDelegate* delegate);
    const char* className() const override { return "QVEditExistingElement"; }

protected:
    QVXMLNodePtr existingNodeAtLocation(quint64 location) override;
    bool fragmentIsNode(const QVXMLNodePtr& node) override;
};
