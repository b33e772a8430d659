#include "QVXML/Model/QVXMLLeanContent.h"

#include "platform/UTF8Text.h"
#include "platform/xml/XMLNode.h"

using platform::XMLNodeKind;

namespace {

// As the platform answers: never a null string.
QString text(const QByteArray& utf8)
{
    QString result = platform::stringFromUTF8(utf8);
    return result.isNull() ? QString(QLatin1String("")) : result;
}

}  // namespace

std::optional<QString> QVXMLLeanContent::nameRead() const
{
    switch (m_kind) {
    case XMLNodeKind::Element:
    case XMLNodeKind::Attribute:
    case XMLNodeKind::Namespace:
    case XMLNodeKind::ProcessingInstruction:
        return text(m_name);
    default:
        return std::nullopt;
    }
}

std::optional<QString> QVXMLLeanContent::localNameRead() const
{
    switch (m_kind) {
    case XMLNodeKind::Element:
    case XMLNodeKind::Attribute:
    case XMLNodeKind::Namespace:
    case XMLNodeKind::ProcessingInstruction:
        return platform::XMLNode::localNameForName(text(m_name));
    default:
        return std::nullopt;
    }
}

std::optional<QString> QVXMLLeanContent::prefixRead() const
{
    switch (m_kind) {
    case XMLNodeKind::Element:
    case XMLNodeKind::Attribute:
    case XMLNodeKind::ProcessingInstruction:
        return platform::XMLNode::prefixForName(text(m_name));
    case XMLNodeKind::Namespace:
        return QString(QLatin1String(""));
    default:
        return std::nullopt;
    }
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

QByteArray QVXMLLeanStrings::name(const char* text, qsizetype length)
{
    const QByteArray key = QByteArray::fromRawData(text, length);
    const auto found = m_strings.constFind(key);
    if (found != m_strings.constEnd())
        return found.value();
    const QByteArray copy(text, length);
    m_strings.insert(copy, copy);
    return copy;
}

QByteArray QVXMLLeanStrings::value(const char* text, qsizetype length)
{
    constexpr qsizetype SharedWhiteSpaceLength = 64;
    if (length > SharedWhiteSpaceLength)
        return QByteArray(text, length);
    for (qsizetype i = 0; i < length; ++i) {
        const char c = text[i];
        if (c != ' ' && c != '\n' && c != '\t' && c != '\r')
            return QByteArray(text, length);
    }
    return name(text, length);
}
