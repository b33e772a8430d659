#include "QVXML/Parser/QVDTDDeclarationText.h"

#include "QVServices/QVSLog.h"

namespace {

QString fromUTF8(const xmlChar* text)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(text));
}

bool isGroup(const xmlElementContent* content)
{
    return content->type == XML_ELEMENT_CONTENT_SEQ || content->type == XML_ELEMENT_CONTENT_OR;
}

void appendContent(QString& out, const xmlElementContent* content, bool parenthesised);

// The members of a group. libxml2 nests a group to the right: (a,b,c) is SEQ(a, SEQ(b, c)),
// so the second member continues the list when it is a group of the same kind without an
// occurrence sign; any other group there is a group of its own.
void appendMembers(QString& out, const xmlElementContent* group)
{
    const QLatin1String separator(group->type == XML_ELEMENT_CONTENT_SEQ ? " , " : " | ");
    for (const xmlElementContent* current = group;;) {
        if (current->c1)
            appendContent(out, current->c1, isGroup(current->c1));
        out += separator;
        const xmlElementContent* second = current->c2;
        if (!second)
            return;
        if (second->type == group->type && second->ocur == XML_ELEMENT_CONTENT_ONCE) {
            current = second;
            continue;
        }
        const bool own = (isGroup(second) || second->ocur != XML_ELEMENT_CONTENT_ONCE)
            && second->type != XML_ELEMENT_CONTENT_ELEMENT;
        appendContent(out, second, own);
        return;
    }
}

void appendOccurrence(QString& out, int occurrence)
{
    switch (occurrence) {
    case XML_ELEMENT_CONTENT_OPT:
        out += QLatin1Char('?');
        break;
    case XML_ELEMENT_CONTENT_MULT:
        out += QLatin1Char('*');
        break;
    case XML_ELEMENT_CONTENT_PLUS:
        out += QLatin1Char('+');
        break;
    default:
        break;
    }
}

void appendContent(QString& out, const xmlElementContent* content, bool parenthesised)
{
    if (parenthesised)
        out += QLatin1Char('(');
    switch (content->type) {
    case XML_ELEMENT_CONTENT_PCDATA:
        out += QLatin1String("#PCDATA");
        break;
    case XML_ELEMENT_CONTENT_ELEMENT:
        if (content->prefix)
            out += fromUTF8(content->prefix) + QLatin1Char(':');
        if (content->name)
            out += fromUTF8(content->name);
        break;
    case XML_ELEMENT_CONTENT_SEQ:
    case XML_ELEMENT_CONTENT_OR:
        appendMembers(out, content);
        break;
    }
    if (parenthesised)
        out += QLatin1Char(')');
    appendOccurrence(out, content->ocur);
}

}  // namespace

QString QVElementContentText(const xmlElementContent* content)
{
    QString text;
    if (content)
        appendContent(text, content, true);
    return text;
}

QString attribute_enumeration(const xmlEnumeration* list)
{
    QString text;
    for (const xmlEnumeration* entry = list; entry && entry->name; entry = entry->next) {
        if (entry != list)
            text += QLatin1Char('|');
        text += fromUTF8(entry->name);
    }
    return text;
}

QString attribute_type_declaration(int type, const xmlEnumeration* list)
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
        return platform::format("(%@)", attribute_enumeration(list));
    case XML_ATTRIBUTE_NOTATION:
        return platform::format("NOTATION (%@)", attribute_enumeration(list));
    default:
        QVLogFunction(QVLogLevelInformation, "unhandled attribute type: %d", type);
        return QString("");
    }
}

QString attribute_default_keyword(int kind)
{
    switch (kind) {
    case XML_ATTRIBUTE_REQUIRED:
        return QStringLiteral("#REQUIRED");
    case XML_ATTRIBUTE_IMPLIED:
        return QStringLiteral("#IMPLIED");
    case XML_ATTRIBUTE_FIXED:
        return QStringLiteral("#FIXED");
    default:
        return QString("");
    }
}

QString attribute_default_value(const xmlChar* value)
{
    if (!value)
        return QString("");
    QString text = fromUTF8(value);
    text.replace(QLatin1Char('<'), QLatin1String("&#60;"));
    if (!text.contains(QLatin1Char('"')))
        return QLatin1Char('"') + text + QLatin1Char('"');
    if (!text.contains(QLatin1Char('\'')))
        return QLatin1Char('\'') + text + QLatin1Char('\'');
    return QLatin1Char('"') + text.replace(QLatin1Char('"'), QLatin1String("&#34;")) + QLatin1Char('"');
}
