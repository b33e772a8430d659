/*
 * Turns libxml2's parsed declaration structures back into DTD text. For content models,
 * appendContent writes one particle with its parentheses and occurrence sign, and hands groups to
 * appendMembers, which calls back for each member. The attribute functions stand alone and answer
 * with an empty string where there is nothing to write.
 */
#include "QVXML/Parser/QVDTDDeclarationText.h"

#include "QVServices/QVSLog.h"
#include "platform/UTF8Text.h"
#include "platform/xml/XMLDTDSyntax.h"

namespace {

QString fromUTF8(const xmlChar* text)
{
    return platform::stringFromUTF8(text);
}

bool isGroup(const xmlElementContent* content)
{
    return content->type == XML_ELEMENT_CONTENT_SEQ || content->type == XML_ELEMENT_CONTENT_OR;
}

// Declared ahead because the two functions call each other.
void appendContent(QString& out, const xmlElementContent* content, bool parenthesised);

// The members of a group. libxml2 nests a group to the right: (a,b,c) is SEQ(a, SEQ(b, c)),
// so the second member continues the list when it is a group of the same kind without an
// occurrence sign; any other group there is a group of its own.
void appendMembers(QString& out, const xmlElementContent* group)
{
    const QLatin1String separator(group->type == XML_ELEMENT_CONTENT_SEQ ? " , " : " | ");
    for (const xmlElementContent* current = group;;) {
        // A first member that is a group is always a nested one, so it gets parentheses: ((a,b),c)
        // gives "(a , b) , c".
        if (current->c1)
            appendContent(out, current->c1, isGroup(current->c1));
        out += separator;
        const xmlElementContent* second = current->c2;
        if (!second)
            return;
        // Stepping along the chain instead of recursing keeps the stack flat for long lists. For
        // SEQ(a, SEQ(b, c)) the loop writes "a , ", moves to the inner SEQ, and ends with "b , c".
        if (second->type == group->type && second->ocur == XML_ELEMENT_CONTENT_ONCE) {
            current = second;
            continue;
        }
        // An element name never gets parentheses of its own, so b? stays "b?". A group of the
        // other kind, or one with an occurrence sign, does: SEQ(a, OR(b, c)*) ends in "(b | c)*".
        const bool own = (isGroup(second) || second->ocur != XML_ELEMENT_CONTENT_ONCE)
            && second->type != XML_ELEMENT_CONTENT_ELEMENT;
        appendContent(out, second, own);
        return;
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
    // The sign follows the closing parenthesis, so it applies to the whole group and not to its
    // last member.
    out += platform::occurrenceSign(content->ocur);
}

}  // namespace

QString QVElementContentText(const xmlElementContent* content)
{
    QString text;
    // The outermost particle is parenthesised even when it is a single name, since a content model
    // requires it: a alone gives "(a)".
    if (content)
        appendContent(text, content, true);
    return text;
}

QString attribute_enumeration(const xmlEnumeration* list)
{
    return platform::attributeEnumerationText(list);
}

QString attribute_type_declaration(int type, const xmlEnumeration* list)
{
    const QString text = platform::attributeTypeText(type, list);
    // A null text marks a type that was not recognised; callers get an empty, non-null string
    // instead.
    if (text.isNull()) {
        QVLogFunction(QVLogLevelInformation, "unhandled attribute type: %d", type);
        return QString("");
    }
    return text;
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
    // This runs before quoting and adds no quote characters, so it does not affect which quote is
    // chosen: a<b becomes a&#60;b.
    text.replace(QLatin1Char('<'), QLatin1String("&#60;"));
    return platform::quotedLiteral(text);
}
