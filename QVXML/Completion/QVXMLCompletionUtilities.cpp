/*
 * Carries positions over from the document model to a libxml2 tree, and finds child elements by
 * text location. For an XPath, each step is resolved in the model first, and the node found there
 * supplies the kind, name and namespace for a matching libxml2 step. The path built this way is
 * evaluated once at the end. Both trees must therefore have the same structure, or the indexes
 * will select a different node or none.
 */
#include "QVXML/Completion/QVXMLCompletionUtilities.h"

#include "QVServices/QVErrorRecoveryAttempter.h"
#include "QVServices/QVSLog.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLNode.h"
#include "platform/libxml/XPathLookup.h"

#include <QHash>
#include <QStringList>

#include <climits>
#include <memory>

namespace {

// Names go into an XPath text: only NCNames can neither break nor change what it selects.
bool isLookUpNCName(const QString& name)
{
    return platform::libxml::XPathLookup::isNCName(name);
}

// The libxml2 XPath being built, with the prefixes registered for it. A prefix that an outer
// step bound to another URI is not re-bound (the outer step would then select nothing): the
// inner step gets a prefix of its own.
class LookUpPath {
public:
    explicit LookUpPath(platform::libxml::XPathLookup& lookup) : m_lookup(lookup) {}

    QString text;
    // Once set it stays set; the caller goes on through the remaining steps but returns null at
    // the end.
    bool broken = false;  // a step could not be written; the path selects nothing

    void appendElementStep(const QVXMLNode& element, qint64 index)
    {
        const QString URI = element.URI();
        const QString prefix = element.prefix();
        const QString localName = element.localName();
        if (!isLookUpNCName(localName) || (!prefix.isEmpty() && !isLookUpNCName(prefix))) {
            broken = true;
            return;
        }
        // XPath 1.0 matches an unprefixed name only against elements in no namespace, so the plain
        // name is right here, whereas an element in a default namespace needs a prefix made up for
        // it.
        if (URI.isEmpty()) {
            text += QStringLiteral("/%1[%2]").arg(element.name()).arg(index);
            return;
        }
        QString bound = prefix;
        // Each unprefixed step gets a new number, even when the URI repeats, so no such binding is
        // ever overwritten.
        if (prefix.isEmpty())
            bound = QStringLiteral("quorvel-default-namespace-%1").arg(++m_defaultNamespaceCount);
        else if (m_registered.contains(prefix) && m_registered.value(prefix) != URI)
            bound = QStringLiteral("quorvel-rebound-prefix-%1").arg(++m_reboundCount);
        registerPrefix(bound, URI);
        text += QStringLiteral("/%1:%2[%3]").arg(bound, localName).arg(index);
    }

    void appendOtherStep(const QVXMLNode& node, qint64 index)
    {
        text += QStringLiteral("/%1[%2]").arg(nodeTest(node)).arg(index);
    }

private:
    void registerPrefix(const QString& prefix, const QString& URI)
    {
        m_registered.insert(prefix, URI);
        m_lookup.registerNamespace(prefix, URI);
    }

    // The model counts a step's position among siblings of the same node test, so the
    // libxml2 step must test the same kind ("node()" would count every kind).
    static QString nodeTest(const QVXMLNode& node)
    {
        switch (node.kind()) {
        case QVXMLNodeKind::Text:
            return QStringLiteral("text()");
        case QVXMLNodeKind::Comment:
            return QStringLiteral("comment()");
        case QVXMLNodeKind::ProcessingInstruction:
            return QStringLiteral("processing-instruction()");
        default:
            return QStringLiteral("node()");
        }
    }

    platform::libxml::XPathLookup& m_lookup;
    QHash<QString, QString> m_registered;
    quint64 m_defaultNamespaceCount = 0;
    quint64 m_reboundCount = 0;
};

QString documentTextForReport(QVXMLDocument& document)
{
    const QString text = document.originalXMLStringFallingBackToGeneratedXMLString(false);
    // Only a null text falls back to the generated XML; an empty one is reported as it is.
    return text.isNull() ? document.XMLString() : text;
}

}  // namespace

