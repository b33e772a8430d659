#include "QVXML/Model/QVXMLLeanContent.h"

#include "platform/UTF8Text.h"
#include "platform/xml/XMLNode.h"

using platform::XMLNodeKind;

namespace {

// As the platform answers: never a null string.
QString text(QByteArrayView utf8)
{
    QString result = platform::stringFromUTF8(utf8);
    return result.isNull() ? QString(QLatin1String("")) : result;
}

}  // namespace

// Texts and comments have the empty name, as on the platform.
std::optional<QString> QVXMLLeanContent::nameRead() const
{
    return text(m_name);
}

std::optional<QString> QVXMLLeanContent::localNameRead() const
{
    return platform::XMLNode::localNameForName(text(m_name));
}

std::optional<QString> QVXMLLeanContent::prefixRead() const
{
    if (m_kind == XMLNodeKind::Namespace)
        return QString(QLatin1String(""));
    return platform::XMLNode::prefixForName(text(m_name));
}

std::optional<QString> QVXMLLeanContent::stringValueRead() const
{
    switch (m_kind) {
    case XMLNodeKind::Attribute:
    case XMLNodeKind::Namespace:
    case XMLNodeKind::Text:
    case XMLNodeKind::Comment:
    case XMLNodeKind::ProcessingInstruction:
        return text(m_value);
    default:
        return std::nullopt;
    }
}

QVXMLLeanString QVXMLLeanStrings::name(const char* text, qsizetype length)
{
    // A short string takes no block, nothing to share (and the table's keys must not view
    // bytes that live in a string the table may move).
    if (length <= QVXMLLeanString::InlineLength)
        return QVXMLLeanString(text, length);
    const auto found = m_strings.constFind(QByteArrayView(text, length));
    if (found != m_strings.constEnd())
        return found.value();
    QVXMLLeanString string(text, length);
    m_strings.insert(string.view(), string);
    return string;
}

QVXMLLeanString QVXMLLeanStrings::value(const char* text, qsizetype length)
{
    constexpr qsizetype SharedWhiteSpaceLength = 64;
    if (length > SharedWhiteSpaceLength)
        return QVXMLLeanString(text, length);
    for (qsizetype i = 0; i < length; ++i) {
        const char c = text[i];
        if (c != ' ' && c != '\n' && c != '\t' && c != '\r')
            return QVXMLLeanString(text, length);
    }
    return name(text, length);
}
