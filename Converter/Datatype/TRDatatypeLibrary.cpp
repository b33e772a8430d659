/*
 * Fills one table of datatypes by local name and answers lookups from it. The table is written
 * only in the constructor, which runs once inside the accessor, so later lookups from several
 * threads only read. A failed lookup is logged and thrown, never answered with null.
 */
#include "Converter/Datatype/TRDatatypeLibrary.h"

#include "Converter/Datatype/TRAnyURIDatatype.h"
#include "Converter/Datatype/TRCDATADatatype.h"
#include "Converter/Datatype/TRDatatypeException.h"
#include "Converter/Datatype/TRDecimalDatatype.h"
#include "Converter/Datatype/TRIntegerRestrictDatatype.h"
#include "Converter/Datatype/TRNCNameDatatype.h"
#include "Converter/Datatype/TRNMTokenDatatype.h"
#include "Converter/Datatype/TRNameDatatype.h"
#include "Converter/Datatype/TRStringDatatype.h"
#include "QVServices/QVSLog.h"

TRDatatypeLibrary::TRDatatypeLibrary()
{
    // Kept in a variable because two entries use the same object: "decimal" itself and the
    // "integer" restriction built on it.
    const auto decimal = std::make_shared<const TRDecimalDatatype>();
    m_types.insertOrAssign(QStringLiteral("string"), std::make_shared<const TRStringDatatype>());
    m_types.insertOrAssign(QStringLiteral("normalizedString"), std::make_shared<const TRCDATADatatype>());
    m_types.insertOrAssign(QStringLiteral("token"), std::make_shared<const TRTokenDatatype>());
    m_types.insertOrAssign(QStringLiteral("decimal"), decimal);
    m_types.insertOrAssign(QStringLiteral("integer"), std::make_shared<const TRIntegerRestrictDatatype>(decimal));
    m_types.insertOrAssign(QStringLiteral("Name"), std::make_shared<const TRNameDatatype>());
    m_types.insertOrAssign(QStringLiteral("NCName"), std::make_shared<const TRNCNameDatatype>());
    m_types.insertOrAssign(QStringLiteral("NMTOKEN"), std::make_shared<const TRNMTokenDatatype>());
    m_types.insertOrAssign(QStringLiteral("anyURI"), std::make_shared<const TRAnyURIDatatype>());
}

const TRDatatypeLibrary& TRDatatypeLibrary::datatypeLibraryWithNamespaceURI(const QString&)
{
    // Initialisation of a local static is thread-safe in C++, so simultaneous first calls still
    // make one library.
    static const TRDatatypeLibrary library;
    return library;
}

std::shared_ptr<const TRDatatypeBase> TRDatatypeLibrary::datatypeWithName(const QString& name) const
{
    // The caller gets its own shared pointer to the table's datatype, not a new datatype.
    if (const auto* type = m_types.find(name))
        return *type;
    // The factory logs the message before the throw, so an unknown name leaves a log entry even
    // when the exception is caught.
    throw TRDatatypeException::datatypeExceptionWithMessage(
        platform::format("[%@/%p/%@]: could not locate datatype with name \"%@\"", "TRDatatypeLibrary",
                         static_cast<const void*>(this), quorvel_operation_name(__PRETTY_FUNCTION__), name));
}
