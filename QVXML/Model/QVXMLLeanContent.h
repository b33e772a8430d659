// What a node made by a parser holds while it has no platform node: its kind and the UTF-8
// name and value it was made with, exactly what the platform node factory would have been
// given. A parsed document's platform tree is built from these records only when something
// asks for it (see QVXMLLeanTree); until then the common reads (kind, names, values) are
// answered from here, in three words where a platform node takes twenty and more.
//
// Names and short white-space values come from the document's intern table, so that the
// many nodes of one name share one block.
#pragma once

#include "QVXML/Model/QVXMLLeanString.h"
#include "QVXML/Model/QVXMLModelTypes.h"

#include <QHash>

class QVXMLLeanContent {
public:
    QVXMLLeanContent(QVXMLNodeKind kind, QVXMLLeanString name, QVXMLLeanString value)
        : m_name(std::move(name)), m_value(std::move(value)), m_kind(kind)
    {
    }

    // Records are made and freed by the million: from the small-object pool.
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size) noexcept;

    QVXMLNodeKind kind() const { return m_kind; }
    // Element and attribute: the qualified name; namespace: the prefix; processing
    // instruction: the target; empty for the other kinds.
    const QVXMLLeanString& name() const { return m_name; }
    // Attribute: the value; namespace: the URI; text, comment: the text; processing
    // instruction: the data; empty for an element.
    const QVXMLLeanString& value() const { return m_value; }

    // The reads a record answers the way the platform node it stands for would; nullopt
    // when that read needs the platform node.
    std::optional<QString> nameRead() const;
    std::optional<QString> localNameRead() const;
    std::optional<QString> prefixRead() const;
    std::optional<QString> stringValueRead() const;

private:
    QVXMLLeanString m_name;
    QVXMLLeanString m_value;
    QVXMLNodeKind m_kind;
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
