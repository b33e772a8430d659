// The interface of a datatype of the converter's datatype library, and its two helpers.
//
// A value is the datatype's normalised string (a null QString stands for "no value").
// Datatypes are immutable and shared by every conversion: every operation is const and may
// be called from any thread.
#pragma once

#include <QString>

#include <cstddef>

// Passed through to the datatype unchanged; the converter passes none (null).
class TRValidationContext {
public:
    virtual ~TRValidationContext() = default;
};

// The order of a datatype's values (decimal numbers compare as numbers).
class TROrderRelation {
public:
    virtual ~TROrderRelation() = default;
    virtual bool objectIsLessThanObject(const QString& a, const QString& b) const = 0;
};

class TRDatatype {
public:
    virtual ~TRDatatype() = default;

    // Whether `value`, normalised by the datatype's white-space mode, is a lexical form the
    // datatype accepts. The one test datatype inference uses.
    virtual bool isValidInValidationContext(const QString& value, const TRValidationContext* context) const = 0;
    // Returns when isValidInValidationContext answers true, else throws TRDatatypeException
    // ("Value \"%@\" is not valid in validation context %@").
    virtual void checkValidInValidationContext(const QString& value, const TRValidationContext* context) const = 0;
    // Whether every string is valid.
    virtual bool alwaysValid() const = 0;
    // The value of the normalised string, or null when the lexical test fails.
    virtual QString createValueInValidationContext(const QString& value, const TRValidationContext* context) const = 0;
    virtual bool valueMatchesValue(const QString& a, const QString& b) const = 0;
    // Equal values (valueMatchesValue) have equal hashes.
    virtual std::size_t hashForValue(const QString& value) const = 0;
};
