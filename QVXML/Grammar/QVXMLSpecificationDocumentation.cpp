// QVXMLSpecification: documentation text attributes and the dispatch of documentation
// requests to the kind that can answer them.
#include "QVXML/Completion/QVXMLCompletion.h"
#include "QVXML/Grammar/QVXMLSpecification.h"
#include "QVXML/Grammar/QVXMLSpecificationDTD.h"
#include "QVXML/Grammar/QVXMLSpecificationW3XMLSchema.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/QVXMLConstants.h"

using platform::AttributedString;
using platform::TextAttributes;

namespace {

// Regular and bold text differ in nothing but the font passed in, so the colour is set in one
// place. Without a font only the colour is set.
TextAttributes documentationAttributesWithFont(const std::optional<platform::Font>& font)
{
    TextAttributes attributes{{platform::ForegroundColourAttributeName, QVariant::fromValue(QVXMLConstants::validXMLColour())}};
    if (font)
        attributes = attributes.withValue(platform::FontAttributeName, QVariant::fromValue(*font));
    return attributes;
}

// Dereferences the node, so callers must rule out null first. A node outside a document counts as
// having no DTD and takes the schema road.
bool documentHasDTD(const QVXMLNodePtr& node)
{
    const QVXMLDocument* document = node->rootDocumentPointer();
    return document && document->hasDTD();
}

}  // namespace

TextAttributes QVXMLSpecification::documentationTextAttributes()
{
    return documentationAttributesWithFont(QVXMLConstants::UIFont());
}

TextAttributes QVXMLSpecification::boldDocumentationTextAttributes()
{
    // The bold font is derived from the UI font, so both styles follow it. When there is no UI
    // font, bold text looks the same as regular text.
    const std::optional<platform::Font> font = QVXMLConstants::UIFont();
    return documentationAttributesWithFont(font ? std::optional(font->boldFont()) : std::nullopt);
}

void QVXMLSpecification::appendTextToDocumentationWithDictionary(const QString& text, AttributedString& documentation,
                                                                 const TextAttributes& attributes)
{
    // Null means that there is nothing to say and is skipped; an empty string is not null and is
    // appended.
    if (!text.isNull())
        documentation.append(AttributedString(text, attributes));
}

void QVXMLSpecification::appendTextToDocumentation(const QString& text, AttributedString& documentation)
{
    // The attributes are built anew for each piece of text, so the UI font is looked up at every
    // append.
    appendTextToDocumentationWithDictionary(text, documentation, documentationTextAttributes());
}

void QVXMLSpecification::appendBoldTextToDocumentation(const QString& text, AttributedString& documentation)
{
    appendTextToDocumentationWithDictionary(text, documentation, boldDocumentationTextAttributes());
}

std::optional<AttributedString> QVXMLSpecification::documentationForNodeWaitCompletion(
    const QVXMLNodePtr& node, bool wait, const DocumentationCompletion& completion)
{
    // A DTD takes precedence: when the document has one, the schema class is not asked, even if
    // the DTD class finds no answer.
    if (node && documentHasDTD(node))
        return QVXMLSpecificationDTD::documentationForNodeWaitCompletion(node, wait, completion);
    return node ? QVXMLSpecificationW3XMLSchema::documentationForNodeWaitCompletion(node, wait, completion)
                : std::nullopt;
}

std::optional<AttributedString> QVXMLSpecification::documentationForElementWaitCompletion(
    const QVXMLNodePtr& element, bool wait, const DocumentationCompletion& completion)
{
    if (element && documentHasDTD(element))
        return QVXMLSpecificationDTD::documentationForElementWaitCompletion(element, wait, completion);
    // A null element also ends up here, unlike in the operation for nodes, which answers null
    // itself. The schema class is entered through its operation for nodes, so it must cope with
    // null.
    return QVXMLSpecificationW3XMLSchema::documentationForNodeWaitCompletion(element, wait, completion);
}

std::optional<AttributedString> QVXMLSpecification::documentationForCompletion(const QVXMLCompletion& completion)
{
    // The choice follows the specification that the completion carries, not the document's DTD. A
    // failed pointer cast gives null instead of throwing, so a completion with no specification,
    // or with one of another kind, falls through to no value.
    if (dynamic_cast<const QVXMLSpecificationDTD*>(completion.documentSpecification().get()))
        return QVXMLSpecificationDTD::documentationForCompletion(completion);
    if (dynamic_cast<const QVXMLSpecificationW3XMLSchema*>(completion.documentSpecification().get()))
        return QVXMLSpecificationW3XMLSchema::documentationForCompletion(completion);
    return std::nullopt;
}
