/*
 * Turns libxml2's codes and lists for parts of a declaration back into DTD syntax. The functions
 * keep no state, and values outside the known codes give a null or empty string for the caller to
 * handle.
 */
#include "platform/xml/XMLDTDSyntax.h"
#include "platform/UTF8Text.h"

namespace platform {

QString attributeTypeText(int type, const xmlEnumeration* enumeration)
{
    switch (type) {
    case XML_ATTRIBUTE_CDATA:
        return QStringLiteral("CDATA");
    case XML_ATTRIBUTE_ID:
        return QStringLiteral("ID");
    case XML_ATTRIBUTE_IDREF:
        return QStringLiteral("IDREF");
    case XML_ATTRIBUTE_IDREFS:
        return QStringLiteral("IDREFS");
    case XML_ATTRIBUTE_ENTITY:
        return QStringLiteral("ENTITY");
    case XML_ATTRIBUTE_ENTITIES:
        return QStringLiteral("ENTITIES");
    case XML_ATTRIBUTE_NMTOKEN:
        return QStringLiteral("NMTOKEN");
    case XML_ATTRIBUTE_NMTOKENS:
        return QStringLiteral("NMTOKENS");
    case XML_ATTRIBUTE_ENUMERATION:
        return QLatin1Char('(') + attributeEnumerationText(enumeration) + QLatin1Char(')');
    case XML_ATTRIBUTE_NOTATION:
        return QStringLiteral("NOTATION (") + attributeEnumerationText(enumeration) + QLatin1Char(')');
    // Null lets the caller choose a fallback; XMLDeclarations writes CDATA.
    default:
        return QString();
    }
}

QString attributeEnumerationText(const xmlEnumeration* enumeration)
{
    QString text;
    // Stops at an entry without a name, so no empty alternative such as "a||b" is written.
    for (const xmlEnumeration* entry = enumeration; entry && entry->name; entry = entry->next) {
        if (entry != enumeration)
            text += QLatin1Char('|');
        text += stringFromUTF8(entry->name);
    }
    return text;
}

QLatin1String occurrenceSign(int occurrence)
{
    switch (occurrence) {
    case XML_ELEMENT_CONTENT_OPT:
        return QLatin1String("?");
    case XML_ELEMENT_CONTENT_MULT:
        return QLatin1String("*");
    case XML_ELEMENT_CONTENT_PLUS:
        return QLatin1String("+");
    // Exactly once has no sign in a content model.
    default:
        return QLatin1String("");
    }
}

// Taken by value, so the replacement below changes only this copy. The value a"b needs no escape
// and becomes 'a"b'.
QString quotedLiteral(QString value)
{
    if (!value.contains(QLatin1Char('"')))
        return QLatin1Char('"') + value + QLatin1Char('"');
    if (!value.contains(QLatin1Char('\'')))
        return QLatin1Char('\'') + value + QLatin1Char('\'');
    // With both quotes present, a"b'c becomes "a&#34;b'c"; the single quote can stay inside double
    // quotes.
    return QLatin1Char('"') + value.replace(QLatin1Char('"'), QStringLiteral("&#34;")) + QLatin1Char('"');
}

}  // namespace platform
