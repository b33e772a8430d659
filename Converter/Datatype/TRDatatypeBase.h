// The common part of the library's datatypes: white-space normalisation by the datatype's
// mode, then the lexical test of the subclass.
//
// White space is the four characters tab, line feed, carriage return and space.
#pragma once

#include "Converter/Datatype/TRDatatype.h"

#include <QHashFunctions>
#include <QStringView>

// XML Schema's white-space facet.
enum class TRWhitespaceMode {
    Preserve = 0,  // leave the string as it is
    Replace = 1,   // each tab, line feed and carriage return becomes a space
    Collapse = 2,  // replace, then drop leading and trailing spaces and join inner runs
};

class TRDatatypeBase : public TRDatatype {
public:
    explicit TRDatatypeBase(TRWhitespaceMode whitespace = TRWhitespaceMode::Collapse) : m_whitespace(whitespace) {}

    // Normalise, then lexicallyAllowsValue and allowsValueInValidationContext.
    bool isValidInValidationContext(const QString& value, const TRValidationContext* context) const override;
    void checkValidInValidationContext(const QString& value, const TRValidationContext* context) const override;
    // Normalise; null when the lexical test fails, else getValueInValidationContext.
    QString createValueInValidationContext(const QString& value, const TRValidationContext* context) const override;
    bool alwaysValid() const override { return false; }
    // Equal strings.
    bool valueMatchesValue(const QString& a, const QString& b) const override { return a == b; }
    std::size_t hashForValue(const QString& value) const override { return qHash(value); }

    // The lexical test of a normalised string.
    virtual bool lexicallyAllowsValue(const QString& value) const = 0;
    // True here; restrictions test their facet.
    virtual bool allowsValueInValidationContext(const QString& value, const TRValidationContext* context) const;
    // The value of a normalised string that passed the lexical test; null when a restriction
    // refuses it.
    virtual QString getValueInValidationContext(const QString& value, const TRValidationContext* context) const = 0;
    // Null: the values have no order (decimal has one).
    virtual const TROrderRelation* orderRelation() const { return nullptr; }
    virtual const TRDatatypeBase* primitive() const { return this; }
    virtual bool isContextDependent() const { return false; }
    virtual int IDType() const { return 0; }

    TRWhitespaceMode whitespace() const { return m_whitespace; }
    QString normalizeWhitespace(const QString& value) const;

    // The index of the first character that collapsing changes (a tab, line feed or carriage
    // return; a space that is first, last or follows a space); -1 when there is none.
    static qsizetype collapseStart(QStringView value);
    // No leading or trailing white space, every inner run one space. The string itself
    // (shared, not copied) when nothing changes.
    static QString collapseWhitespace(const QString& value);
    // Tab, line feed and carriage return become spaces; the length stays.
    static QString replaceWhitespace(const QString& value);

private:
    TRWhitespaceMode m_whitespace;
};
