// The grammar specification of a document with a DOCTYPE: validation of its text against its
// DTD with libxml2, every validity problem collected into one error record.
//
// The factory makes one per document (never shared or cached). The document's DTD node is
// kept as the specification node; the specification applies while the document's DTD is
// equivalent to it. The class operations build the documentation of DTD elements, attributes
// and attribute-list declarations from the DTD's declarations (main thread; they keep no state).
//
// Validation reads the text again with libxml2 (external subset and entities through the
// process's entity loader, which answers from the resource cache without blocking), then
// validates the tree. Problems raised while the document and its DTD are read are recorded
// as "DTD Validity Error" / "DTD Validity Warning", those of the validation pass as "DTD
// Validation Error" / "DTD Validation Warning", each with the file, line and column libxml2
// gives (the line of the element's start tag for problems of the validation pass), in the
// order libxml2 reports them; a problem libxml2 reports a second time (same file, line and
// message) is recorded once. Well-formedness errors are not reported here: the markup parse
// reports them.
//
// Threads: validation runs on a markup thread; every libxml2 object is local to the call and
// the record belongs to the caller.
#pragma once

#include "QVXML/Grammar/QVXMLSpecification.h"
#include "QVXML/Model/QVXMLNodeRef.h"

#include <vector>

class QVXMLDTD;
class QVXMLDTDNode;

class QVXMLSpecificationDTD : public QVXMLSpecification {
public:
    QVXMLSpecificationDTD() = default;
    // Holds the document's DTD node.
    explicit QVXMLSpecificationDTD(QVXMLDocument& document);

    QVXMLRef<QVXMLDTD> DTD() const;

    // True while the document's DTD is equivalent to the held one; false once it has none.
    bool appliesToDocument(const QVXMLDocument& document) const override;
    bool isValidDocumentError(QVXMLDocument& document, platform::Error* error) override;
    // Parses the text into a document (taken to come from `documentURL`), then validates it;
    // a text that does not parse answers false with the parser's record.
    bool isValidXMLStringDocumentURLError(const QString& text, const QString& documentURL,
                                          platform::Error* error) override;
    // Always true: any downloaded or dropped resource may be the DTD or one of its entities.
    bool URLIsRelevant(const platform::URL& url) override;

    const char* className() const override { return "QVXMLSpecificationDTD"; }

    // ---- Documentation (class operations; `wait` and `completion` are not used: the answer is
    // always immediate) ----------------------------------------------------------------------
    using DeclarationList = std::vector<QVXMLRef<QVXMLDTDNode>>;
    // One line per declaration: "- optional|required attribute <name>[ with required|default value <v>]".
    static platform::AttributedString attributeListDocumentationForAttributeListDeclarations(
        const DeclarationList& declarations);
    // The lines of the declarations written in the same ATTLIST up to `declaration`, it first.
    static platform::AttributedString
    attributeListDocumentationForAttributeListDeclarationNode(const QVXMLRef<QVXMLDTDNode>& declaration);
    static std::optional<platform::AttributedString> documentationForAttributeDeclarationWaitCompletion(
        const QVXMLNodePtr& node, bool wait, const DocumentationCompletion& completion);
    static platform::AttributedString
    documentationForAttributeNamedForElementNamedXPathDTD(const QString& attributeName, const QString& elementName,
                                                          const QString& XPath, const QVXMLRef<QVXMLDTD>& DTD);
    static std::optional<platform::AttributedString> documentationForAttributeWaitCompletion(
        const QVXMLNodePtr& attribute, bool wait, const DocumentationCompletion& completion);
    static platform::AttributedString documentationForElementNamedXPathDTD(const QString& name, const QString& XPath,
                                                                           const QVXMLRef<QVXMLDTD>& DTD);
    static std::optional<platform::AttributedString> documentationForElementWaitCompletion(
        const QVXMLNodePtr& element, bool wait, const DocumentationCompletion& completion);
    // Text nodes stand for their parent; elements, attributes and attribute declarations answer.
    static std::optional<platform::AttributedString> documentationForNodeWaitCompletion(
        const QVXMLNodePtr& node, bool wait, const DocumentationCompletion& completion);
    // Element (node kind 2) and attribute (3) items; the link goes to the DTD itself.
    static std::optional<platform::AttributedString> documentationForCompletion(const QVXMLCompletion& completion);

protected:
    std::shared_ptr<QVXMLSpecification> makeEmptyCopy() const override;
};
