/*
 * Extends the annotated part of the description with the child list, once for choice, group and
 * interleave patterns alike.
 */
#include "Converter/Pattern/TRCompositePattern.h"

#include "Converter/Base/TRDescription.h"
#include "platform/Format.h"

QString TRCompositePattern::memberDescription() const
{
    return platform::format("%@; children: %@", TRAnnotated::memberDescription(), TRDescribeList(*m_children));
}
