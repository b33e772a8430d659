/*
 * Orders two patterns by class first and looks at names only when both are references or both are
 * elements. ParticleConverter sorts choice members with it, so the answers must stay a consistent
 * ordering.
 */
#include "Converter/Inference/PatternComparator.h"

#include "Converter/Pattern/TRElementPattern.h"
#include "Converter/Pattern/TRNameNameClass.h"
#include "Converter/Pattern/TRRefPattern.h"
#include "Converter/Pattern/TRTextPattern.h"

#include <typeinfo>

int PatternComparator::classIndex(const TRPattern& pattern)
{
    // typeid on the reference gives the exact dynamic class, which is what makes the static_casts
    // in comparePatternToPattern() valid.
    const std::type_info& type = typeid(pattern);
    if (type == typeid(TRTextPattern))
        return 0;
    if (type == typeid(TRRefPattern))
        return 1;
    if (type == typeid(TRElementPattern))
        return 2;
    return 3;
}

TRName PatternComparator::extractElementName(const TRPattern& pattern)
{
    const auto* element = dynamic_cast<const TRElementPattern*>(&pattern);
    // An element whose name class is not a single name ends up with the empty name, so such
    // elements tie with one another.
    const auto* name = element ? dynamic_cast<const TRNameNameClass*>(element->nameClass().get()) : nullptr;
    return name ? TRName(name->namespaceURI(), name->localName()) : TRName();
}

int PatternComparator::comparePatternToPattern(const TRPattern& a, const TRPattern& b)
{
    const int rankA = classIndex(a);
    const int rankB = classIndex(b);
    if (rankA != rankB)
        return rankA < rankB ? -1 : 1;
    if (rankA == 1) {
        const int order = static_cast<const TRRefPattern&>(a).name().compare(static_cast<const TRRefPattern&>(b).name());
        return order < 0 ? -1 : (order > 0 ? 1 : 0);
    }
    if (rankA == 2)
        return TRName::compareNameTo(extractElementName(a), extractElementName(b));
    return 0;
}
