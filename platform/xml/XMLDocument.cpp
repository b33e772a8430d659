/*
 * Builds, edits, writes out and validates XML documents held as libxml2 trees. Parsing yields a
 * raw xmlDoc that XMLTree adopts into a wrapper, and later calls reach that same xmlDoc through
 * XMLTree::xmlDocOf. Changes to children and the DTD go through XMLChildList, while encoding,
 * version and standalone are written straight into the xmlDoc fields. Output is produced as a
 * string first and then converted to the document's encoding. Validation lends the xmlDoc a
 * temporary DTD with lookup tables and puts the original subsets back before returning.
 */
#include "platform/xml/XMLDocument.h"
#include "platform/xml/XMLStrings.h"
#include "platform/libxml/Library.h"

#include "platform/xml/XMLDTD.h"
#include "platform/xml/XMLDeclarations.h"
#include "platform/xml/XMLElement.h"
#include "platform/xml/XMLErrorCapture.h"
#include "platform/xml/XMLChildList.h"
#include "platform/xml/XMLTree.h"

#include <QFile>
#include <QUrl>

#include <libxml/dict.h>
#include <libxml/parser.h>
#include <libxml/valid.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace platform {

using detail::XMLDeclarations;
using detail::XMLErrorCapture;
using detail::XMLChildList;
using detail::XMLTree;

namespace {

// A null string becomes a null value, which clears the field; an empty but non-null string is not
// treated as null here.
void replaceDocField(const xmlChar*& field, const QString& value)
{
    XMLDeclarations::replaceField(field, value.isNull() ? QByteArray() : value.toUtf8());
}

// `s` in `encoding`; characters the encoding lacks become decimal character references.
QByteArray encoded(const QString& s, const QString& encoding)
{
    // No encoding means UTF-8, and so does a name ICU cannot open, so the caller gets bytes even
    // for an unknown encoding.
    if (encoding.isEmpty() || encoding.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0)
        return s.toUtf8();
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(encoding.toLatin1().constData(), &status);
    if (U_FAILURE(status))
        return s.toUtf8();
    // With this callback, "é" written in US-ASCII comes out as the six bytes "&#233;" rather than
    // a substitution character.
    ucnv_setFromUCallBack(converter, UCNV_FROM_U_CALLBACK_ESCAPE, UCNV_ESCAPE_XML_DEC, nullptr, nullptr, &status);
    const auto* source = reinterpret_cast<const UChar*>(s.utf16());
    // Measuring pass: with no buffer ICU returns the byte count and sets an overflow error. The
    // status must be reset afterwards, because ICU calls do nothing when entered with a failure
    // status. The second pass fills the buffer exactly; the absent terminator is only a warning,
    // not a failure.
    const int32_t needed = ucnv_fromUChars(converter, nullptr, 0, source, int32_t(s.size()), &status);
    status = U_ZERO_ERROR;
    QByteArray out(needed, '\0');
    ucnv_fromUChars(converter, out.data(), needed, source, int32_t(s.size()), &status);
    ucnv_close(converter);
    return U_FAILURE(status) ? s.toUtf8() : out;
}

// Registers the ID attributes the DTD declares, so that IDREFs can be checked. Answers the
// attributes registered here, to be unregistered afterwards.
std::vector<xmlAttr*> registerIDs(xmlDoc* doc)
{
    // Walks the tree in document order without recursion, so deep nesting cannot exhaust the
    // stack. xmlIsID consults the document's subsets, so the DTD with tables must already be
    // installed.
    std::vector<xmlAttr*> registered;
    xmlNode* node = xmlDocGetRootElement(doc);
    const xmlNode* root = node;
    while (node) {
        if (node->type == XML_ELEMENT_NODE) {
            for (xmlAttr* a = node->properties; a; a = a->next) {
                // Attributes already marked as IDs are left out of the result, so the caller's
                // cleanup does not unregister IDs it did not add.
                if (a->atype == XML_ATTRIBUTE_ID || !xmlIsID(doc, node, a))
                    continue;
                xmlChar* value = xmlNodeListGetString(doc, a->children, 1);
                // xmlAddID gives null for a value that is already registered, so a duplicate is
                // not recorded. It keeps its own copy of the value, which is why the string is
                // freed either way.
                if (value && xmlAddID(nullptr, doc, value, a))
                    registered.push_back(a);
                xmlFree(value);
            }
            if (node->children) {
                node = node->children;
                continue;
            }
        }
        // Climbs until an ancestor has a next sibling. Stopping at the root keeps the walk from
        // moving on to comments or instructions that follow the root element.
        while (node != root && !node->next)
            node = node->parent;
        node = node == root ? nullptr : node->next;
    }
    return registered;
}

}  // namespace

