// Model nodes made from UTF-8 text, each around a platform node made in one call (see
// platform::XMLNodeFactory). Each is what the QVXMLAbstractNode factory of its kind makes (a
// parentless node of the same class, kind, name and value, without a range); those
// factories are built on this one. With a document (a parser's way), no QString is made on
// the way and the platform nodes use the document's name dictionary from the start.
//
// While the document is built lean (QVXMLAbstractDocument::beginLeanBuilding), the nodes are
// lean: no platform node yet, the same name and value kept for the platform tree built on
// first need (QVXMLLeanTree).
//
// Threads: used on the thread that builds the document.
#pragma once

#include "QVXML/Model/QVXMLLeanContent.h"
#include "QVXML/Model/QVXMLModelTypes.h"
#include "QVXML/Model/QVXMLNodeRef.h"
#include "platform/xml/XMLNodeFactory.h"

class QVXMLNodeFactory {
public:
    // `document` (may be null) is not owned and must outlive the factory's calls.
    explicit QVXMLNodeFactory(QVXMLDocument* document = nullptr);

    // Names and NUL-terminated texts as in platform::XMLNodeFactory; null values are empty.
    QVXMLRef<QVXMLElement> element(const char* qualifiedName) const;
    QVXMLNodePtr attribute(const char* qualifiedName, const char* value, qsizetype length) const;
    QVXMLNodePtr namespaceDeclaration(const char* prefix, const char* uri) const;
    // A text node without an explicit CDATA flag (QVXMLTextNode::setIsCDATA gives one).
    QVXMLRef<QVXMLTextNode> text(const char* text, qsizetype length) const;
    QVXMLNodePtr comment(const char* text) const;
    QVXMLNodePtr processingInstruction(const char* target, const char* data) const;

private:
    // The document's intern table while it is built lean; else null.
    QVXMLLeanStrings* leanStrings() const;
    static QVXMLLeanString leanName(QVXMLLeanStrings& strings, const char* name);

    platform::XMLNodeFactory m_platform;
    QVXMLDocument* m_document;  // not owned; may be null
};
