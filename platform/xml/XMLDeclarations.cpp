#include "platform/xml/XMLDeclarations.h"
#include "platform/xml/XMLStrings.h"
#include "platform/libxml/Library.h"

#include "platform/xml/XMLDTDSyntax.h"
#include "platform/xml/XMLDeclarationReader.h"
#include "platform/xml/XMLDTDNode.h"
#include "platform/xml/XMLErrorCapture.h"
#include "platform/xml/XMLChildList.h"
#include "platform/xml/XMLTree.h"

#include <libxml/hash.h>
#include <libxml/parser.h>
#include <libxml/valid.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace platform::detail {

namespace {

QString externalID(const xmlChar* publicID, const xmlChar* systemID)
{
    if (publicID) {
        QString s = QStringLiteral(" PUBLIC ") + quotedLiteral(xmlText(publicID));
        if (systemID)
            s += QLatin1Char(' ') + quotedLiteral(xmlText(systemID));
        return s;
    }
    if (systemID)
        return QStringLiteral(" SYSTEM ") + quotedLiteral(xmlText(systemID));
    return {};
}

QString qualified(const xmlChar* prefix, const xmlChar* name)
{
    return prefix ? xmlText(prefix) + QLatin1Char(':') + xmlText(name) : xmlText(name);
}

QString predefinedLiteral(const QString& name)
{
    static const std::pair<const char*, const char*> literals[] = {
        {"lt", "\"&#38;#60;\""}, {"gt", "\"&#62;\""}, {"amp", "\"&#38;#38;\""}, {"apos", "\"&#39;\""}, {"quot", "\"&#34;\""}};
    for (const auto& [entity, literal] : literals) {
        if (name == QLatin1String(entity))
            return QString::fromLatin1(literal);
    }
    return QStringLiteral("\"\"");
}

// An entity value literal whose replacement text is `content`.
QString entityLiteral(const xmlEntity* entity)
{
    if (entity->orig)
        return quotedLiteral(xmlText(entity->orig));
    QString value = xmlText(entity->content);
    value.replace(QLatin1Char('&'), QStringLiteral("&#38;")).replace(QLatin1Char('%'), QStringLiteral("&#37;"));
    return quotedLiteral(value);
}

QString entityText(const xmlEntity* e)
{
    const bool parameter = e->etype == XML_INTERNAL_PARAMETER_ENTITY || e->etype == XML_EXTERNAL_PARAMETER_ENTITY;
    QString s = QStringLiteral("<!ENTITY ") + (parameter ? QStringLiteral("% ") : QString()) + xmlText(e->name);
    if (e->etype == XML_INTERNAL_PREDEFINED_ENTITY)
        return s + QLatin1Char(' ') + predefinedLiteral(xmlText(e->name)) + QLatin1Char('>');
    if (e->ExternalID || e->SystemID) {
        s += externalID(e->ExternalID, e->SystemID);
        if (e->etype == XML_EXTERNAL_GENERAL_UNPARSED_ENTITY && e->content)
            s += QStringLiteral(" NDATA ") + xmlText(e->content);
    } else {
        s += QLatin1Char(' ') + entityLiteral(e);
    }
    return s + QLatin1Char('>');
}

// A type outside the table is written as CDATA.
QString attributeType(const xmlAttribute* a)
{
    const QString type = attributeTypeText(a->atype, a->tree);
    return type.isNull() ? QStringLiteral("CDATA") : type;
}

QString defaultLiteral(const xmlChar* value)
{
    QString s = xmlText(value);
    s.replace(QLatin1Char('&'), QStringLiteral("&#38;")).replace(QLatin1Char('<'), QStringLiteral("&#60;"));
    return quotedLiteral(s);
}

QString attributeText(const xmlAttribute* a)
{
    QString s = QStringLiteral("<!ATTLIST ") + xmlText(a->elem) + QLatin1Char(' ') + qualified(a->prefix, a->name)
              + QLatin1Char(' ') + attributeType(a);
    switch (a->def) {
    case XML_ATTRIBUTE_REQUIRED:
        s += QStringLiteral(" #REQUIRED");
        break;
    case XML_ATTRIBUTE_IMPLIED:
        s += QStringLiteral(" #IMPLIED");
        break;
    case XML_ATTRIBUTE_FIXED:
        s += QStringLiteral(" #FIXED ") + defaultLiteral(a->defaultValue);
        break;
    default:
        s += QLatin1Char(' ') + defaultLiteral(a->defaultValue);
        break;
    }
    return s + QLatin1Char('>');
}

// The content model printed as in a declaration, without blanks. Groups are right-nested
// in libxml2 (a,b,c is SEQ(a, SEQ(b, c))), so a group in second place continues the list.
void appendContent(QString& out, const xmlElementContent* c, bool group)
{
    if (!c)
        return;
    if (group)
        out += QLatin1Char('(');
    switch (c->type) {
    case XML_ELEMENT_CONTENT_PCDATA:
        out += QStringLiteral("#PCDATA");
        break;
    case XML_ELEMENT_CONTENT_ELEMENT:
        out += qualified(c->prefix, c->name);
        break;
    case XML_ELEMENT_CONTENT_SEQ:
    case XML_ELEMENT_CONTENT_OR: {
        const auto type = c->type;
        const auto isGroup = [](const xmlElementContent* x) {
            return x && (x->type == XML_ELEMENT_CONTENT_SEQ || x->type == XML_ELEMENT_CONTENT_OR);
        };
        appendContent(out, c->c1, isGroup(c->c1));
        out += type == XML_ELEMENT_CONTENT_SEQ ? QLatin1Char(',') : QLatin1Char('|');
        const bool continues = c->c2 && c->c2->type == type && c->c2->ocur == XML_ELEMENT_CONTENT_ONCE;
        appendContent(out, c->c2, isGroup(c->c2) && !continues);
        break;
    }
    }
    if (group)
        out += QLatin1Char(')');
    out += occurrenceSign(c->ocur);
}

QString elementText(const xmlElement* e)
{
    return QStringLiteral("<!ELEMENT ") + qualified(e->prefix, e->name) + QLatin1Char(' ')
         + XMLDeclarations::contentText(e) + QLatin1Char('>');
}

QString notationText(const xmlNotation* n)
{
    return QStringLiteral("<!NOTATION ") + xmlText(n->name) + externalID(n->PublicID, n->SystemID) + QLatin1Char('>');
}

void collectNotation(void* payload, void* data, const xmlChar*)
{
    static_cast<std::vector<xmlNotation*>*>(data)->push_back(static_cast<xmlNotation*>(payload));
}

std::vector<xmlNotation*> notationsOf(const xmlDtd* dtd)
{
    std::vector<xmlNotation*> notations;
    if (dtd->notations)
        xmlHashScan(static_cast<xmlHashTable*>(dtd->notations), collectNotation, &notations);
    std::sort(notations.begin(), notations.end(),
              [](const xmlNotation* a, const xmlNotation* b) { return xmlStrcmp(a->name, b->name) < 0; });
    return notations;
}

bool isDeclaration(const xmlNode* node)
{
    return node->type == XML_ELEMENT_DECL || node->type == XML_ATTRIBUTE_DECL || node->type == XML_ENTITY_DECL;
}

xmlNode* newNotationNode(xmlNotation* notation)
{
    auto* node = static_cast<xmlNode*>(xmlMalloc(sizeof(xmlNode)));
    memset(node, 0, sizeof(xmlNode));
    node->type = XML_NOTATION_NODE;
    node->name = xmlStrdup(notation->name);
    node->psvi = notation;
    return node;
}

// A holder made by hand, as the declaration reader makes one: an empty DTD that the thread's
// scratch document, marked as the reader marks its own, carries as its external subset while
// libxml2 adds the declaration. libxml2's checks of the declaration then read the same
// document properties as when it reads the declaration's text.
struct DocumentDeleter {
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};

xmlDoc* scratchDocument()
{
    thread_local std::unique_ptr<xmlDoc, DocumentDeleter> t_document;
    if (!t_document) {
        platform::libxml::Library::ensureInitialized();
        t_document.reset(xmlNewDoc(BAD_CAST "1.0"));
        if (t_document)
            t_document->properties = XML_DOC_INTERNAL;
    }
    return t_document.get();
}

xmlDtd* openHolder()
{
    xmlDoc* document = scratchDocument();
    // Nameless: a holder's names are never read, and a DTD has thousands of holders.
    return document ? xmlNewDtd(document, nullptr, nullptr, nullptr) : nullptr;
}

// Detaches the holder from the scratch document; its declarations belong to no document.
void closeHolder(xmlDtd* holder)
{
    if (holder->doc)
        holder->doc->extSubset = nullptr;
    holder->doc = nullptr;
    for (xmlNode* child = holder->children; child; child = child->next)
        child->doc = nullptr;
}

// The holder's first declaration (a notation as a new notation node), unlinked from its
// list; null, and the holder freed, when it holds none.
xmlNode* takeDeclaration(xmlDtd* holder)
{
    xmlNode* decl = holder->children;
    while (decl && !isDeclaration(decl))
        decl = decl->next;
    if (decl) {
        XMLChildList::unlinkRaw(decl);
        decl->doc = nullptr;
        return decl;
    }
    const std::vector<xmlNotation*> notations = notationsOf(holder);
    if (!notations.empty())
        return newNotationNode(notations.front());
    xmlFreeDtd(holder);
    return nullptr;
}

// A holder of one declaration, added by `add` (which returns false when libxml2 made none);
// the same declaration as the reader makes from its text. Null when there is none.
template <typename Add>
XMLRef<XMLDTDNode> declarationAddedBy(Add add)
{
    XMLErrorCapture capture;
    xmlDtd* holder = openHolder();
    if (!holder)
        return {};
    const bool added = add(holder);
    closeHolder(holder);
    if (!added) {
        xmlFreeDtd(holder);
        return {};
    }
    xmlNode* decl = takeDeclaration(holder);
    if (!decl)
        return {};
    XMLRef<XMLNode> node = XMLTree::adoptNew(decl);
    XMLTree::setHolder(node.get(), holder);
    return XMLRef<XMLDTDNode>(node->asDTDNode());
}

// The holders shared by a thread: one for attribute declarations (whose table of elements
// keeps the undeclared elements libxml2 lists them under), one for element and entity
// declarations. Between additions a holder has no document and its tables and list are empty
// of declarations.
struct SharedHolder {
    xmlDtd* dtd = nullptr;
    SharedHolder() = default;
    SharedHolder(const SharedHolder&) = delete;
    SharedHolder& operator=(const SharedHolder&) = delete;
    ~SharedHolder()
    {
        if (dtd)
            xmlFreeDtd(dtd);
    }
};

xmlDtd* sharedHolder(bool forAttributes)
{
    thread_local SharedHolder attributes;
    thread_local SharedHolder others;
    SharedHolder& holder = forAttributes ? attributes : others;
    if (!holder.dtd)
        holder.dtd = xmlNewDtd(nullptr, nullptr, nullptr, nullptr);
    return holder.dtd;
}

// Takes the declaration libxml2 has just added out of the shared holder's tables (without
// freeing it) and out of its list.
void leaveSharedHolder(xmlDtd* holder, xmlNode* decl)
{
    switch (decl->type) {
    case XML_ELEMENT_DECL: {
        auto* element = reinterpret_cast<xmlElement*>(decl);
        xmlHashRemoveEntry2(static_cast<xmlHashTable*>(holder->elements), element->name, element->prefix, nullptr);
        break;
    }
    case XML_ATTRIBUTE_DECL: {
        auto* attribute = reinterpret_cast<xmlAttribute*>(decl);
        xmlHashRemoveEntry3(static_cast<xmlHashTable*>(holder->attributes), attribute->name, attribute->prefix,
                            attribute->elem, nullptr);
        // The element it was listed under (found as libxml2 finds it) stays, with an empty list.
        xmlChar* prefix = nullptr;
        xmlChar* local = xmlSplitQName2(attribute->elem, &prefix);
        if (auto* owner = static_cast<xmlElement*>(
                xmlHashLookup2(static_cast<xmlHashTable*>(holder->elements), local ? local : attribute->elem, prefix)))
            owner->attributes = nullptr;
        xmlFree(local);
        xmlFree(prefix);
        attribute->nexth = nullptr;
        break;
    }
    case XML_ENTITY_DECL: {
        auto* entity = reinterpret_cast<xmlEntity*>(decl);
        const bool parameter =
            entity->etype == XML_INTERNAL_PARAMETER_ENTITY || entity->etype == XML_EXTERNAL_PARAMETER_ENTITY;
        xmlHashRemoveEntry(static_cast<xmlHashTable*>(parameter ? holder->pentities : holder->entities), entity->name,
                           nullptr);
        break;
    }
    default:
        break;
    }
    XMLChildList::unlinkRaw(decl);
    decl->doc = nullptr;
}

// The element, attribute or entity declaration `add` makes in the shared holder (it answers
// the declaration, or null when libxml2 made none), owned outright by a new wrapper. The
// declaration is the one a holder of its own would have: libxml2 adds it the same way.
template <typename Add>
XMLRef<XMLDTDNode> declarationOwnedOutright(bool attribute, Add add)
{
    XMLErrorCapture capture;
    xmlDoc* document = scratchDocument();
    xmlDtd* holder = document ? sharedHolder(attribute) : nullptr;
    if (!holder)
        return {};
    holder->doc = document;
    document->extSubset = holder;
    xmlNode* decl = add(holder);
    document->extSubset = nullptr;
    holder->doc = nullptr;
    if (!decl)
        return {};
    leaveSharedHolder(holder, decl);
    XMLRef<XMLNode> node = XMLTree::adoptNew(decl);
    XMLTree::setOwnedOutright(node.get(), true);
    return XMLRef<XMLDTDNode>(node->asDTDNode());
}

// The holder of the first declaration in `text`, and that declaration (a notation as a new
// notation node), unlinked from the holder's list. {null, null} when there is none.
std::pair<xmlDtd*, xmlNode*> parseDeclaration(const QString& declaration)
{
    XMLErrorCapture capture;
    xmlDtd* holder = XMLDeclarationReader::readHolder(declaration.toUtf8());
    if (!holder)
        return {nullptr, nullptr};
    xmlNode* decl = takeDeclaration(holder);
    return decl ? std::pair{holder, decl} : std::pair<xmlDtd*, xmlNode*>{nullptr, nullptr};
}

void replaceString(const xmlChar*& field, const QByteArray& value)
{
    XMLDeclarations::replaceField(field, value.isNull() ? QByteArray("") : value);
}

}  // namespace

