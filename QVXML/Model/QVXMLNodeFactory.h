// Model nodes for one document, made from a parser's UTF-8 text. Each is what the
// QVXMLAbstractNode factory of its kind makes (a parentless node of the same class, kind,
// name and value, without a range), but no QString is made on the way and its platform
// node uses the document's name dictionary from the start (see platform::XMLNodeFactory).
//
// Threads: used on the thread that builds the document.
#pragma once

#include "QVXML/Model/QVXMLModelTypes.h"
#include "platform/xml/XMLNodeFactory.h"

class QVXMLNodeFactory {
public:
    // `document` is not owned and must outlive the factory's calls.
    explicit QVXMLNodeFactory(QVXMLDocument& document);

    // Names and NUL-terminated texts as in platform::XMLNodeFactory; null values are empty.
    std::shared_ptr<QVXMLElement> element(const char* qualifiedName) const;
    QVXMLNodePtr attribute(const char* qualifiedName, const char* value, qsizetype length) const;
    QVXMLNodePtr namespaceDeclaration(const char* prefix, const char* uri) const;
    // The text node of a text or CDATA section (its CDATA flag given).
    std::shared_ptr<QVXMLTextNode> text(const char* text, qsizetype length, bool isCDATA) const;
    QVXMLNodePtr comment(const char* text) const;
    QVXMLNodePtr processingInstruction(const char* target, const char* data) const;

private:
    platform::XMLNodeFactory m_platform;
};
