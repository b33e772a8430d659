// Small helpers shared by the platform XML tree tests.
#pragma once

#include "platform/xml/XMLDTD.h"
#include "platform/xml/XMLDTDNode.h"
#include "platform/xml/XMLDocument.h"
#include "platform/xml/XMLElement.h"

#include <QFile>
#include <QUrl>

#include <gtest/gtest.h>

namespace XMLTest {

using namespace platform;

// A document parsed from `text`; the test fails when it does not parse.
inline XMLRef<XMLDocument> parse(const char* text)
{
    Error error;
    XMLRef<XMLDocument> document = XMLDocument::documentWithDataOptionsError(QByteArray(text), 0, &error);
    EXPECT_TRUE(document) << error.localizedDescription().toStdString();
    return document;
}

// The nodes selected by `xpath` from `context`.
inline XMLNodeList select(const XMLNode* context, const char* xpath)
{
    Error error;
    std::optional<XMLNodeList> nodes = context->nodesForXPathError(QString::fromUtf8(xpath), &error);
    EXPECT_TRUE(nodes.has_value()) << xpath << ": " << error.localizedDescription().toStdString();
    return nodes.value_or(XMLNodeList());
}

// The one node selected by `xpath`.
inline XMLRef<XMLNode> one(const XMLNode* context, const char* xpath)
{
    XMLNodeList nodes = select(context, xpath);
    EXPECT_EQ(nodes.size(), 1u) << xpath;
    return nodes.empty() ? XMLRef<XMLNode>() : nodes.front();
}

inline XMLRef<XMLNode> make(XMLNodeKind kind, const QString& name, const QString& value)
{
    XMLRef<XMLNode> node = XMLNode::nodeWithKindOptions(kind);
    if (!name.isNull())
        node->setName(name);
    node->setStringValue(value);
    return node;
}

inline XMLRef<XMLNode> text(const QString& value)
{
    return make(XMLNodeKind::Text, QString(), value);
}

inline XMLRef<XMLNode> attribute(const QString& name, const QString& value)
{
    return make(XMLNodeKind::Attribute, name, value);
}

inline XMLRef<XMLNode> declaration(const QString& prefix, const QString& uri)
{
    return make(XMLNodeKind::Namespace, prefix, uri);
}

// "name" of every node, joined by blanks.
inline QString names(const XMLNodeList& nodes)
{
    QStringList list;
    for (const XMLRef<XMLNode>& node : nodes)
        list.append(node->name());
    return list.join(QLatin1Char(' '));
}

}  // namespace XMLTest