void XMLDeclarations::replaceField(const xmlChar*& field, const QByteArray& value)
{
    if (field)
        xmlFree(const_cast<xmlChar*>(field));
    field = value.isNull() ? nullptr : xmlStrdup(BAD_CAST value.constData());
}

XMLRef<XMLDTDNode> XMLDeclarations::declarationWithText(const QString& declaration)
{
    auto [holder, decl] = parseDeclaration(declaration);
    if (!decl)
        return {};
    XMLRef<XMLNode> node = XMLTree::adoptNew(decl);
    XMLTree::setHolder(node.get(), holder);
    return XMLRef<XMLDTDNode>(node->asDTDNode());
}

// Made as the reader makes the placeholder declarations "<!ENTITY _ \"\">", "<!ATTLIST _ _
// CDATA #IMPLIED>", "<!ELEMENT _ ANY>" and "<!NOTATION _ SYSTEM \"\">", without reading
// them: a DTD's entity and notation nodes are made this way by the thousand.
XMLRef<XMLDTDNode> XMLDeclarations::declarationWithKind(XMLNodeKind kind)
{
    const xmlChar* const placeholder = BAD_CAST "_";
    XMLRef<XMLDTDNode> node;
    switch (kind) {
    case XMLNodeKind::EntityDeclaration:
        node = declarationOwnedOutright(false, [&](xmlDtd* holder) {
            xmlEntity* entity =
                xmlAddDtdEntity(holder->doc, placeholder, XML_INTERNAL_GENERAL_ENTITY, nullptr, nullptr, BAD_CAST "");
            if (entity)
                entity->orig = xmlStrdup(BAD_CAST "");  // the literal's text, as the reader keeps it
            return reinterpret_cast<xmlNode*>(entity);
        });
        break;
    case XMLNodeKind::AttributeDeclaration:
        node = declarationOwnedOutright(true, [&](xmlDtd* holder) {
            return reinterpret_cast<xmlNode*>(xmlAddAttributeDecl(nullptr, holder, placeholder, placeholder, nullptr,
                                                                  XML_ATTRIBUTE_CDATA, XML_ATTRIBUTE_IMPLIED, nullptr,
                                                                  nullptr));
        });
        break;
    case XMLNodeKind::ElementDeclaration:
        node = declarationOwnedOutright(false, [&](xmlDtd* holder) {
            return reinterpret_cast<xmlNode*>(
                xmlAddElementDecl(nullptr, holder, placeholder, XML_ELEMENT_TYPE_ANY, nullptr));
        });
        break;
    case XMLNodeKind::NotationDeclaration:
        node = declarationAddedBy([&](xmlDtd* holder) {
            holder->notations = xmlHashCreate(1);
            return xmlAddNotationDecl(nullptr, holder, placeholder, nullptr, BAD_CAST "") != nullptr;
        });
        break;
    default:
        return {};
    }
    if (!node)
        return {};
    xmlNode* decl = XMLTree::xmlNodeOf(node.get());
    switch (decl->type) {
    case XML_ATTRIBUTE_DECL:
        replaceString(reinterpret_cast<xmlAttribute*>(decl)->elem, QByteArray(""));
        break;
    case XML_NOTATION_NODE:
        replaceString(notationOf(decl)->SystemID, QByteArray(""));
        break;
    default:
        break;
    }
    setName(decl, QByteArray(""));
    return node;
}

