// The coloured markup that completion items show and insert: templates of elements,
// attributes and namespace declarations built from model nodes, and short titles of CDATA
// sections, comments, attribute values and plain text.
//
// Every attributed result is coloured piece by piece with the markup dictionaries of
// QVXMLConstants, then carries over its whole length a paragraph style that truncates at the
// tail, the outline font, and (templates made from a node only) the "XML" attribute owning
// that node, so that a completion item finds its node at index 0. Each operation answers
// nothing for a null node or string.
//
// Threads: reads the current constants snapshot; any thread, one node tree per thread.
#pragma once

#include "QVXML/Model/QVXMLModelTypes.h"
#include "platform/AttributedString.h"

#include <optional>

class QVXMLTemplate {
public:
    QVXMLTemplate() = delete;

    // "<![CDATA[value]]>" and "<!-- value -->": line feeds of the value become U+23CE, then
    // white space and line ends are trimmed from both ends.
    static std::optional<platform::AttributedString> attributedStringForCDATA(const QVXMLNodePtr& node);
    static std::optional<platform::AttributedString> attributedStringForComment(const QVXMLNodePtr& node);
    // The string unchanged, in the attribute-value or the text colour.
    static std::optional<platform::AttributedString> attributedStringForAttributeValue(const QString& string);
    static std::optional<platform::AttributedString> attributedStringForText(const QString& string);

    // Plain text: the name, then ` name=""` per attribute (no brackets, values or namespaces).
    static QString templateForElement(const QVXMLNodePtr& element);
    // "<name/>" (self-closing) or "<name></name>" with the closing tag, "<name>" without.
    static std::optional<platform::AttributedString> attributedNameForElementIncludeClosingTag(
        const QVXMLNodePtr& element, bool includeClosingTag);
    static std::optional<platform::AttributedString>
    attributedTemplateForElementIncludeAttributeValuesIncludeOpeningTagBracketsIncludeClosingTag(
        const QVXMLNodePtr& element, bool includeAttributeValues, bool includeOpeningTagBrackets,
        bool includeClosingTag);
    // ` name="value"`; a node of another kind is reported as an internal error and used as is.
    static std::optional<platform::AttributedString> attributedTemplateForAttributeInsertLeadingWhitespaceIncludeValue(
        const QVXMLNodePtr& attribute, bool insertLeadingWhitespace, bool includeValue);
    // ` xmlns:prefix="uri"` or ` xmlns="uri"`; other kinds as for attributes.
    static std::optional<platform::AttributedString> attributedTemplateForNamespaceInsertLeadingWhitespaceIncludeValue(
        const QVXMLNodePtr& aNamespace, bool insertLeadingWhitespace, bool includeValue);
};
