// Helpers of the markup tests: preferences whose markup colours all differ, so that the
// colour of a character names the part of the node it belongs to, and pictures of a
// marked-up text with one letter per character for its colour and for its node.
#pragma once

#include "QVServices/PreferencesTestSupport.h"
#include "QVXML/Markup/QVMarkedUpText.h"
#include "QVXML/Markup/QVXML.h"

#include <QStringList>

#include <vector>

class QVXMLNode;

namespace MarkupTest {

// Installs test preferences with a distinct colour for each markup kind and sets the parser
// up, with editorFont() as the editor font; every markup made afterwards in the test uses them.
std::shared_ptr<QuorvelTest::TestPreferences> installDistinctColours();
platform::Font editorFont();

// One letter per character for its colour: E element, N attribute name, V attribute value,
// M namespace name, U namespace value, P processing instruction, C comment, T text,
// D directive, X invalid XML, ? any other colour.
QString colourMap(const QVMarkedUpText& text);
QString colourMap(const platform::AttributedString& text);

// One mark per character for the node of its "XML" value: 0-9 then a-z, numbered by first
// appearance in the text ('.' for none), and the legend of those numbers.
struct NodeMap {
    QString marks;
    QStringList legend;  // "0 document", "1 element a", ...
};
NodeMap nodeMap(const QVMarkedUpText& text);

// "document", "element a", "attr x", "ns p", "text 'abc'", "cdata 'x'", "comment", "pi t",
// "dtd r", "decl e"; "none" for none.
QString describe(const QVXMLNode* node);

// Records the progress reports of a markup as "stage/stages"; `onReport` may act on one.
class ProgressRecorder : public QVXMLDelegate {
public:
    void XMLDidProgressToStageOf(QVXML* xml, double stage, double stages) override;
    QStringList reports;
    std::function<void(double stage, double stages)> onReport;
};

}  // namespace MarkupTest
