// A compact dump of a node tree for comparing the live tree of a window with a fresh parse of
// the same text: one line per node in document order (the XML declaration, the DTD and its
// declarations, then each element followed by its namespaces and attributes), with kind,
// name, namespace, value, ranges and flags; and the nodes in that order, so that the "XML"
// tags of a text can be compared as positions in the list.
#pragma once

#include "QVXML/Model/QVXMLDTD.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLElement.h"
#include "QVXML/Model/QVXMLTextNode.h"

#include <QHash>
#include <QStringList>

namespace EditTest {

inline QString rangeText(platform::Range range)
{
    if (range.location == platform::NotFound)
        return QStringLiteral("{-}");
    return QStringLiteral("{%1,%2}").arg(range.location).arg(range.length);
}

struct TreeDump {
    QStringList lines;
    QHash<const QVXMLNode*, int> order;

    explicit TreeDump(const QVXMLDocument& document)
    {
        if (auto declaration = document.XMLProcessingInstruction())
            add(*declaration, 0);
        if (auto DTD = document.DTD()) {
            add(*DTD, 0);
            for (quint64 i = 0; i < DTD->childCount(); ++i)
                add(*DTD->childAtIndex(i), 1);
        }
        for (quint64 i = 0; i < document.childCount(); ++i)
            walk(*document.childAtIndex(i), 0);
    }

    void walk(const QVXMLNode& node, int depth)
    {
        add(node, depth);
        if (const QVXMLElement* element = node.asElement()) {
            for (const QVXMLNodePtr& aNamespace : element->namespaceNodes())
                add(*aNamespace, depth + 1);
            for (const QVXMLNodePtr& attribute : element->attributeNodes())
                add(*attribute, depth + 1);
            for (quint64 i = 0; i < element->childCount(); ++i)
                walk(*element->childAtIndex(i), depth + 1);
        }
    }

    void add(const QVXMLNode& node, int depth)
    {
        order.insert(&node, int(order.size()));
        QString value = node.stringValue();
        value.replace(QLatin1Char('\n'), QLatin1String("\\n")).replace(QLatin1Char('\r'), QLatin1String("\\r"));
        QString line = QString(depth * 2, QLatin1Char(' ')) + QString::number(int(node.kind())) + QLatin1Char(' ')
                       + node.name() + QStringLiteral(" ns=") + node.URI();
        if (node.kind() != QVXMLNodeKind::Element && node.kind() != QVXMLNodeKind::DTD)
            line += QStringLiteral(" '") + value + QLatin1Char('\'');
        line += QLatin1Char(' ') + rangeText(node.range());
        if (const QVXMLElement* element = node.asElement()) {
            line += QStringLiteral(" open ") + rangeText(element->openingTagRange()) + QStringLiteral(" close ")
                    + rangeText(element->closingTagRange());
            if (element->isSelfClosing())
                line += QStringLiteral(" self-closing");
            if (element->isIncomplete())
                line += QStringLiteral(" incomplete");
            if (element->preservesSpaces())
                line += QStringLiteral(" preserve");
        }
        if (node.isCDATA())
            line += QStringLiteral(" cdata");
        lines << line;
    }

    // The position of `node` in the order (-1 for none, -2 for a node of another tree).
    int indexOf(const QVXMLNode* node) const { return node ? order.value(node, -2) : -1; }
};

}  // namespace EditTest
