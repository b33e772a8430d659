/*
 * Uses the runtime type of a specification to decide whether it can answer a completion request,
 * and tests lists for texts already shown. Both duplicate tests end in the same plain-text
 * comparison, so colour or font never makes two items different.
 */
#include "QVXML/Completion/QVXMLCompletions.h"

#include "QVXML/Completion/QVXMLCompletionsW3XMLSchema.h"
#include "QVXML/Grammar/QVXMLSpecificationW3XMLSchema.h"

std::optional<QVXMLCompletionArray>
QVXMLCompletions::completionsForXMLStringAtLocationSpecificationInsertLeadingWhitespaceElementsAreSelfClosing(
    const std::shared_ptr<const platform::AttributedString>& XML, quint64 location,
    const std::shared_ptr<QVXMLSpecification>& specification, bool insertLeadingWhitespace,
    bool elementsAreSelfClosing, bool modelMatchesText)
{
    // A null specification fails the cast like one of another kind. Both give nullopt rather than
    // an empty list, so callers must supply the empty list themselves, as schemaItems does.
    auto schema = std::dynamic_pointer_cast<QVXMLSpecificationW3XMLSchema>(specification);
    if (!schema)
        return std::nullopt;
    return QVXMLCompletionsW3XMLSchema::
        completionsForXMLStringAtLocationSpecificationInsertLeadingWhitespaceElementsAreSelfClosing(
            XML, location, schema, insertLeadingWhitespace, elementsAreSelfClosing, modelMatchesText);
}

bool QVXMLCompletions::completionsContainsString(const QVXMLCompletionArray& completions, const QString& string)
{
    return QVXMLCompletion::completionsContainString(completions, string);
}

bool QVXMLCompletions::completionsContainsAttributedString(const QVXMLCompletionArray& completions,
                                                           const platform::AttributedString& string)
{
    return completionsContainsString(completions, string.string());
}

std::optional<QVXMLCompletionArray> QVXMLCompletions::completions(bool)
{
    return std::nullopt;
}