namespace {

// libxml2's copy of a content model leaves the parent of the members that continue a group
// unset, and its freeing of a model walks up those parents: it would stop early and leak
// the rest. Links every member to its group, as a model libxml2 reads has them.
void linkParents(xmlElementContent* model)
{
    std::vector<xmlElementContent*> pending{model};
    while (!pending.empty()) {
        xmlElementContent* group = pending.back();
        pending.pop_back();
        for (xmlElementContent* member : {group->c1, group->c2}) {
            if (member) {
                member->parent = group;
                pending.push_back(member);
            }
        }
    }
}

}  // namespace

XMLRef<XMLDTDNode> XMLDeclarations::elementDeclaration(const xmlChar* name, int type,
                                                       const xmlElementContent* content)
{
    xmlElementTypeVal elementType;
    if (type == XML_ELEMENT_TYPE_ANY)
        elementType = XML_ELEMENT_TYPE_ANY;
    else if (!content)
        elementType = XML_ELEMENT_TYPE_EMPTY;
    else if (type == XML_ELEMENT_TYPE_MIXED || type == XML_ELEMENT_TYPE_ELEMENT)
        elementType = xmlElementTypeVal(type);
    else
        return {};
    const bool hasContent = elementType == XML_ELEMENT_TYPE_MIXED || elementType == XML_ELEMENT_TYPE_ELEMENT;
    return declarationOwnedOutright(false, [&](xmlDtd* holder) {
        xmlElement* element = xmlAddElementDecl(nullptr, holder, name, elementType,
                                                hasContent ? const_cast<xmlElementContent*>(content) : nullptr);
        if (element && element->content)
            linkParents(element->content);
        return reinterpret_cast<xmlNode*>(element);
    });
}

