/*
 * Derives an attribute's child type from that of its value, which get fetches through the
 * analysis.
 */
#include "Converter/XSD/TRChildTypeVisitor.h"

TRChildTypePtr TRChildTypeVisitor::get(TRPattern& pattern)
{
    return schemaInfo().childTypeForPattern(pattern);
}

TRChildTypePtr TRChildTypeVisitor::visitAttribute(TRAttributePattern& attribute)
{
    // Compares pointers, so another object with flags 0 does not stop here.
    if (get(*attribute.child()) == TRChildTypeNotAllowed())
        return TRChildTypeNotAllowed();
    return TRChildType::choiceAnd(*TRChildTypeAttribute(), *TRChildTypeEmpty());
}
