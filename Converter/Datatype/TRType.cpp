/*
 * Picks the class of an inference candidate from its local name; callers hold a TRType pointer and
 * reach the matching isTypical rule by virtual call.
 */
#include "Converter/Datatype/TRType.h"

#include "Converter/Datatype/TRBinaryType.h"
#include "Converter/Datatype/TRBooleanType.h"
#include "Converter/Datatype/TRURIType.h"

std::shared_ptr<const TRType> TRType::typeWithNameDatatypeIndex(const QString& name,
                                                               std::shared_ptr<const TRDatatype> datatype,
                                                               quint64 index)
{
    // The comparison is exact and case-sensitive, so "anyuri" would get the plain TRType.
    if (name == u"anyURI")
        return std::make_shared<const TRURIType>(std::move(datatype), name, index);
    if (name == u"boolean")
        return std::make_shared<const TRBooleanType>(std::move(datatype), name, index);
    if (name == u"base64Binary" || name == u"hexBinary")
        return std::make_shared<const TRBinaryType>(std::move(datatype), name, index);
    return std::make_shared<const TRType>(std::move(datatype), name, index);
}