XMLRef<XMLDTDNode> XMLDeclarations::attributeDeclaration(const xmlChar* elementName, const xmlChar* name, int type,
                                                         int defaultKind, const xmlChar* defaultValue,
                                                         const xmlEnumeration* enumeration)
{
    // Only what reads back unchanged from the declaration's text: a name without a prefix or
    // a plain "prefix:local" one (split as the reader splits it; anything odder it checks and
    // may keep whole), a known type and default keyword, and a value that no reading
    // normalises or expands (no references, quotes or blanks other than spaces).
    if (!elementName || !name)
        return {};
    QByteArray prefix;
    const xmlChar* localName = name;
    if (const xmlChar* colon = xmlStrchr(name, ':')) {
        const auto startsLocalName = [](xmlChar c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        };
        if (colon == name || !startsLocalName(colon[1]) || xmlStrchr(colon + 1, ':'))
            return {};
        prefix = QByteArray(reinterpret_cast<const char*>(name), int(colon - name));
        localName = colon + 1;
    }
    if (type < XML_ATTRIBUTE_CDATA || type > XML_ATTRIBUTE_NOTATION)
        return {};
    if (defaultKind < XML_ATTRIBUTE_NONE || defaultKind > XML_ATTRIBUTE_FIXED)
        return {};
    if ((defaultKind == XML_ATTRIBUTE_NONE || defaultKind == XML_ATTRIBUTE_FIXED) != (defaultValue != nullptr))
        return {};
    if ((type == XML_ATTRIBUTE_ENUMERATION || type == XML_ATTRIBUTE_NOTATION) != (enumeration != nullptr))
        return {};
    if (defaultValue) {
        for (const xmlChar* c = defaultValue; *c; ++c) {
            if (*c == '&' || *c == '<' || *c == '"' || *c == '\'' || *c == '\t' || *c == '\n' || *c == '\r')
                return {};
        }
    }
    return declarationOwnedOutright(true, [&](xmlDtd* holder) {
        xmlEnumeration* tree = enumeration ? xmlCopyEnumeration(const_cast<xmlEnumeration*>(enumeration)) : nullptr;
        return reinterpret_cast<xmlNode*>(
            xmlAddAttributeDecl(nullptr, holder, elementName, localName,
                                prefix.isNull() ? nullptr : BAD_CAST prefix.constData(), xmlAttributeType(type),
                                xmlAttributeDefault(defaultKind), defaultValue, tree));  // owns the tree
    });
}

