// What a DTD allows at the cursor, as completion items: the root element, the elements valid
// as a new child at a place among an element's children (libxml2's DTD validator asked on a
// fresh read of the current text), the attributes an element declares and does not carry
// yet, and an attribute's enumerated values (or the browse item for a free-text attribute).
// Also the declaration queries the DTD documentation shares.
//
// These are the completion operations of a document's DTD node; they read the declarations
// as the model holds them (children of the DTD, in text order, no index by name).
//
// Threads: main thread (the thread that edits the model); no lock; every libxml2 object is
// local to a call.
#pragma once

#include "QVXML/Completion/QVXMLCompletion.h"
#include "QVXML/Model/QVXMLModelTypes.h"
#include "QVXML/Model/QVXMLNodeRef.h"

#include <QStringList>
#include <optional>

class QVXMLDTDNode;
class QVXMLDTD;
class QVXMLElement;

class QVXMLDTDCompletions {
public:
    // At most this many element names come back from one valid-element query.
    static constexpr int ValidElementCapacity = 128;

    explicit QVXMLDTDCompletions(QVXMLRef<QVXMLDTD> DTD);

    // ---- Declaration queries (null name: nullopt) ----------------------------------------
    // The attribute declarations for `elementName`, one per declared attribute, in text order.
    std::optional<std::vector<QVXMLRef<QVXMLDTDNode>>>
    attributeListDeclarationsForElementNamed(const QString& elementName) const;
    std::optional<std::vector<QVXMLRef<QVXMLDTDNode>>>
    attributeDeclarationDTDNodesForElementNamed(const QString& elementName) const;
    // New attribute nodes: each declaration's name with its declared default ("" for none).
    std::optional<QVXMLNodeArray> attributeDeclarationsForElementNamed(const QString& elementName) const;
    // The same, only for declarations whose text says "REQUIRED".
    std::optional<QVXMLNodeArray> requiredAttributeDeclarationsForElementNamed(const QString& elementName) const;
    // The enumerations of the last declaration of that attribute for that element: an empty
    // list when none matches, nullopt when that declaration has no enumerations or a name is null.
    std::optional<QStringList> attributeValueDeclarationsForElementNamedAttributeNamed(
        const QString& elementName, const QString& attributeName) const;
    // Null and null are equal; null and a string are not.
    static bool objectIsEqual(const QString& a, const QString& b);
    static std::optional<qint64> indexOfFinalComponentForXPath(const QString& XPath);

    // ---- Completion items -----------------------------------------------------------------
    // The element with its required attributes (empty values); closing tag and brackets as
    // asked; the alternative has no closing tag. Null for a null or empty name.
    std::shared_ptr<QVXMLCompletion> completionForElementNamedIncludeOpeningTagBracketsElementsAreSelfClosing(
        const QString& name, bool includeOpeningTagBrackets, bool elementsAreSelfClosing) const;
    // Appends the item of `name` unless it does not start with a non-empty `prefix` or an
    // item with the same text is there. "#PCDATA" and "CDATA" give "<![CDATA[]]>".
    void addElementCompletionWithPrefixForNameDocumentToCompletionsIncludeOpeningTagBracketsElementsAreSelfClosing(
        const QString& prefix, const QString& name, QVXMLDocument& document, QVXMLCompletionArray& completions,
        bool includeOpeningTagBrackets, bool elementsAreSelfClosing) const;
    // The item of the element the DOCTYPE names (the prefix is not used).
    QVXMLCompletionArray completionsWithPrefixForDocumentIncludeOpeningTagBracketsElementsAreSelfClosing(
        const QString& prefix, QVXMLDocument& document, bool includeOpeningTagBrackets,
        bool elementsAreSelfClosing) const;
    // The elements (and the CDATA section for mixed content) valid as a new child of
    // `element` at `location` (UTF-16 units) of `XMLString`, the document's current text.
    QVXMLCompletionArray
    elementCompletionsWithPrefixForElementIncludeOpeningTagBracketsElementsAreSelfClosingForLocationInXMLString(
        const QString& prefix, QVXMLElement& element, bool includeOpeningTagBrackets, bool elementsAreSelfClosing,
        quint64 location, const QString& XMLString) const;
    // The declared attributes `element` does not carry yet, with their declared defaults.
    QVXMLCompletionArray attributeCompletionsWithPrefixInsertLeadingWhitespaceForElement(
        const QString& prefix, bool insertLeadingWhitespace, const QVXMLNode& element) const;
    // The enumerated values starting with `prefix`, or the browse item for a CDATA attribute
    // without enumerations; nullopt when the attribute has no parent element.
    std::optional<QVXMLCompletionArray> attributeValueCompletionsWithPrefixForAttributeIncludeBrowseWhereAppropriate(
        const QString& prefix, const QVXMLNode& attribute, bool includeBrowseWhereAppropriate) const;

private:
    QVXMLRef<QVXMLDTD> m_DTD;
};
