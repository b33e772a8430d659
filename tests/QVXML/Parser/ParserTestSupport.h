// Helpers of the parser tests: inputs with ranges marked inside them, a compact dump of a
// parsed document with every node's ranges, and the check that the ranges of a document's
// nodes tile its text.
#pragma once

#include "QVXML/Parser/QVParser.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>

class QVSURLCacheDelegate;
class QVXMLNode;

namespace ParserTest {

// A text with ranges marked by "⟦" and "⟧" (numbered by their opening marker, nesting
// allowed). The markers are removed; positions count UTF-16 units of what is left.
class MarkedText {
public:
    explicit MarkedText(const QString& marked);
    const QString& text() const { return m_text; }
    // Replaces "#n" in `expected` by range n as "{location,length}", "$n" by its start and
    // "%n" by its end ("&#n" is a character reference and stays).
    QString expand(const QString& expected) const;

private:
    QString m_text;
    QList<std::pair<qint64, qint64>> m_ranges;
};

// "{location,length}", or "{-}" for no range.
QString rangeText(const platform::Range& range);

// One line per node in document order, indented by depth: the XML declaration, the DTD and
// its declarations, then the tree, each element followed by its namespaces and attributes in
// text order:
//   xml 'value' {r}             dtd name {r}            entity name 'value' {r}
//   decl <!ELEMENT ...> {r}     (element, attribute-list and notation declarations)
//   element name {r} open {r} close {r} [self-closing]
//   ns prefix='uri' {r}         attr name='value' {r}
//   text 'value' {r} [cdata]    comment 'text' {r}      pi target 'data' {r}
// Line ends in values are written as \n and \r.
QStringList dump(const QVXMLDocument& document);

// Problems found where the ranges of a well-formed document do not tile its text: a node
// outside its parent's content, nodes that overlap or come out of order, or anything but
// white space between neighbours. Empty when they tile. The nodes of an entity's replacement
// text at the reference's level share one range (the reference, with the written text that
// their texts join), those deeper in it stand at the reference or have none, and what an
// external parameter entity declares has no range: none of these is a problem.
QStringList tilingProblems(const QVXMLDocument& document);

// The lines of an accumulated error record: "kind line:column message" per problem.
QStringList problems(const platform::Error& error);

// While it lives, the shared resource cache answers every web resource with an empty text,
// so that a parse of a document with a DOCTYPE or an entity on the web never goes to the
// network; files are read as usual.
class OfflineResources {
public:
    OfflineResources();
    ~OfflineResources();
    OfflineResources(const OfflineResources&) = delete;
    OfflineResources& operator=(const OfflineResources&) = delete;

private:
    std::shared_ptr<QVSURLCacheDelegate> m_previous;
};

struct Parse {
    std::unique_ptr<QVParser> parser;
    const QVXMLDocument* document() const { return parser->document().get(); }
};
Parse parse(const QString& text, QVXMLDocumentKind kind = QVXMLDocumentKindXML,
            const platform::URL& url = platform::URL(), const std::atomic<qint64>* versionCheck = nullptr,
            qint64 version = 0);

}  // namespace ParserTest
