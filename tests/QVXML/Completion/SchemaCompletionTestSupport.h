// Schema completion requests on a text marked up as the editor marks it up: the caret is
// written "^" in the text, the document is read from tests/data/completion/<name>.xml (so
// relative schema locations find the fixtures there), and answers are compared as the items'
// plain texts joined by "|".
#pragma once

#include "QVXML/Completion/QVXMLCompletion.h"
#include "QVXML/Markup/QVXML.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLNodeRef.h"
#include "platform/AttributedString.h"

#include <QString>

#include <memory>
#include <optional>

namespace SchemaCompletionTest {

struct MarkedDocument {
    std::unique_ptr<QVXML> markup;
    QVXMLRef<QVXMLDocument> document;
    std::shared_ptr<const platform::AttributedString> text;
    quint64 caret = 0;
};

// `marked` without its "^", parsed and marked up as coming from tests/data/completion/doc.xml.
MarkedDocument markedDocument(const QString& marked);
platform::URL fixtureURL(const QString& name);

// "(none)" for nullopt, else the items' texts joined by "|".
QString texts(const std::optional<QVXMLCompletionArray>& items);

// The dispatcher's answer at the caret of `marked` (no leading whitespace, not self-closing);
// with `modelMatchesText` the queries copy their tree from the model instead of reading the text.
QString completionsAt(const QString& marked, bool insertLeadingWhitespace = false, bool selfClosing = false,
                      bool modelMatchesText = false);

}  // namespace SchemaCompletionTest