XMLRef<XMLDTDNode> XMLDeclarations::copyOf(const XMLNode* declaration)
{
    if (XMLRef<XMLDTDNode> copy = declarationWithText(textOf(XMLTree::xmlNodeOf(declaration))))
        return copy;
    return declarationWithKind(declaration->kind()); // a declaration whose name was never set
}

bool XMLDeclarations::replaceWithText(XMLNode* declaration, const QString& declarationText)
{
    xmlNode* old = XMLTree::xmlNodeOf(declaration);
    auto [holder, decl] = parseDeclaration(declarationText);
    if (!decl)
        return false;
    if (decl->type != old->type) {
        if (decl->type == XML_NOTATION_NODE) {
            xmlFree(const_cast<xmlChar*>(decl->name));
            xmlFree(decl);
        }
        xmlFreeDtd(holder);
        return false;
    }
    // The new declaration takes the old one's place in its list.
    decl->parent = old->parent;
    decl->prev = old->prev;
    decl->next = old->next;
    if (old->parent) {
        if (old->parent->children == old)
            old->parent->children = decl;
        if (old->parent->last == old)
            old->parent->last = decl;
    }
    if (old->prev)
        old->prev->next = decl;
    if (old->next)
        old->next->prev = decl;
    old->parent = old->prev = old->next = nullptr;

    xmlDtd* oldHolder = XMLTree::holderOf(declaration);
    const bool oldOwnedOutright = XMLTree::isOwnedOutright(declaration);
    XMLTree::setObject(declaration, decl);
    XMLTree::setHolder(declaration, holder);
    XMLTree::setOwnedOutright(declaration, false);
    if (old->type == XML_NOTATION_NODE) {
        xmlFree(const_cast<xmlChar*>(old->name));
        xmlFree(old);
    }
    if (oldOwnedOutright)
        freeOwnedOutright(old);
    else
        xmlFreeDtd(oldHolder);
    return true;
}

