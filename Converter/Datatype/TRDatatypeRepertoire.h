// The candidate datatypes of datatype inference, in order of preference: integer, decimal,
// NCName, NMTOKEN, anyURI (XML Schema datatypes).
//
// Immutable once made; one per inference run, shared by every inferrer of the run.
#pragma once

#include "Converter/Datatype/TRType.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TRDatatypeRepertoire {
public:
    // "http://www.w3.org/2001/XMLSchema-datatypes": the namespace of inferred type names.
    static const QString& URI();
    // The candidate names, in order of preference.
    static const QStringList& candidateNames();

    static std::shared_ptr<const TRDatatypeRepertoire> datatypeRepertoire()
    {
        return std::make_shared<const TRDatatypeRepertoire>();
    }
    TRDatatypeRepertoire() : TRDatatypeRepertoire(candidateNames()) {}
    // Candidates of `names`, each indexed by its place in the list. A name the datatype
    // library lacks is logged ("ignoring datatype exception %@", level 4) and skipped; the
    // others keep their places as indexes. Names past the 31st are ignored.
    explicit TRDatatypeRepertoire(const QStringList& names);

    quint64 count() const { return m_types.size(); }
    const TRType& typeAtIndex(quint64 position) const { return *m_types[position]; }

private:
    std::vector<std::shared_ptr<const TRType>> m_types;
};
