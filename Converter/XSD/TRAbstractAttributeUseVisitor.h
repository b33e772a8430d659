// The base of attribute-use visitors (the attribute mapper and transformer, the output
// stage's attribute writers): an attribute-use choice is sent on to visitAttributeGroup
// (a choice is a group by structure), so a subclass that handles groups handles choices the
// same way unless it overrides visitAttributeUseChoice too. The other five visits are pure
// virtual: every subclass says what they answer.
#pragma once

#include "Converter/XSD/TRAttributeUseChoice.h"
#include "Converter/XSD/TRAttributeUseVisitor.h"

template <typename R>
class TRAbstractAttributeUseVisitor : public TRAttributeUseVisitor<R> {
public:
    R visitAttributeUseChoice(const TRAttributeUseChoice& choice) override { return this->visitAttributeGroup(choice); }
};
