/*
 * Turns a marked-up text into strings a test can compare, one character per text position. A
 * single table pairs a colour kind with a letter, and the colour comes from the table position:
 * setup writes these colours into an installed scheme, and the colour maps search the same table
 * backwards from colour to letter. Setup therefore has to run before the markup is made, or its
 * colours won't match the table. Node maps need no colours; they number nodes by identity and
 * describe each once in a legend.
 */
#include "MarkupTestSupport.h"

#include "QVXML/Model/QVXMLElement.h"
#include "QVXML/Model/QVXMLTextNode.h"
#include "QVXML/Parser/QVParser.h"
#include "QVXML/QVXMLConstants.h"

#include <QFontDatabase>
#include <QHash>

using platform::Colour;

namespace MarkupTest {

namespace {

struct Kind {
    QVSchemeColour colour;
    char letter;
};
// Order matters: an entry's index selects its colour in both installDistinctColours and letterOf.
// AttributeValue at index 2, for example, gets red 3/16 and reads back as 'V'.
const Kind Kinds[] = {
    {QVSchemeColour::Element, 'E'},       {QVSchemeColour::AttributeName, 'N'}, {QVSchemeColour::AttributeValue, 'V'},
    {QVSchemeColour::NamespaceName, 'M'}, {QVSchemeColour::NamespaceValue, 'U'},
    {QVSchemeColour::ProcessingInstruction, 'P'},
    {QVSchemeColour::Comment, 'C'},       {QVSchemeColour::Text, 'T'},          {QVSchemeColour::Directive, 'D'},
    {QVSchemeColour::InvalidXML, 'X'},
};

// Sixteenths, which the preferences store and read back exactly.
Colour distinctColour(int i)
{
    // Only red varies, so indexes 0 to 15 give distinct values from 1/16 up to 1.
    return Colour::rgba((i + 1) / 16.0, 0.5, 0.25);
}

char markFor(int number)
{
    // 9 gives '9', 10 gives 'a' and 35 gives 'z', the last mark in the documented range.
    return number < 10 ? char('0' + number) : char('a' + number - 10);
}

}  // namespace

std::shared_ptr<QuorvelTest::TestPreferences> installDistinctColours()
{
    QVParser::initialize();
    auto preferences = QuorvelTest::installPreferences();
    // The name here must equal the one passed to setCurrentColourScheme below.
    QVariantMap scheme{{QStringLiteral("Name"), QStringLiteral("Distinct")}};
    int i = 0;
    for (const Kind& kind : Kinds)
        scheme.insert(QVSPreferences::schemeKey(kind.colour), distinctColour(i++).description());
    preferences->setColourSchemes({scheme});
    preferences->setCurrentColourScheme(QStringLiteral("Distinct"));
    preferences->setEditorFont(editorFont());
    QVXMLConstants::initializeConstants();  // the switch above announces nothing
    return preferences;
}

platform::Font editorFont()
{
    return platform::Font{QFontDatabase::families().value(0), 12};
}

namespace {

char letterOf(const Colour& colour)
{
    int k = 0;
    for (const Kind& kind : Kinds) {
        // Exact comparison works because sixteenths have no rounding error; k advances on each
        // miss, in step with the table.
        if (colour == distinctColour(k++))
            return kind.letter;
    }
    return '?';
}

}  // namespace

QString colourMap(const QVMarkedUpText& text)
{
    QString map;
    for (quint64 i = 0; i < text.length(); ++i)
        map += QLatin1Char(letterOf(text.foregroundColourAtIndex(i)));
    return map;
}

QString colourMap(const platform::AttributedString& text)
{
    QString map;
    for (quint64 i = 0; i < text.length(); ++i)
        map += QLatin1Char(
            letterOf(text.attributeAtIndex(platform::ForegroundColourAttributeName, i).value<platform::Colour>()));
    return map;
}

QString describe(const QVXMLNode* node)
{
    if (!node)
        return QStringLiteral("none");
    switch (node->kind()) {
    case platform::XMLNodeKind::Document: return QStringLiteral("document");
    case platform::XMLNodeKind::Element: return QStringLiteral("element ") + node->name();
    case platform::XMLNodeKind::Attribute: return QStringLiteral("attr ") + node->name();
    case platform::XMLNodeKind::Namespace: return QStringLiteral("ns ") + node->name();
    case platform::XMLNodeKind::Text:
        return (node->isCDATA() ? QStringLiteral("cdata '") : QStringLiteral("text '")) + node->stringValue() + u'\'';
    case platform::XMLNodeKind::Comment: return QStringLiteral("comment");
    case platform::XMLNodeKind::ProcessingInstruction: return QStringLiteral("pi ") + node->name();
    case platform::XMLNodeKind::DTD: return QStringLiteral("dtd ") + node->name();
    default: return QStringLiteral("decl ") + node->name();
    }
}

NodeMap nodeMap(const QVMarkedUpText& text)
{
    NodeMap map;
    // Keyed by address, so two elements of the same name get different numbers.
    QHash<const QVXMLNode*, int> numbers;
    for (quint64 i = 0; i < text.length(); ++i) {
        const QVXMLRef<QVXMLNode> node = text.nodeAtIndex(i);
        if (!node) {
            map.marks += u'.';
            continue;
        }
        auto it = numbers.find(node.get());
        if (it == numbers.end()) {
            // The size is taken before the insertion, so the first node gets 0 and each number
            // equals its line's index in the legend.
            it = numbers.insert(node.get(), int(numbers.size()));
            map.legend << QString(QLatin1Char(markFor(*it))) + u' ' + describe(node.get());
        }
        map.marks += QLatin1Char(markFor(*it));
    }
    return map;
}

void ProgressRecorder::XMLDidProgressToStageOf(QVXML*, double stage, double stages)
{
    // Recorded before the callback runs, so onReport already finds its own report last in the
    // list; stage 2 of 5 reads "2/5".
    reports << QStringLiteral("%1/%2").arg(stage).arg(stages);
    if (onReport)
        onReport(stage, stages);
}

}  // namespace MarkupTest
