// The entry of schema completions and the duplicate tests every completion producer shares.
// A request for the items at a place of the marked-up text goes to the W3C XML Schema
// request class (QVXMLCompletionsW3XMLSchema) when the document's specification is of that
// kind (derived ones included); other grammars answer nothing here.
//
// Lists are never ranked: items keep the order in which they are made; element and CDATA
// items are added only when no item with the same plain text is there yet (the first wins).
//
// Threads: main thread (the thread that edits the model).
#pragma once

#include "QVXML/Completion/QVXMLCompletion.h"
#include "platform/AttributedString.h"

#include <memory>
#include <optional>

class QVXMLSpecification;

class QVXMLCompletions {
public:
    virtual ~QVXMLCompletions() = default;

    // The items at `location` (UTF-16 units) of `XML`, the document's marked-up text (every
    // character carries the "XML" value of its node); nullopt unless `specification` is of the
    // XML Schema kind, or when the place gives nothing (see QVXMLCompletionsW3XMLSchema).
    // `modelMatchesText`: the nodes of `XML` are the parse of its text, which is well-formed.
    static std::optional<QVXMLCompletionArray> completionsForXMLStringAtLocationSpecificationInsertLeadingWhitespaceElementsAreSelfClosing(
        const std::shared_ptr<const platform::AttributedString>& XML, quint64 location,
        const std::shared_ptr<QVXMLSpecification>& specification, bool insertLeadingWhitespace,
        bool elementsAreSelfClosing, bool modelMatchesText = false);

    // Whether an item of `completions` shows exactly `string` (case-sensitive); the scan stops
    // at the first equal item.
    static bool completionsContainsString(const QVXMLCompletionArray& completions, const QString& string);
    // The same test with the plain text of `string`.
    static bool completionsContainsAttributedString(const QVXMLCompletionArray& completions,
                                                    const platform::AttributedString& string);

    // The items of one request object; nothing in this class.
    virtual std::optional<QVXMLCompletionArray> completions(bool insertLeadingWhitespace);
};
