// A declaration node of a parsed document's DTD. Its link to the document is an atomic
// field: a DTD is built on the markup thread and read on the main thread, and a DTD of
// thousands of declarations binds each one as it is read. It answers the details of element and attribute
// declarations that the completions and the grammar specification ask for.
#pragma once

#include "QVXML/Model/QVXMLAbstractDTDNode.h"
#include "QVXML/Model/QVXMLNodeRef.h"

#include <QStringList>

#include <atomic>

class QVXMLDTDNode : public QVXMLAbstractDTDNode {
public:
    using QVXMLAbstractDTDNode::QVXMLAbstractDTDNode;
    ~QVXMLDTDNode() override;

    // The declaration written in `text`, null when it is not one markup declaration. When
    // the platform gives it no name, the second word of the text becomes its name (so "%"
    // for a parameter entity).
    static QVXMLRef<QVXMLDTDNode> DTDNodeWithXMLString(const QString& text);
    // A new declaration of `kind` (entity, attribute, element or notation declaration).
    static QVXMLRef<QVXMLDTDNode> DTDNodeWithKind(QVXMLNodeKind kind);
    // Wraps a platform declaration; null for another kind of node.
    static QVXMLRef<QVXMLDTDNode> DTDNodeWithNSXMLNode(platform::XMLRef<platform::XMLNode> declaration);

    QVXMLDocument* rootDocumentPointer() const override;
    void setRootDocument(QVXMLDocument* document);

    // The system identifier (as the platform's declaration answers it).
    QString attributeName() const { return systemID(); }
    // The declaration's value.
    QString defaultValue() const { return stringValue(); }
    // The value when the declaration's text contains "#REQUIRED", else null.
    QString requiredValue() const;
    std::optional<QStringList> enumerations() const;

    std::optional<platform::AttributedString> attributedElementNameUsingFont(
        const std::optional<platform::Font>& font) const;
    std::optional<platform::AttributedString> attributedElementNameUsingUIFont() const override;
    std::optional<platform::AttributedString> attributedElementName() const override;
    std::optional<platform::AttributedString> attributedAttributeNameUsingFont(
        const std::optional<platform::Font>& font) const;
    std::optional<platform::AttributedString> attributedAttributeNameUsingUIFont() const override;
    std::optional<platform::AttributedString> attributedAttributeName() const override;

    const char* className() const override { return "QVXMLDTDNode"; }
    using QVXMLAbstractNode::asDTDNode;
    QVXMLDTDNode* asDTDNode() override { return this; }

protected:
    QVXMLRef<QVXMLNode> makeEmptyCopy() const override { return QVXMLMakeNode<QVXMLDTDNode>(); }

private:
    std::atomic<QVXMLDocument*> m_rootDocument{nullptr};  // not owned
};