// Direct-mapped cache from the address of a caller's name to its interned copy in the document's
// dictionary. Each address has one possible slot, and a newcomer overwrites what was there.
struct XMLDocument::NameCache {
    struct Entry {
        const char* given = nullptr;
        const xmlChar* interned = nullptr;
    };
    static constexpr std::size_t Size = 512;  // a power of two
    Entry entries[Size];
};

XMLDocument::XMLDocument(void* node) : XMLNode(node, XMLNodeKind::Document) {}

// Defaulted here because NameCache is a complete type only in this file, and destroying
// m_nameCache needs that.
XMLDocument::~XMLDocument() = default;

const xmlChar* XMLDocument::internedName(const char* name)
{
    xmlDict* dict = XMLTree::xmlDocOf(this)->dict;
    if (!dict)
        return nullptr;
    if (!m_nameCache)
        m_nameCache = std::make_unique<NameCache>();
    // Drops the low three address bits, then masks to 0..511, which works only while Size is a
    // power of two. Addresses 0x1008 and 0x2008 give 513 and 1025, so both land in slot 1.
    NameCache::Entry& entry = m_nameCache->entries[(reinterpret_cast<std::uintptr_t>(name) >> 3) & (NameCache::Size - 1)];
    // The address alone is not proof: the caller may have reused that memory for another name, so
    // the text is compared too.
    if (entry.given == name && std::strcmp(reinterpret_cast<const char*>(entry.interned), name) == 0)
        return entry.interned;
    const xmlChar* interned = xmlDictLookup(dict, BAD_CAST name, -1);
    if (interned)
        entry = NameCache::Entry{name, interned};
    return interned;
}

XMLRef<XMLDocument> XMLDocument::documentWithRootElement(XMLElement* rootElement)
{
    XMLRef<XMLNode> node = XMLTree::adoptNew(XMLTree::newDocument());
    XMLRef<XMLDocument> document(node->asDocument());
    // A null root element leaves the document without one.
    if (rootElement)
        XMLChildList::insertChild(document.get(), rootElement, 0);
    return document;
}

XMLRef<XMLDocument> XMLDocument::documentWithDataOptionsError(const QByteArray& data, quint64 options, Error* error)
{
    // Must exist before parsing starts, so that the parser's messages are there for the error
    // summary.
    XMLErrorCapture capture;
    const bool tidy = options & XMLNodeOptions::TidyXML;
    platform::libxml::Library::ensureInitialized();
    xmlParserCtxt* context = xmlNewParserCtxt();
    // Network access is off. Tidy asks libxml2 to recover what it can from malformed input instead
    // of giving up.
    xmlDoc* doc = xmlCtxtReadMemory(context, data.constData(), data.size(), nullptr, nullptr,
                                    XML_PARSE_NONET | (tidy ? XML_PARSE_RECOVER : 0));
    // Read before the context is freed; the document itself outlives the context.
    const bool wellFormed = context->wellFormed;
    xmlFreeParserCtxt(context);
    if (!doc || (!wellFormed && !tidy)) {
        xmlFreeDoc(doc);
        setError(error, capture.errorWithSummary(QStringLiteral("The document is not well-formed XML.")));
        return {};
    }
    // Tidy mode can return a document and also set the error, so callers must judge success by the
    // returned reference, not by the error.
    if (!wellFormed)
        setError(error, capture.errorWithSummary(QStringLiteral("The document is not well-formed XML.")));
    XMLRef<XMLDocument> document = XMLTree::adoptParsedDocument(doc);
    if ((options & XMLNodeOptions::Validate) && !document->validateAndReturnError(error))
        return {};
    return document;
}

// --- declaration properties

QString XMLDocument::characterEncoding() const
{
    return xmlText(XMLTree::xmlDocOf(this)->encoding);
}

void XMLDocument::setCharacterEncoding(const QString& encoding)
{
    replaceDocField(XMLTree::xmlDocOf(this)->encoding, encoding);
}

QString XMLDocument::version() const
{
    return xmlText(XMLTree::xmlDocOf(this)->version);
}

void XMLDocument::setVersion(const QString& version)
{
    replaceDocField(XMLTree::xmlDocOf(this)->version, version);
}

bool XMLDocument::isStandalone() const
{
    return XMLTree::xmlDocOf(this)->standalone == 1;
}

void XMLDocument::setStandalone(bool standalone)
{
    // In libxml2, -1 means the XML declaration has no standalone part, while 0 is an explicit
    // "no". Passing false therefore drops the statement, and isStandalone reads both as false.
    XMLTree::xmlDocOf(this)->standalone = standalone ? 1 : -1;
}

