// A foreign attribute on an annotated object. Identity semantics.
#pragma once

#include "Converter/Base/TRSourceObject.h"
#include "Converter/Pattern/TRAttributeAnnotationVisitor.h"

#include <QString>

// Holds one foreign attribute as independent strings that can be replaced after construction, and
// hands itself to a visitor. As there is a single visit for attributes, accept calls the visitor
// directly, without the visit site and result adapter that name classes and components go through.
class TRAttributeAnnotation : public TRSourceObject {
public:
    // Prefix absent.
    TRAttributeAnnotation(const QString& namespaceURI, const QString& localName, const QString& value)
        : m_namespaceURI(namespaceURI), m_localName(localName), m_value(value) {}

    // Calls visitAttributeAnnotation and answers its result.
    template <typename R>
    R accept(TRAttributeAnnotationVisitor<R>& visitor) { return visitor.visitAttributeAnnotation(*this); }

    const QString& namespaceURI() const { return m_namespaceURI; }
    void setNamespaceURI(const QString& namespaceURI) { m_namespaceURI = namespaceURI; }
    const QString& localName() const { return m_localName; }
    void setLocalName(const QString& localName) { m_localName = localName; }
    // Null when absent.
    const QString& prefix() const { return m_prefix; }
    // Changes the prefix alone; the namespace URI stays as it was, so a caller that rebinds the
    // attribute sets both.
    void setPrefix(const QString& prefix) { m_prefix = prefix; }
    const QString& value() const { return m_value; }
    void setValue(const QString& value) { m_value = value; }

    // "[TRAttributeAnnotation/<address>] namespaceURI: %@; localName: %@; value: %@"
    QString description() const override;

private:
    QString m_namespaceURI;
    QString m_localName;
    // The constructor leaves it a null QString, which is how absence is told from an empty prefix.
    QString m_prefix;
    QString m_value;
};
