/*
 * Extends the annotated part of the description with the component list, so a grammar's text also
 * covers its defines.
 */
#include "Converter/Pattern/TRGrammarPattern.h"

#include "Converter/Base/TRDescription.h"
#include "platform/Format.h"

QString TRGrammarPattern::memberDescription() const
{
    return platform::format("%@; components: %@", TRAnnotated::memberDescription(), TRDescribeList(*m_components));
}
