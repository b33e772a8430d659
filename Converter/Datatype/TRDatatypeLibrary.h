// The datatypes of the XML Schema datatypes namespace that datatype inference needs, by
// local name: string, normalizedString, token, decimal, integer, Name, NCName, NMTOKEN,
// anyURI.
//
// One library per process, made on first use (thread-safe) and immutable: any thread may
// use it and its datatypes.
#pragma once

#include "Converter/Base/TROrderedMap.h"
#include "Converter/Datatype/TRDatatypeBase.h"

#include <QString>

#include <memory>

class TRDatatypeLibrary {
public:
    // The process's one library; the namespace selects nothing.
    static const TRDatatypeLibrary& datatypeLibraryWithNamespaceURI(const QString& namespaceURI);

    // The datatype of that local name (never null). An unknown name throws
    // TRDatatypeException ("[TRDatatypeLibrary/<address>/<operation>]: could not locate
    // datatype with name \"<name>\"").
    std::shared_ptr<const TRDatatypeBase> datatypeWithName(const QString& name) const;

    TRDatatypeLibrary(const TRDatatypeLibrary&) = delete;
    TRDatatypeLibrary& operator=(const TRDatatypeLibrary&) = delete;

private:
    TRDatatypeLibrary();

    TROrderedMap<QString, std::shared_ptr<const TRDatatypeBase>> m_types;
};
