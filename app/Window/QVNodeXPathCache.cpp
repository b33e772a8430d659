#include "app/Window/QVNodeXPathCache.h"

#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLNode.h"

#include <QHash>
#include <QStringList>

namespace {

using Kind = QVXMLNodeKind;

// The XPath test a node passes, as a key among its siblings: the same key, the same test.
QString testKey(const QVXMLNode& node)
{
    switch (node.kind()) {
    case Kind::Element:
        return node.name();
    case Kind::Text:
        return QStringLiteral("text()");
    case Kind::Comment:
        return QStringLiteral("comment()");
    case Kind::ProcessingInstruction:
        return QStringLiteral("processing-instruction()");
    default:
        return QString();
    }
}

}  // namespace

void QVNodeXPathCache::clear()
{
    m_filledParents.clear();
    m_places.clear();
}

QVXMLNode* QVNodeXPathCache::outlineParent(const QVXMLNode* node)
{
    if (!node)
        return nullptr;
    if (QVXMLNode* parent = node->parentNode())
        return parent;
    // The XML declaration and the DTD stand below their document, outside its child list.
    if (node->kind() == Kind::DTD || node->kind() == Kind::ProcessingInstruction) {
        QVXMLDocument* document = node->rootDocumentPointer();
        return document != node ? document : nullptr;
    }
    return nullptr;
}

void QVNodeXPathCache::fill(const QVXMLNode* parent)
{
    m_filledParents.insert(parent);
    const quint64 count = parent->allChildCount();
    m_places.reserve(m_places.size() + count);
    QHash<QString, quint32> seen;
    for (quint64 row = 0; row < count; ++row) {
        const QVXMLNodePtr child = parent->objectInAllChildrenAtIndex(row);
        if (!child)
            continue;
        Place place{quint32(row), 0};
        // The declaration and the DTD are outline rows but no XPath steps.
        if (child->parentNode() == parent) {
            const QString key = testKey(*child);
            if (!key.isEmpty())
                place.position = ++seen[key];
        }
        m_places[child.get()] = place;
    }
}

const QVNodeXPathCache::Place* QVNodeXPathCache::placeOf(const QVXMLNode* node)
{
    const QVXMLNode* parent = outlineParent(node);
    if (!parent)
        return nullptr;
    if (!m_filledParents.contains(parent))
        fill(parent);
    const auto it = m_places.find(node);
    return it == m_places.end() ? nullptr : &it->second;
}

quint64 QVNodeXPathCache::rowOfNode(const QVXMLNode* node)
{
    const Place* place = placeOf(node);
    return place ? place->row : 0;
}

QString QVNodeXPathCache::stepOf(const QVXMLNode* node)
{
    const Place* place = placeOf(node);
    if (!place || place->position == 0)
        return QString();
    return testKey(*node) + QLatin1Char('[') + QString::number(place->position) + QLatin1Char(']');
}

QString QVNodeXPathCache::XPathForNode(const QVXMLNode* node)
{
    if (!node)
        return QString();
    QString last;
    const QVXMLNode* current = node;
    switch (node->kind()) {
    case Kind::Document:
        return QStringLiteral("/");
    case Kind::Attribute:
        last = QLatin1Char('@') + node->name();
        current = node->parentNode();
        break;
    case Kind::Namespace:
        last = QStringLiteral("namespace::") + node->name();
        current = node->parentNode();
        break;
    case Kind::Element:
    case Kind::Text:
    case Kind::Comment:
    case Kind::ProcessingInstruction:
        break;
    default:
        return QString();
    }
    if (!current)
        return node->XPath();
    QStringList steps;
    if (!last.isEmpty())
        steps.prepend(last);
    for (; current && current->kind() != Kind::Document; current = current->parentNode()) {
        const QString step = stepOf(current);
        if (step.isEmpty())
            return node->XPath();
        steps.prepend(step);
    }
    return current ? QLatin1Char('/') + steps.join(QLatin1Char('/')) : steps.join(QLatin1Char('/'));
}
