// A datatype: the datatype library's URI and the type's local name, with parameters and an
// optional except pattern. Inferred grammars use the library
// "http://www.w3.org/2001/XMLSchema-datatypes" and the five inferred types (see
// TRDatatypeRepertoire).
#pragma once

#include "Converter/Pattern/TRParam.h"
#include "Converter/Pattern/TRPattern.h"

#include <QString>

class TRDataPattern : public TRPattern {
public:
    // No parameters, no except pattern.
    TRDataPattern(const QString& datatypeLibrary, const QString& type)
        : m_datatypeLibrary(datatypeLibrary), m_type(type), m_params(std::make_shared<TRParamList>()) {}
    static std::shared_ptr<TRDataPattern> dataPatternWithDatatypeLibraryType(const QString& datatypeLibrary,
                                                                              const QString& type)
    {
        return std::make_shared<TRDataPattern>(datatypeLibrary, type);
    }

    const QString& datatypeLibrary() const { return m_datatypeLibrary; }
    void setDatatypeLibrary(const QString& datatypeLibrary) { m_datatypeLibrary = datatypeLibrary; }
    // The datatype's local name.
    const QString& type() const { return m_type; }
    void setType(const QString& type) { m_type = type; }
    // Made empty with the pattern; a copy shares it.
    TRParamList& params() { return *m_params; }
    const TRParamList& params() const { return *m_params; }
    // The values excluded from the type; null when absent.
    const TRPatternPtr& except() const { return m_except; }
    void setExcept(TRPatternPtr except) { m_except = std::move(except); }

    TRPatternPtr copy() const override { return std::make_shared<TRDataPattern>(*this); }

protected:
    void acceptVisitSite(TRPatternVisitSite& site) override { site.visit(*this); }

private:
    QString m_datatypeLibrary;
    QString m_type;
    std::shared_ptr<TRParamList> m_params;
    TRPatternPtr m_except;
};
