/*
 * Turns a text with a caret mark into a parsed document and gives the completions offered at that
 * mark as a single string, so that tests can compare whole answers at once. The mark is taken out
 * before parsing, and the completion query then gets the parsed markup's attributed text, the
 * caret and the document's specification.
 */
#include "SchemaCompletionTestSupport.h"

#include "../Grammar/GrammarTestSupport.h"
#include "common/TestEnvironment.h"

#include "QVXML/Completion/QVXMLCompletions.h"

#include <QStringList>

namespace SchemaCompletionTest {

platform::URL fixtureURL(const QString& name)
{
    return platform::URL::fileURLWithPath(QuorvelTest::dataPath(QStringLiteral("completion/") + name));
}

MarkedDocument markedDocument(const QString& marked)
{
    MarkedDocument result;
    QString text = marked;
    // Only the first mark is removed: "ab^c" becomes "abc" with caret 2. Without a mark, the caret
    // keeps its initial value.
    const qsizetype caret = text.indexOf(u'^');
    if (caret >= 0) {
        text.remove(caret, 1);
        result.caret = quint64(caret);
    }
    // The text comes from memory, but this URL places it in the fixture directory, where relative
    // schema locations such as books.xsd are found.
    const platform::URL url = fixtureURL(QStringLiteral("doc.xml"));
    result.markup = std::make_unique<QVXML>();
    result.markup->markupURLSupplementalDTDVersionVersionCheck(text, url, nullptr, 0, nullptr);
    result.document = result.markup->document();
    if (result.document) {
        result.document->setOriginalXMLString(text);
        result.document->setOriginalURL(url);
    }
    if (result.markup->attributedString())
        result.text = std::make_shared<platform::AttributedString>(result.markup->attributedString()->attributedString());
    return result;
}

QString texts(const std::optional<QVXMLCompletionArray>& items)
{
    // Keeps a missing list apart from an empty one, which joins to an empty string.
    if (!items)
        return QStringLiteral("(none)");
    QStringList strings;
    for (const auto& item : *items)
        strings.append(item->string());
    return strings.join(u'|');
}

QString completionsAt(const QString& marked, bool insertLeadingWhitespace, bool selfClosing, bool modelMatchesText)
{
    const MarkedDocument marked_ = markedDocument(marked);
    if (!marked_.document || !marked_.text)
        return QStringLiteral("(no document)");
    return texts(QVXMLCompletions::
                     completionsForXMLStringAtLocationSpecificationInsertLeadingWhitespaceElementsAreSelfClosing(
                         marked_.text, marked_.caret, marked_.document->XMLSpecification(), insertLeadingWhitespace,
                         selfClosing, modelMatchesText));
}

}  // namespace SchemaCompletionTest
