/*
 * Builds the schema text in one pass over a sorted map, so equal maps give equal texts whatever
 * order the entries were added in. Each namespace and location goes through the escaping function
 * before it enters its single-quoted attribute; nothing is kept between calls.
 */
#include "QVXML/Grammar/QVXMLMasterSchema.h"

#include "platform/Format.h"

QString QVXMLMasterSchema::masterSchemaTextForLocations(const QMap<QString, platform::URL>& locations)
{
    QString text;
    text.reserve(1024);
    text += platform::format("<?xml version='1.0' encoding='UTF-8'?>\n<xs:schema xmlns:xs='%@'> \n",
                             QStringLiteral("http://www.w3.org/2001/XMLSchema"));
    for (auto it = locations.cbegin(); it != locations.cend(); ++it) {
        text += platform::format("    <xs:import namespace='%@' schemaLocation='%@'/>\n", escapedAttributeValue(it.key()),
                                 escapedAttributeValue(it.value().absoluteString()));
    }
    text += QStringLiteral("</xs:schema>");
    return text;
}

QString QVXMLMasterSchema::escapedAttributeValue(const QString& value)
{
    QString escaped;
    escaped.reserve(value.size());
    // Each UTF-16 unit is looked at once, so the ampersand of a replacement is not escaped again:
    // a&b becomes a&amp;b. Both halves of a surrogate pair fall to the default case and are copied
    // in order.
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '&': escaped += QStringLiteral("&amp;"); break;
        case '<': escaped += QStringLiteral("&lt;"); break;
        case '>': escaped += QStringLiteral("&gt;"); break;
        case '\'': escaped += QStringLiteral("&apos;"); break;
        case '"': escaped += QStringLiteral("&quot;"); break;
        // White space other than the blank would be normalised to blanks in an attribute.
        case '\t': escaped += QStringLiteral("&#9;"); break;
        case '\n': escaped += QStringLiteral("&#10;"); break;
        case '\r': escaped += QStringLiteral("&#13;"); break;
        default: escaped += c; break;
        }
    }
    return escaped;
}
