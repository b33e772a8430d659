// One value of a datatype, with the prefix bindings in scope where the value was written
// (a QName value needs them). No stage of the converter makes one; every visitor answers it.
#pragma once

#include "Converter/Base/TROrderedMap.h"
#include "Converter/Pattern/TRPattern.h"

#include <QString>

// Prefix -> namespace URI, in first-added order.
using TRPrefixMap = TROrderedMap<QString, QString>;

class TRValuePattern : public TRPattern {
public:
    // The prefix map starts empty.
    TRValuePattern(const QString& datatypeLibrary, const QString& type, const QString& value)
        : m_datatypeLibrary(datatypeLibrary), m_type(type), m_value(value),
          m_prefixMap(std::make_shared<TRPrefixMap>()) {}

    const QString& datatypeLibrary() const { return m_datatypeLibrary; }
    void setDatatypeLibrary(const QString& datatypeLibrary) { m_datatypeLibrary = datatypeLibrary; }
    const QString& type() const { return m_type; }
    void setType(const QString& type) { m_type = type; }
    const QString& value() const { return m_value; }
    void setValue(const QString& value) { m_value = value; }
    // Made empty with the pattern; a copy shares it.
    TRPrefixMap& prefixMap() { return *m_prefixMap; }
    const TRPrefixMap& prefixMap() const { return *m_prefixMap; }

    TRPatternPtr copy() const override { return std::make_shared<TRValuePattern>(*this); }

protected:
    void acceptVisitSite(TRPatternVisitSite& site) override { site.visit(*this); }

private:
    QString m_datatypeLibrary;
    QString m_type;
    QString m_value;
    std::shared_ptr<TRPrefixMap> m_prefixMap;
};
