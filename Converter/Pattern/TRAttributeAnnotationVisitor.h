// The visitor of foreign attributes (TRAttributeAnnotation::accept). R is the result type
// of a visit; visitors with nothing to return use TRVoidValue.
#pragma once

#include "Converter/Pattern/TRPatternForward.h"

template <typename R>
class TRAttributeAnnotationVisitor {
public:
    virtual ~TRAttributeAnnotationVisitor() = default;
    virtual R visitAttributeAnnotation(TRAttributeAnnotation& annotation) = 0;
};
