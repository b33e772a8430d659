// What a node made by a parser holds while it has no platform node (a lean node): its kind
// and the UTF-8 name and value it was made with, exactly what the platform node factory
// would have been given. A parsed document's platform tree is built from these only when
// something asks for it (see QVXMLLeanTree); until then the common reads (kind, names,
// values) are answered from here. The node keeps the two strings in the words its platform
// node takes later; this class is a view of them.
//
// Names and short white-space values come from the document's intern table, so that the
// many nodes of one name share one block.
#pragma once

#include "QVXML/Model/QVXMLLeanString.h"
#include "QVXML/Model/QVXMLModelTypes.h"

#include <QHash>

class QVXMLLeanContent {
public:
    QVXMLLeanContent(QVXMLNodeKind kind, QByteArrayView name, QByteArrayView value)
        : m_kind(kind), m_name(name), m_value(value)
    {
    }

    QVXMLNodeKind kind() const { return m_kind; }
    // Element and attribute: the qualified name; namespace: the prefix; processing
    // instruction: the target; empty for a text or comment.
    QByteArrayView name() const { return m_name; }
    // Attribute: the value; namespace: the URI; text, comment: the text; processing
    // instruction: the data; empty for an element.
    QByteArrayView value() const { return m_value; }

    // The reads a lean node answers the way the platform node it stands for would; nullopt
    // when that read needs the platform node (an element's string value).
    std::optional<QString> nameRead() const;
    std::optional<QString> localNameRead() const;
    std::optional<QString> prefixRead() const;
    std::optional<QString> stringValueRead() const;

private:
    QVXMLNodeKind m_kind;
    QByteArrayView m_name;   // the node's bytes
    QByteArrayView m_value;  // the node's bytes
};

// Shares one block among equal names (and equal short white-space texts) of one document.
class QVXMLLeanStrings {
public:
    QVXMLLeanString name(const char* text, qsizetype length);
    // A value: shared when it is short white space (indentation repeats all over a
    // document), else a block of its own.
    QVXMLLeanString value(const char* text, qsizetype length);

private:
    QHash<QByteArrayView, QVXMLLeanString> m_strings;  // keys view their values' bytes
};
