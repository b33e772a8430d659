// anyURI: URI reference syntax (TRURI::isValidURI), white space collapsed, and a value that
// libxml2's anyURI check accepts: derived schemas are validated by libxml2, so a value it
// refuses (an XPath expression such as "ancestor::x[1]") must not make a type anyURI.
#pragma once

#include "Converter/Datatype/TRTokenDatatype.h"
#include "Converter/Datatype/TRURI.h"

class TRAnyURIDatatype : public TRTokenDatatype {
public:
    bool lexicallyAllowsValue(const QString& value) const override
    {
        return TRURI::isValidURI(value) && libxmlAcceptsURI(value);
    }
    bool alwaysValid() const override { return false; }

    // libxml2's own anyURI test: white space collapsed, the characters it would escape read
    // as "_", then its URI parser. Thread-safe (no libxml2 state).
    static bool libxmlAcceptsURI(const QString& value);
};