XMLDocumentContentKind XMLDocument::documentContentKind() const
{
    return m_contentKind;
}

void XMLDocument::setDocumentContentKind(XMLDocumentContentKind kind)
{
    m_contentKind = kind;
}

QString XMLDocument::MIMEType() const
{
    return m_MIMEType;
}

void XMLDocument::setMIMEType(const QString& type)
{
    m_MIMEType = type;
}

// --- DTD, root element and children

XMLRef<XMLDTD> XMLDocument::DTD() const
{
    XMLNode* dtd = XMLTree::wrap(XMLChildList::documentDTD(XMLTree::xmlDocOf(this)));
    return XMLRef<XMLDTD>(dtd ? dtd->asDTD() : nullptr);
}

void XMLDocument::setDTD(XMLDTD* dtd)
{
    XMLChildList::setDocumentDTD(this, dtd);
}

XMLRef<XMLElement> XMLDocument::rootElement() const
{
    XMLNode* root = XMLTree::wrap(xmlDocGetRootElement(XMLTree::xmlDocOf(this)));
    return XMLRef<XMLElement>(root ? root->asElement() : nullptr);
}

void XMLDocument::setRootElement(XMLElement* root)
{
    // Checked before anything is removed, so that an unsuitable root is caught while the old
    // children are still in place.
    XMLChildList::checkInsertable(this, root);
    // Holds the element through removeAllChildren, in case it is already a child here and the tree
    // has the last hold on it.
    XMLRef<XMLElement> keep(root);
    XMLChildList::removeAllChildren(this);
    XMLChildList::insertChild(this, root, 0);
}

void XMLDocument::insertChildAtIndex(XMLNode* child, quint64 index)
{
    XMLChildList::insertChild(this, child, index);
}

void XMLDocument::removeChildAtIndex(quint64 index)
{
    XMLChildList::removeChild(this, index);
}

void XMLDocument::replaceChildAtIndexWithNode(quint64 index, XMLNode* node)
{
    XMLChildList::replaceChild(this, index, node);
}

// --- output, validation, transformation

QByteArray XMLDocument::XMLData() const
{
    return XMLDataWithOptions(XMLNodeOptions::None);
}

QByteArray XMLDocument::XMLDataWithOptions(quint64 options) const
{
    // The encoding property decides the bytes, so changing it with setCharacterEncoding changes
    // later output without touching the tree.
    return encoded(XMLStringWithOptions(options), characterEncoding());
}

// Although const, this swaps the subset pointers and registers IDs in the shared xmlDoc while it
// runs, so nothing else may use the document meanwhile. The tables are rebuilt on each call, so
// edits to the DTD take effect at the next validation.
bool XMLDocument::validateAndReturnError(Error* error) const
{
    XMLErrorCapture capture;
    xmlDoc* doc = XMLTree::xmlDocOf(this);
    xmlDtd* list = XMLChildList::documentDTD(doc);
    if (!list) {
        capture.addError(QStringLiteral("The document has no document type declaration."));
        return setError(error, capture.errorWithSummary(QStringLiteral("The document is not valid."),
                                                        XMLErrorCode::Validation));
    }
    xmlDtd* tables = XMLDeclarations::tableFormOf(list);
    if (!tables) {
        return setError(error, capture.errorWithSummary(QStringLiteral("The document type declaration cannot be read."),
                                                        XMLErrorCode::Validation));
    }
    // libxml2 validates against intSubset; the entity store steps aside meanwhile.
    xmlDtd* store = doc->intSubset;
    xmlDtd* external = doc->extSubset;
    doc->intSubset = tables;
    // Cleared so that declarations are looked up in the temporary tables alone.
    doc->extSubset = nullptr;
    const std::vector<xmlAttr*> registered = registerIDs(doc);
    xmlValidCtxt* validation = xmlNewValidCtxt();
    const bool valid = xmlValidateDocument(validation, doc) == 1;
    xmlFreeValidCtxt(validation);
    for (xmlAttr* a : registered) {
        xmlRemoveID(doc, a);
        // An attribute still typed as an ID would be skipped by registerIDs at the next
        // validation.
        a->atype = XML_ATTRIBUTE_CDATA;
    }
    // The original subsets go back before the tables are freed, so the document never points at a
    // freed DTD.
    doc->intSubset = store;
    doc->extSubset = external;
    xmlFreeDtd(tables);
    // Any captured error fails the validation, even when libxml2 itself answered that the document
    // is valid.
    if (valid && !capture.hasErrors())
        return true;
    return setError(error, capture.errorWithSummary(QStringLiteral("The document is not valid."), XMLErrorCode::Validation));
}

}  // namespace platform