// As libxml2 frees a declaration of a DTD without a dictionary (its freeing functions are
// not public).
void XMLDeclarations::freeOwnedOutright(xmlNode* declaration)
{
    const auto release = [](const xmlChar* text) {
        if (text)
            xmlFree(const_cast<xmlChar*>(text));
    };
    switch (declaration->type) {
    case XML_ELEMENT_DECL: {
        auto* element = reinterpret_cast<xmlElement*>(declaration);
        xmlFreeDocElementContent(nullptr, element->content);
        release(element->name);
        release(element->prefix);
#ifdef LIBXML_REGEXP_ENABLED
        if (element->contModel)
            xmlRegFreeRegexp(element->contModel);
#endif
        xmlFree(element);
        break;
    }
    case XML_ATTRIBUTE_DECL: {
        auto* attribute = reinterpret_cast<xmlAttribute*>(declaration);
        if (attribute->tree)
            xmlFreeEnumeration(attribute->tree);
        release(attribute->elem);
        release(attribute->name);
        release(attribute->defaultValue);
        release(attribute->prefix);
        xmlFree(attribute);
        break;
    }
    case XML_ENTITY_DECL: {
        auto* entity = reinterpret_cast<xmlEntity*>(declaration);
        if (entity->children && entity->owner == 1 && entity == reinterpret_cast<xmlEntity*>(entity->children->parent))
            xmlFreeNodeList(entity->children);
        release(entity->name);
        release(entity->ExternalID);
        release(entity->SystemID);
        release(entity->URI);
        release(entity->content);
        release(entity->orig);
        xmlFree(entity);
        break;
    }
    default:
        break;
    }
}

