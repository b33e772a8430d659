// anyURI: URI reference syntax (TRURI::isValidURI), white space collapsed.
#pragma once

#include "Converter/Datatype/TRTokenDatatype.h"
#include "Converter/Datatype/TRURI.h"

class TRAnyURIDatatype : public TRTokenDatatype {
public:
    bool lexicallyAllowsValue(const QString& value) const override { return TRURI::isValidURI(value); }
    bool alwaysValid() const override { return false; }
};
