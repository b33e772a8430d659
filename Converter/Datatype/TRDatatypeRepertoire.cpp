/*
 * Looks up each candidate name in the datatype library and keeps the types found, in list order,
 * with their places as indexes. A name that fails costs only its own entry.
 */
#include "Converter/Datatype/TRDatatypeRepertoire.h"

#include "Converter/Datatype/TRDatatypeException.h"
#include "Converter/Datatype/TRDatatypeLibrary.h"
#include "QVServices/QVSLog.h"

namespace {

constexpr int warningLevel = 4;

}  // namespace

const QString& TRDatatypeRepertoire::URI()
{
    static const QString uri = QStringLiteral("http://www.w3.org/2001/XMLSchema-datatypes");
    return uri;
}

const QStringList& TRDatatypeRepertoire::candidateNames()
{
    static const QStringList names = {QStringLiteral("integer"), QStringLiteral("decimal"), QStringLiteral("NCName"),
                                      QStringLiteral("NMTOKEN"), QStringLiteral("anyURI")};
    return names;
}

TRDatatypeRepertoire::TRDatatypeRepertoire(const QStringList& names)
{
    const TRDatatypeLibrary& library = TRDatatypeLibrary::datatypeLibraryWithNamespaceURI(URI());
    // An index numbers a bit of the inferrer's typical mask, so at most 31 candidates.
    for (qsizetype i = 0; i < names.size() && i < 31; ++i) {
        // The try block sits inside the loop so that one unknown name does not end it. After a
        // skip, position and index differ: if the name at 1 is unknown, the type at position 1 has
        // index 2.
        try {
            m_types.push_back(
                TRType::typeWithNameDatatypeIndex(names[i], library.datatypeWithName(names[i]), quint64(i)));
        } catch (const TRDatatypeException& exception) {
            QVLog(warningLevel, "ignoring datatype exception %@", exception.description());
        }
    }
}