QVXMLNodePtr QVXMLCompletionUtilities::nextChildOfStartingFromLocation(const QVXMLNode& node, quint64 location)
{
    const std::optional<QVXMLNodeArray> children = node.children();
    QVXMLNodePtr child = children && !children->empty() ? children->front() : nullptr;
    while (child) {
        const platform::Range range = child->range();
        // A child without a range ends the search, even if later siblings have one.
        if (range.location == platform::NotFound)
            return nullptr;
        // An element that begins before the location but extends over it is passed over. With
        // children at 10 and 30 and location 15, the one at 30 is returned.
        if (child->kind() == QVXMLNodeKind::Element && range.location >= location)
            return child;
        child = child->nextSibling();
    }
    return nullptr;
}

std::optional<qint64> QVXMLCompletionUtilities::indexOfFinalComponentForXPath(const QString& step)
{
    if (!step.endsWith(u']'))
        return std::nullopt;
    // Walks back from the closing bracket over the digits: in "para[12]" the start moves from 7 to
    // 5, and the two characters there are "12".
    qsizetype start = step.size() - 1;
    while (start > 0 && step.at(start - 1).isDigit())
        --start;
    const QString digits = step.mid(start, step.size() - 1 - start);
    if (digits.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);  // decimal digits of other scripts read as 0
    // A number too long for 64 bits is capped like any other large one, so it stays a valid index
    // that matches nothing in practice.
    if (!ok && digits.size() > 9)
        return INT_MAX;
    return ok ? std::min<qint64>(value, INT_MAX) : 0;
}

QVXMLNodePtr QVXMLCompletionUtilities::nodeAtXPathFromNode(const QString& step, const QVXMLNode& node)
{
    platform::Error ignored;
    const std::optional<QVXMLNodeArray> found = node.nodesForXPathError(step, &ignored);
    if (found && !found->empty())
        return found->front();
    // Used when the query fails or selects nothing: the step is compared as text with the last
    // component of each child's own XPath, "b[2]" for "/a[1]/b[2]".
    for (const QVXMLNodePtr& child : node.children().value_or(QVXMLNodeArray())) {
        const QString path = child->XPath();
        if (path.mid(path.lastIndexOf(u'/') + 1) == step)
            return child;
    }
    return nullptr;
}

// The result points into `doc`, which has to outlive its use. Null stands for a null XPath or
// document, a step the model cannot follow, a step that cannot be written, or a path that selects
// nothing.
xmlNodePtr QVXMLCompletionUtilities::xmlNodeAtXPathInXMLDocumentAndXmlDoc(const QString& XPath,
                                                                         QVXMLDocument& document, xmlDocPtr doc)
{
    if (XPath.isNull() || !doc)
        return nullptr;
    platform::libxml::XPathLookup lookup(doc);
    if (!lookup.isValid())
        return nullptr;
    LookUpPath path(lookup);
    // The document's own XPath is "/" (the model's) or empty: no step, the document node.
    if (XPath.split(u'/', Qt::SkipEmptyParts).isEmpty())
        path.text = QStringLiteral("/");
    QVXMLNodePtr current = QVXMLNodePtr(&document);
    for (const QString& step : XPath.split(u'/', Qt::SkipEmptyParts)) {
        const qint64 index = indexOfFinalComponentForXPath(step).value_or(0);
        // A step without an index and one with index 0 both end here, as XPath positions start at
        // 1. The walk continues, but the path is already marked as broken.
        if (index < 1) {
            QVReportInternalError("Couldn't determine index of XPath component \"%@\" in XPath \"%@\"; document is:\n%@",
                                  step, XPath, documentTextForReport(document));
            path.broken = true;
        }
        const QVXMLNodePtr child = nodeAtXPathFromNode(step, *current);
        if (!child) {
            QVLogFunction(6, "couldn't determine child \"%@\" of node with XPath \"%@\"; original XPath is \"%@\"", step,
                          current->XPath(), XPath);
            return nullptr;
        }
        if (child->kind() == QVXMLNodeKind::Element)
            path.appendElementStep(*child, index);
        else
            path.appendOtherStep(*child, index);
        // The next step is looked up relative to this child, so the model walk and the libxml2
        // path advance together.
        current = child;
    }
    return path.broken ? nullptr : lookup.firstSelectedNode(path.text);
}
