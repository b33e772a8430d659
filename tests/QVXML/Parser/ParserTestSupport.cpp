/*
 * Turns a parsed document into plain strings that a test can compare, and checks node ranges
 * against the source text. One path prints: dump() walks the tree through dumpNode(), and
 * nodeLine() makes the line of each node. The other path measures: tilingProblems() reduces nodes
 * to half-open spans, and checkSequence() moves a cursor over the text, at document level, in the
 * internal subset and, through the recursive checkElement(), inside elements. Its messages reuse
 * nodeLine(), so a complaint reads like the matching dump line. MarkedText produces expected
 * strings in the same range format, and parse() runs a fresh parser for each call.
 */
#include "ParserTestSupport.h"

#include "QVServices/QVSURLCache.h"
#include "QVServices/QVSURLCacheDelegate.h"
#include "QVXML/Model/QVXMLDTD.h"
#include "QVXML/Model/QVXMLDTDNode.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLElement.h"
#include "QVXML/Model/QVXMLError.h"
#include "QVXML/Model/QVXMLTextNode.h"

#include <QRegularExpression>

#include <algorithm>

namespace ParserTest {

// Copies the text without its markers and records positions in the copy, so markers never shift a
// range. "a⟦b⟦c⟧⟧" becomes "abc" with range 0 at {1,2} and range 1 at {2,1}.
MarkedText::MarkedText(const QString& marked)
{
    // Indices into m_ranges of the ranges still open, innermost last. Indices stay valid while
    // m_ranges grows, which references would not.
    QList<int> open;
    for (const QChar c : marked) {
        if (c == u'⟦') {
            open.append(int(m_ranges.size()));
            m_ranges.append({m_text.size(), 0});
        } else if (c == u'⟧') {
            // The innermost open range closes first, which gives nesting. Each "⟧" needs an
            // earlier unclosed "⟦", because takeLast() requires a list that is not empty.
            auto& range = m_ranges[open.takeLast()];
            range.second = m_text.size() - range.first;
        } else {
            m_text.append(c);
        }
    }
}

// With range 0 at {3,4}, "#0" becomes "{3,4}", "$0" becomes "3" and "%0" becomes "7", the position
// just after the range.
QString MarkedText::expand(const QString& expected) const
{
    // The lookbehind keeps "&#10;" from being taken for range 10. The digits match greedily, so
    // "#12" is range 12 and not range 1 followed by a "2".
    static const QRegularExpression marker(QStringLiteral("(?<!&)([#$%])(\\d+)"));
    QString result;
    qsizetype last = 0;
    for (auto it = marker.globalMatch(expected); it.hasNext();) {
        const auto match = it.next();
        // A number with no range falls back to {-1, 0} instead of reading past the list, so "$n"
        // and "%n" then print -1.
        const auto range = m_ranges.value(match.captured(2).toInt(), {-1, 0});
        result += expected.mid(last, match.capturedStart() - last);
        if (match.captured(1) == u"#")
            result += rangeText(platform::Range{quint64(range.first), quint64(range.second)});
        else
            result += QString::number(match.captured(1) == u"$" ? range.first : range.first + range.second);
        last = match.capturedEnd();
    }
    return result + expected.mid(last);
}

QString rangeText(const platform::Range& range)
{
    if (range.isNotFound())
        return QStringLiteral("{-}");
    return QStringLiteral("{%1,%2}").arg(range.location).arg(range.length);
}

namespace {

// Escaping line ends keeps a value on one line, so one node stays one entry when a dump is
// compared.
QString quoted(QString value)
{
    value.replace(u'\n', QStringLiteral("\\n"));
    value.replace(u'\r', QStringLiteral("\\r"));
    return u'\'' + value + u'\'';
}

// Strings go into the multi-argument form of arg(), which fills its places in one pass. With
// chained calls, a "%2" inside a name or value would be replaced by the next argument.
QString nodeLine(const QVXMLNode& node)
{
    const QString range = rangeText(node.rangeAdjustedForDocument(nullptr));
    switch (node.kind()) {
    case QVXMLNodeKind::Element: {
        const auto& element = static_cast<const QVXMLElement&>(node);
        QString line = QStringLiteral("element %1 %2 open %3 close %4")
                           .arg(element.name(), range,
                                rangeText(element.openingTagRangeAdjustedForDocument(nullptr)),
                                rangeText(element.closingTagRangeAdjustedForDocument(nullptr)));
        return element.isSelfClosing() ? line + QStringLiteral(" self-closing") : line;
    }
    case QVXMLNodeKind::Namespace:
        return QStringLiteral("ns %1=%2 %3").arg(node.name(), quoted(node.stringValue()), range);
    case QVXMLNodeKind::Attribute:
        return QStringLiteral("attr %1=%2 %3").arg(node.name(), quoted(node.stringValue()), range);
    case QVXMLNodeKind::Text:
        // There is no space before %3 because the suffix brings its own, so plain text leaves no
        // trailing blank.
        return QStringLiteral("text %1 %2%3").arg(quoted(node.stringValue()), range,
                                                 node.isCDATA() ? QStringLiteral(" cdata") : QString());
    case QVXMLNodeKind::Comment:
        return QStringLiteral("comment %1 %2").arg(quoted(node.stringValue()), range);
    case QVXMLNodeKind::ProcessingInstruction:
        return QStringLiteral("pi %1 %2 %3").arg(node.name(), quoted(node.stringValue()), range);
    case QVXMLNodeKind::DTD:
        return QStringLiteral("dtd %1 %2").arg(node.name(), range);
    case QVXMLNodeKind::EntityDeclaration:
        return QStringLiteral("entity %1 %2 %3").arg(node.name(), quoted(node.stringValue()), range);
    case QVXMLNodeKind::ElementDeclaration:
    case QVXMLNodeKind::AttributeDeclaration:
    case QVXMLNodeKind::NotationDeclaration:
        return QStringLiteral("decl %1 %2").arg(node.XMLString(), range);
    default:
        // The number can be chained first because its digits cannot form a place marker; the name
        // and range then go in together.
        return QStringLiteral("node %1 %2 %3").arg(int(node.kind())).arg(node.name(), range);
    }
}

// Visits a node before its children. Attributes and namespaces are not among the children, so they
// are printed separately, at the indent the children get.
void dumpNode(const QVXMLNode& node, int depth, QStringList& lines)
{
    const QString indent(depth * 2, u' ');
    lines << indent + nodeLine(node);
    if (const auto* element = QVXMLNodeAs<QVXMLElement>(&node)) {
        for (const QVXMLNodePtr& n : element->attributesAndNamespaces())
            lines << indent + QStringLiteral("  ") + nodeLine(*n);
    }
    for (const QVXMLNodePtr& child : node.children().value_or(QVXMLNodeArray()))
        dumpNode(*child, depth + 1, lines);
}

// Half-open [start, end) in UTF-16 units, or -1 for both when the node has no range. Signed, so
// that a missing range compares as less than any position.
struct Span {
    qint64 start = -1;
    qint64 end = -1;
    QString what;
};

Span spanOf(const QVXMLNode& node)
{
    const platform::Range range = node.rangeAdjustedForDocument(nullptr);
    if (range.isNotFound())
        return Span{-1, -1, nodeLine(node)};
    return Span{qint64(range.location), qint64(range.end()), nodeLine(node)};
}

// XML's white space only: a no-break space between nodes is a character no node holds.
bool isBlank(QStringView text)
{
    for (const QChar c : text) {
        if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r')
            return false;
    }
    return true;
}

// White space and, in an internal subset, references to parameter entities: what no node
// stands for. (What an external parameter entity declares has no range in the text.)
bool isFiller(QStringView text, bool inSubset)
{
    // "\n%ents;\n" is left as two line ends and counts as filler; a "%" without a closing ";"
    // stays and shows up as a gap.
    static const QRegularExpression references(QStringLiteral("%[^%;\\s]+;"));
    return isBlank(inSubset ? text.toString().remove(references) : text.toString());
}

// Whether `span` holds an entity reference ("&name;"): the nodes of its replacement text at
// the reference's level share one range (the reference with the written text their texts
// join), one after the other; nodes without a range may follow them.
bool holdsReference(const QString& text, const Span& span)
{
    if (span.start < 0)
        return false;
    const QStringView source = QStringView(text).mid(span.start, span.end - span.start);
    // Steps past character references: "&#10;" alone gives false, "a &e; b" gives true. The test
    // sees the text alone, so "&amp;" counts as a reference too.
    for (qsizetype at = source.indexOf(u'&'); at >= 0; at = source.indexOf(u'&', at + 1)) {
        if (at + 1 < source.size() && source[at + 1] != u'#')
            return true;
    }
    return false;
}

bool sameRange(const Span* a, const Span& b)
{
    return a && a->start == b.start && a->end == b.end;
}

// `spans` in order must lie within [from, to) without overlapping, with only white space
// between them. In an internal subset, spans without a range come from parameter entities,
// and the definitions of one attribute-list declaration share its range; after a node that
// holds an entity reference, the other nodes of the replacement text share its range or
// have none.
void checkSequence(const QString& text, const std::vector<Span>& spans, qint64 from, qint64 to, const QString& owner,
                   QStringList& problems, bool inSubset = false)
{
    // The first position not yet accounted for. It moves forward only when a span is accepted.
    qint64 at = from;
    const Span* reference = nullptr;  // the last span that holds an entity reference
    const Span* previous = nullptr;
    for (const Span& span : spans) {
        // Skipped spans leave `reference` and `previous` as they were, so a run of any length is
        // compared with its first span. Without this, the second node of one reference would be
        // reported as an overlap.
        if ((reference && (span.start < 0 || sameRange(reference, span))) || (inSubset && sameRange(previous, span)))
            continue;
        // A span that holds no reference clears the pointer, which ends the allowance for nodes
        // without a range.
        reference = holdsReference(text, span) ? &span : nullptr;
        previous = &span;
        if (span.start < 0) {
            if (!inSubset)
                problems << QStringLiteral("no range: %1").arg(span.what);
            continue;
        }
        // A start before the cursor covers both overlap and wrong order: with the cursor at 10, a
        // span [8, 12) is reported. The cursor then stays, so later spans are measured from the
        // last one that fitted.
        if (span.start < at || span.end > to) {
            problems << QStringLiteral("out of place in %1: %2").arg(owner, span.what);
            continue;
        }
        if (!isFiller(QStringView(text).mid(at, span.start - at), inSubset))
            problems << QStringLiteral("gap before %1: '%2'").arg(span.what, text.mid(at, span.start - at));
        at = span.end;
    }
    // An accepted span ends at or before `to`, so the cursor is beyond `to` only if `from` already
    // was; there is then no stretch to examine.
    if (at <= to && !isFiller(QStringView(text).mid(at, to - at), inSubset))
        problems << QStringLiteral("gap at the end of %1: '%2'").arg(owner, text.mid(at, to - at));
}

void checkElement(const QString& text, const QVXMLElement& element, QStringList& problems)
{
    const platform::Range opening = element.openingTagRangeAdjustedForDocument(nullptr);
    // An element of an entity's replacement text: it and all it holds stand at the reference.
    if (!opening.isNotFound() && opening.location < quint64(text.size()) && text[qsizetype(opening.location)] == u'&')
        return;
    const platform::Range closing = element.closingTagRangeAdjustedForDocument(nullptr);
    const platform::Range whole = element.rangeAdjustedForDocument(nullptr);
    // The content check below takes the stretch between the two tags, so it has meaning only if
    // the tags begin and end the element. On failure the whole subtree is left out.
    if (opening.isNotFound() || closing.isNotFound() || opening.location != whole.location
        || closing.end() != whole.end()) {
        problems << QStringLiteral("tags do not bound %1").arg(nodeLine(element));
        return;
    }
    std::vector<Span> attributes;
    for (const QVXMLNodePtr& attribute : element.attributesAndNamespaces()) {
        const Span span = spanOf(*attribute);
        // An attribute without a range starts at -1 and is therefore reported here as well.
        if (span.start < qint64(opening.location) || span.end > qint64(opening.end()))
            problems << QStringLiteral("outside its tag: %1").arg(span.what);
        attributes.push_back(span);
    }
    // Comparing neighbours is enough because the list is expected in text order; a pair in the
    // wrong order is reported as an overlap.
    for (size_t i = 1; i < attributes.size(); ++i) {
        if (attributes[i].start < attributes[i - 1].end)
            problems << QStringLiteral("overlaps: %1").arg(attributes[i].what);
    }
    // Opening and closing tag are the same range here, so there is no content between them to
    // check.
    if (element.isSelfClosing())
        return;
    std::vector<Span> children;
    for (const QVXMLNodePtr& child : element.children().value_or(QVXMLNodeArray())) {
        children.push_back(spanOf(*child));
        if (const auto* e = QVXMLNodeAs<QVXMLElement>(child.get()))
            checkElement(text, *e, problems);
    }
    // For "<r><a/></r>" the tags are {0,3} and {7,4}, so the children must fill [3, 7). Problems
    // of nested elements were added first, in the loop above.
    checkSequence(text, children, qint64(opening.end()), qint64(closing.location), nodeLine(element), problems);
}

}  // namespace

// The declaration and the DTD are held apart from the document's children and come first, so a
// comment written before the DOCTYPE is listed after the DTD.
QStringList dump(const QVXMLDocument& document)
{
    QStringList lines;
    if (const QVXMLNodePtr declaration = document.XMLProcessingInstruction())
        lines << QStringLiteral("xml %1 %2").arg(quoted(declaration->stringValue()),
                                                 rangeText(declaration->rangeAdjustedForDocument(nullptr)));
    if (const QVXMLRef<QVXMLDTD> DTD = document.DTD())
        dumpNode(*DTD, 0, lines);
    for (const QVXMLNodePtr& child : document.children().value_or(QVXMLNodeArray()))
        dumpNode(*child, 0, lines);
    return lines;
}

QStringList tilingProblems(const QVXMLDocument& document)
{
    const QString text = document.originalXMLStringFallingBackToGeneratedXMLString(false);
    QStringList problems;
    std::vector<Span> top;
    if (const QVXMLNodePtr declaration = document.XMLProcessingInstruction())
        top.push_back(spanOf(*declaration));
    if (const QVXMLRef<QVXMLDTD> DTD = document.DTD()) {
        top.push_back(spanOf(*DTD));
        std::vector<Span> declarations;
        for (const QVXMLNodePtr& child : DTD->children().value_or(QVXMLNodeArray()))
            declarations.push_back(spanOf(*child));
        const Span whole = top.back();
        // For "<!DOCTYPE r [<!ENTITY e "<a>">]>" the DTD is [0, 32), "[" is at 12 and the last "]"
        // at 30, so the declarations must fill [13, 30). A "[" found beyond the DTD's end belongs
        // to later text and is ignored.
        const qint64 open = text.indexOf(u'[', whole.start);
        if (!declarations.empty() && open >= 0 && open < whole.end)
            checkSequence(text, declarations, open + 1, text.lastIndexOf(u']', whole.end), QStringLiteral("DTD"),
                          problems, true);
    }
    for (const QVXMLNodePtr& child : document.children().value_or(QVXMLNodeArray())) {
        top.push_back(spanOf(*child));
        if (const auto* element = QVXMLNodeAs<QVXMLElement>(child.get()))
            checkElement(text, *element, problems);
    }
    // Comments and processing instructions may come before the DOCTYPE as well as after it.
    std::stable_sort(top.begin(), top.end(), [](const Span& a, const Span& b) { return a.start < b.start; });
    // Needs the sort above, since the DTD was added before the children wherever it stands in the
    // text.
    checkSequence(text, top, 0, text.size(), QStringLiteral("document"), problems);
    return problems;
}

// An error without the list gives no lines, so an empty result means no recorded problems. Tests
// cut these lines at spaces to get the kind and place, so the layout must stay.
QStringList problems(const platform::Error& error)
{
    QStringList lines;
    for (const QVariant& item : error.userInfo.value(QVValidationErrorKeyErrors).toList()) {
        const platform::Error single = item.value<platform::Error>();
        const QVariantMap& info = single.userInfo;
        // A missing line or column prints as -1, as in "Parse Error 3:-1". The message goes in
        // last, so a "%1" within it is not replaced.
        lines << QStringLiteral("%1 %2:%3 %4")
                     .arg(info.value(QVValidationErrorKeyKind).toString())
                     .arg(info.value(QVValidationErrorKeyLine, -1).toLongLong())
                     .arg(info.value(QVValidationErrorKeyColumn, -1).toLongLong())
                     .arg(single.localizedDescription());
    }
    return lines;
}

namespace {

class OfflineDelegate : public QVSURLCacheDelegate {
public:
    QString contentsOfURLEncodingAddToCache(const platform::URL& url, platform::StringEncoding*, bool*) override
    {
        // Null and empty are different answers here: null for a file URL, an empty but non-null
        // text for other schemes. The encoding and cache outputs are left untouched.
        return url.scheme() == QLatin1String("file") ? QString() : QStringLiteral("");
    }
    void willRevertDocumentWithURL(const platform::URL&) override {}
    void didRevertDocumentWithURL(const platform::URL&) override {}
};

}  // namespace

// The old delegate is saved before the body replaces it. The cache is shared by the process, so
// nested instances must end in reverse order for the first delegate to come back.
OfflineResources::OfflineResources() : m_previous(QVSURLCache::sharedURLCache()->delegate())
{
    QVSURLCache::sharedURLCache()->setDelegate(std::make_shared<OfflineDelegate>());
}

OfflineResources::~OfflineResources()
{
    QVSURLCache::sharedURLCache()->setDelegate(m_previous);
}

// The result owns the parser, and its document() hands out a plain pointer obtained from that
// parser, so keep the result alive while using the document.
Parse parse(const QString& text, QVXMLDocumentKind kind, const platform::URL& url,
            const std::atomic<qint64>* versionCheck, qint64 version)
{
    Parse result{QVParser::create(nullptr, url, version, versionCheck)};
    // Passes the address of this function's own copy of `kind`, so a value written there does not
    // reach the caller.
    result.parser->parseAsDocumentKindOptions(text, &kind, 0);
    return result;
}

}  // namespace ParserTest
