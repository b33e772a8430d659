#include "app/Window/QVNodeXPathCache.h"

#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLLeanContent.h"
#include "QVXML/Model/QVXMLNode.h"
#include "platform/xml/XMLNode.h"

#include <algorithm>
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

// An element's qualified name in UTF-8, appended to `name`; a parsed node's is read in place.
void appendName(const QVXMLNode& element, std::string& name)
{
    if (const std::optional<QVXMLLeanContent> lean = element.leanContent())
        name.append(lean->name().data(), std::size_t(lean->name().size()));
    else if (const auto& platformNode = element.NSXMLNode())
        platformNode->appendQualifiedNameUTF8(name);
}

}  // namespace

void QVNodeXPathCache::clear()
{
    m_siblings.clear();
    m_places.clear();
    m_leafRows.clear();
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

quint64 QVNodeXPathCache::findRow(const QVXMLNode* parent, Siblings& siblings, const QVXMLNode* node)
{
    const quint64 count = parent->allChildCount();
    const quint64 from = std::min(siblings.lastRow, count > 0 ? count - 1 : 0);
    const auto isAt = [&](quint64 row) { return parent->objectInAllChildrenAtIndex(row).get() == node; };
    // Outwards from the last row found, first near it (a caret moves to a neighbour), then
    // through the rows not read yet, counting positions on the way (a jump far ahead reads
    // each sibling once), then through the rest.
    const auto outwards = [&](quint64 limit) {
        for (quint64 distance = 0; distance < limit; ++distance) {
            const bool after = from + distance < count;
            const bool before = distance > 0 && distance <= from;
            if (!after && !before)
                break;
            if (after && isAt(from + distance))
                return from + distance;
            if (before && isAt(from - distance))
                return from - distance;
        }
        return count;
    };
    quint64 row = outwards(NearRows);
    if (row == count && siblings.positions.size() < count)
        row = readPositions(parent, siblings, count - 1, node);
    if (row == count)
        row = outwards(count);
    if (row < count)
        siblings.lastRow = row;
    return row;
}

quint32 QVNodeXPathCache::positionAt(const QVXMLNode* parent, Siblings& siblings, quint64 row)
{
    readPositions(parent, siblings, row, nullptr);
    return siblings.positions[row];
}

quint64 QVNodeXPathCache::readPositions(const QVXMLNode* parent, Siblings& siblings, quint64 row,
                                        const QVXMLNode* stopAt)
{
    std::string name;
    // The count of the last element name seen: elements of one name in a row (between texts)
    // look it up once. The map's values stay where they are while it grows.
    std::string lastName;
    quint32* lastCount = nullptr;
    for (quint64 next = siblings.positions.size(); next <= row; ++next) {
        const QVXMLNodePtr child = parent->objectInAllChildrenAtIndex(next);
        quint32 position = 0;
        // The declaration and the DTD are outline rows but no XPath steps.
        if (child && child->parentNode() == parent) {
            switch (child->kind()) {
            case Kind::Element:
                name.clear();
                appendName(*child, name);
                if (!lastCount || name != lastName) {
                    const auto it = siblings.elements.find(std::string_view(name));
                    lastCount = it != siblings.elements.end() ? &it->second
                                                              : &siblings.elements.emplace(name, 0).first->second;
                    lastName = name;
                }
                position = ++*lastCount;
                break;
            case Kind::Text: position = ++siblings.texts; break;
            case Kind::Comment: position = ++siblings.comments; break;
            case Kind::ProcessingInstruction: position = ++siblings.instructions; break;
            default: break;
            }
        }
        siblings.positions.push_back(position);
        if (stopAt && child.get() == stopAt)
            return next;
    }
    return stopAt ? parent->allChildCount() : row;
}

const QVNodeXPathCache::Place* QVNodeXPathCache::placeOf(const QVXMLNode* node)
{
    if (const auto it = m_places.find(node); it != m_places.end())
        return &it->second;
    const QVXMLNode* parent = outlineParent(node);
    if (!parent)
        return nullptr;
    Siblings& siblings = m_siblings[parent];
    const quint64 row = findRow(parent, siblings, node);
    if (row >= parent->allChildCount())
        return nullptr;
    return &m_places.emplace(node, Place{quint32(row), positionAt(parent, siblings, row)}).first->second;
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
