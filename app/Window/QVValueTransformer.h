// Named value transformers for the binding helpers of the windows: a transformer turns a model
// value into what a control shows and, when reversible, back. Values are QVariants; an
// invalid QVariant is "none", and every transformer answers none for none. A value of the
// wrong kind throws a QVException named "NSInternalInconsistencyException" whose reason names
// the value's type ("Value (%@) does not respond to -count.").
//
// The registry is process-wide; registerDefaultTransformers() registers this file's
// transformers under their class names (the catalog's transformer is registered by the
// preferences window). The colour transformer is not registered.
//
// Main thread only (the registry is not locked).
#pragma once

#include <QString>
#include <QVariant>

#include <memory>

class QVValueTransformer {
public:
    virtual ~QVValueTransformer() = default;

    // The type of the transformed values.
    virtual QMetaType transformedValueClass() const = 0;
    virtual bool allowsReverseTransformation() const = 0;
    virtual QVariant transformedValue(const QVariant& value) const = 0;
    // None unless the transformer is reversible.
    virtual QVariant reverseTransformedValue(const QVariant& value) const;

    static void setValueTransformerForName(std::shared_ptr<QVValueTransformer> transformer, const QString& name);
    // Null for an unregistered name.
    static std::shared_ptr<QVValueTransformer> valueTransformerForName(const QString& name);
    static void registerDefaultTransformers();

protected:
    // Throws the internal-inconsistency exception with `format` ("%@" the value's type).
    [[noreturn]] static void raise(const char* format, const QVariant& value);
};

// A range ↔ "{loc, len}"; the reverse reads the first two numbers of any text.
class QVTransformerRangeToString : public QVValueTransformer {
public:
    QMetaType transformedValueClass() const override { return QMetaType::fromType<QString>(); }
    bool allowsReverseTransformation() const override { return true; }
    QVariant transformedValue(const QVariant& value) const override;
    QVariant reverseTransformedValue(const QVariant& value) const override;
};

// Registered nowhere; it answers exactly as the range transformer (a range in, its text out).
class QVTransformerColourToString : public QVTransformerRangeToString {};

// A truth value ↔ "Yes" / "No"; the reverse is true for "YES", "Y", "TRUE", "T" and "1" in any case.
class QVTransformerBooleanToString : public QVValueTransformer {
public:
    QMetaType transformedValueClass() const override { return QMetaType::fromType<QString>(); }
    bool allowsReverseTransformation() const override { return true; }
    QVariant transformedValue(const QVariant& value) const override;
    QVariant reverseTransformedValue(const QVariant& value) const override;
};

// A list or dictionary → whether it is empty (a bool).
class QVTransformerCollectionIsEmpty : public QVValueTransformer {
public:
    QMetaType transformedValueClass() const override { return QMetaType::fromType<bool>(); }
    bool allowsReverseTransformation() const override { return false; }
    QVariant transformedValue(const QVariant& value) const override;
};

// A list or dictionary → whether it holds anything (a bool).
class QVTransformerCollectionIsNotEmpty : public QVValueTransformer {
public:
    QMetaType transformedValueClass() const override { return QMetaType::fromType<bool>(); }
    bool allowsReverseTransformation() const override { return false; }
    QVariant transformedValue(const QVariant& value) const override;
};
