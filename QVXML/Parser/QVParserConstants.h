// The parser's shared string and character constants, also read by the encoding utilities,
// the text view, the incremental edit engine and the completions. They are constant for the
// whole process, so every thread may read them at any time.
#pragma once

#include <QHash>
#include <QString>

// A small fixed set of characters.
class QVXMLCharacterSet {
public:
    constexpr QVXMLCharacterSet(const char16_t* characters) : m_characters(characters) {}

    bool contains(QChar c) const
    {
        for (const char16_t* p = m_characters; *p; ++p) {
            if (c.unicode() == *p)
                return true;
        }
        return false;
    }
    // The characters of the set, in the order written.
    QString characters() const { return QString::fromUtf16(m_characters); }

private:
    const char16_t* m_characters;
};

inline const QString QVXMLEqualsString = QStringLiteral("=");
inline const QString QVXIncludeNamespace = QStringLiteral("http://www.w3.org/2001/XInclude");
inline const QString QVXMLSchemaNamespace = QStringLiteral("http://www.w3.org/2001/XMLSchema");
inline constexpr QVXMLCharacterSet QVXMLLineEndCharacterSet{u"\n\r"};
inline constexpr QVXMLCharacterSet QVXMLQuoteCharacterSet{u"'\""};
inline constexpr QVXMLCharacterSet QVXMLTagBracketCharacterSet{u"<>"};
inline constexpr QVXMLCharacterSet QVXMLMarkupCharacterSet{u"<>&;"};
inline constexpr QVXMLCharacterSet QVXMLTextDelimiterCharacterSet{u"<&"};

// The five predefined entities: name to the character it stands for.
inline const QHash<QString, QString> QVXMLPredefinedEntityCharacters = {
    {QStringLiteral("amp"), QStringLiteral("&")},   {QStringLiteral("lt"), QStringLiteral("<")},
    {QStringLiteral("gt"), QStringLiteral(">")},    {QStringLiteral("quot"), QStringLiteral("\"")},
    {QStringLiteral("apos"), QStringLiteral("'")},
};

// The words of an XML declaration.
inline const QString QVXMLDeclarationXMLString = QStringLiteral("xml");
inline const QString QVXMLDeclarationEncodingString = QStringLiteral("encoding");
inline const QString QVXMLDeclarationStandaloneString = QStringLiteral("standalone");
inline const QString QVXMLDeclarationYesString = QStringLiteral("yes");
inline const QString QVXMLDeclarationVersionString = QStringLiteral("version");