QString XMLDeclarations::textOf(const xmlNode* declaration)
{
    switch (declaration->type) {
    case XML_ENTITY_DECL:
        return entityText(reinterpret_cast<const xmlEntity*>(declaration));
    case XML_ATTRIBUTE_DECL:
        return attributeText(reinterpret_cast<const xmlAttribute*>(declaration));
    case XML_ELEMENT_DECL:
        return elementText(reinterpret_cast<const xmlElement*>(declaration));
    case XML_NOTATION_NODE:
        return notationText(notationOf(declaration));
    default:
        return {};
    }
}

QString XMLDeclarations::contentText(const xmlElement* element)
{
    switch (element->etype) {
    case XML_ELEMENT_TYPE_EMPTY:
        return QStringLiteral("EMPTY");
    case XML_ELEMENT_TYPE_MIXED:
    case XML_ELEMENT_TYPE_ELEMENT: {
        if (!element->content)
            return element->etype == XML_ELEMENT_TYPE_MIXED ? QStringLiteral("(#PCDATA)") : QStringLiteral("EMPTY");
        QString out;
        appendContent(out, element->content, true);
        return out;
    }
    default:
        return QStringLiteral("ANY");
    }
}

xmlDtd* XMLDeclarations::parseDTD(const QByteArray& dtdText, bool detectEncoding)
{
    const xmlCharEncoding encoding = detectEncoding ? XML_CHAR_ENCODING_NONE : XML_CHAR_ENCODING_UTF8;
    platform::libxml::Library::ensureInitialized();
    xmlParserInputBuffer* input = xmlParserInputBufferCreateMem(dtdText.constData(), dtdText.size(), encoding);
    if (!input)
        return nullptr;
    return xmlIOParseDTD(nullptr, input, encoding); // frees the input
}

xmlDtd* XMLDeclarations::listFormOf(const xmlDtd* dtd)
{
    xmlDtd* list = xmlNewDtd(nullptr, dtd->name, dtd->ExternalID, dtd->SystemID);
    auto* listNode = reinterpret_cast<xmlNode*>(list);
    auto append = [&](const QString& declaration) {
        if (XMLRef<XMLDTDNode> node = declarationWithText(declaration))
            XMLChildList::appendRaw(listNode, XMLTree::xmlNodeOf(node.get()));
    };
    for (const xmlNotation* notation : notationsOf(dtd))
        append(notationText(notation));
    for (const xmlNode* c = dtd->children; c; c = c->next) {
        if (isDeclaration(c))
            append(textOf(c));
        else if (c->type == XML_COMMENT_NODE)
            XMLChildList::appendRaw(listNode, xmlNewDocComment(nullptr, c->content));
        else if (c->type == XML_PI_NODE)
            XMLChildList::appendRaw(listNode, xmlNewDocPI(nullptr, c->name, c->content));
    }
    return list;
}

xmlDtd* XMLDeclarations::tableFormOf(const xmlDtd* listForm)
{
    QString declarations;
    for (const xmlNode* c = listForm->children; c; c = c->next) {
        if (c->type != XML_COMMENT_NODE && c->type != XML_PI_NODE)
            declarations += textOf(c) + QLatin1Char('\n');
    }
    xmlDtd* tables = parseDTD(declarations.toUtf8());
    if (tables) { // named as the list; no identifiers, so that validation loads nothing
        replaceField(tables->name, QByteArray(reinterpret_cast<const char*>(listForm->name ? listForm->name : BAD_CAST "")));
        replaceField(tables->ExternalID, QByteArray());
        replaceField(tables->SystemID, QByteArray());
    }
    return tables;
}

xmlNotation* XMLDeclarations::notationOf(const xmlNode* declaration)
{
    return static_cast<xmlNotation*>(declaration->psvi);
}

void XMLDeclarations::setName(xmlNode* declaration, const QByteArray& name)
{
    const int colon = name.indexOf(':');
    const QByteArray prefix = colon > 0 ? name.left(colon) : QByteArray();
    const QByteArray local = colon > 0 ? name.mid(colon + 1) : name;
    switch (declaration->type) {
    case XML_ENTITY_DECL:
        replaceString(declaration->name, name);
        break;
    case XML_ELEMENT_DECL: {
        auto* e = reinterpret_cast<xmlElement*>(declaration);
        replaceString(e->name, local);
        if (e->prefix)
            xmlFree(const_cast<xmlChar*>(e->prefix));
        e->prefix = prefix.isEmpty() ? nullptr : xmlStrdup(BAD_CAST prefix.constData());
        break;
    }
    case XML_ATTRIBUTE_DECL: {
        auto* a = reinterpret_cast<xmlAttribute*>(declaration);
        replaceString(a->name, local);
        if (a->prefix)
            xmlFree(const_cast<xmlChar*>(a->prefix));
        a->prefix = prefix.isEmpty() ? nullptr : xmlStrdup(BAD_CAST prefix.constData());
        break;
    }
    case XML_NOTATION_NODE:
        replaceString(declaration->name, name);
        replaceString(notationOf(declaration)->name, name);
        break;
    default:
        break;
    }
}

}  // namespace platform::detail
