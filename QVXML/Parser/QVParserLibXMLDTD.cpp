// The document type declaration: the document's DTD node (the external DTD's own node when
// it can be read), the markup declarations as nodes of the DTD (entities, also as entities
// libxml2 expands; element and attribute-list declarations rebuilt as text from libxml2's
// reading of them; notations), and entity lookups that fall back on the model's declarations.
//
// Every declaration node has the range of its whole "<!KEYWORD ... >" in the parsed text;
// those that come from an entity's replacement text (a parameter entity, or an external DTD
// read into the document's DTD) have none.
#include "QVXML/Parser/QVParserLibXML.h"

#include "QVServices/NSURLExtensions.h"
#include "QVServices/QVSEncodingUtils.h"
#include "QVServices/QVSLog.h"
#include "QVServices/QVSURLCache.h"
#include "QVXML/Model/QVXMLDTD.h"
#include "QVXML/Model/QVXMLDTDNode.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Catalog/QVCatalog.h"
#include "QVXML/Parser/QVDTDDeclarationText.h"
#include "QVXML/Parser/QVParserResources.h"
#include "platform/UTF8Text.h"
#include "platform/libxml/EntityLoader.h"
#include "platform/libxml/ParserContext.h"
#include "platform/xml/XMLDTDNode.h"

#include <libxml/SAX2.h>
#include <libxml/entities.h>

using platform::Range;

namespace {

// The text of an identifier: null when absent or empty.
QString identifier(const xmlChar* text)
{
    return text && *text ? platform::stringFromUTF8(text) : QString();
}

const xmlChar* utf8(const QByteArray& bytes)
{
    return bytes.isNull() ? nullptr : reinterpret_cast<const xmlChar*>(bytes.constData());
}

const char* const SupplementalDTDName = "[Quorvel Supplemental DTD]";

}  // namespace

// --- DOCTYPE --------------------------------------------------------------------------------

void QVParserLibXML::internal_subset(void* userData, const xmlChar* name, const xmlChar* externalID,
                                     const xmlChar* systemID)
{
    guarded(userData, OnException::StopParse,
            [&](QVParserLibXML* parser) { parser->internalSubset(name, externalID, systemID); });
}

void QVParserLibXML::internalSubset(const xmlChar* name, const xmlChar* externalID, const xmlChar* systemID)
{
    if (!m_document)
        return;
    const QString publicIDString = identifier(externalID);
    QString systemIDString = identifier(systemID);
    QVXMLRef<QVXMLDTD> DTD;
    if (!publicIDString.isNull() || !systemIDString.isNull()) {
        const platform::URL mapped = QVCatalog::sharedCatalog()->URLForPublicIDSystemID(publicIDString, systemIDString);
        const platform::URL absolute =
            mapped.isNull() ? platform::URL() : QVParserResources::absoluteURL(mapped.absoluteString(), m_URL);
        if (!absolute.isNull()) {
            systemIDString = absolute.absoluteString();
            platform::Error error;
            DTD = loadExternalDTD(absolute, m_URL, &error);
            if (DTD)
                DTD->removeRanges();
            if (!error.isNull())
                addParseErrorWithKindFileLineColumnMessage(QStringLiteral("DTD Error"), QString(), -1, -1,
                                                           error.localizedDescription());
        } else {
            // No URL: a public identifier the catalog does not know and no system identifier,
            // or a system identifier that makes no URL (or a relative one in an untitled text).
            const QString message = systemIDString.isNull()
                ? platform::format("Unknown Public ID \"%@\"", publicIDString)
                : platform::format("Invalid System ID \"%@\"", systemIDString);
            addParseErrorWithKindFileLineColumnMessage(QStringLiteral("DTD Error"), QString(), -1, -1, message);
        }
    }
    if (!DTD)
        DTD = QVXMLDTD::DTD();
    if (!publicIDString.isNull())
        DTD->setPublicID(publicIDString);
    if (!systemIDString.isNull())
        DTD->setSystemID(systemIDString);
    DTD->setName(name ? platform::stringFromUTF8(name) : QString(""));
    DTD->setRootDocument(m_document.get());
    if (externalID)  // an empty public literal stays "" on the node
        DTD->setPublicID(platform::stringFromUTF8(externalID));

    // From its "<!DOCTYPE"; the length follows at the end of the declaration.
    Range range = eventRange();
    if (range.isNotFound()) {
        const qint64 start = lastIndexOfBetween(QStringLiteral("<!DOCTYPE"), 0, consumedPosition());
        if (start >= 0)
            range = Range{quint64(start), 0};
    }
    DTD->setRangeUnadjustedForDocument(Range{range.location, 0}, m_document.get());
    m_document->setDTD(DTD);
    m_parent = DTD.get();
    ++m_nodeCount;
}

QVXMLRef<QVXMLDTD> QVParserLibXML::loadExternalDTD(const platform::URL& URL, const platform::URL& referrer,
                                                   platform::Error* error)
{
    // Asked first on behalf of the document, so that the cache refuses what that document may
    // not read (a local file named by a document from the web); the text is cached then.
    platform::Error refusal;
    QVSURLCache::sharedURLCache()->contentsOfURLEncodingUseCatalogBlockError(URL, nullptr, true, false, &refusal,
                                                                             referrer);
    if (!refusal.isNull()) {
        platform::setError(error, refusal);
        return nullptr;
    }
    return QVXMLDTD::DTDWithContentsOfURLBlockIfURLNotCachedOptionsError(URL, false, 0, error);
}

// --- Entities -------------------------------------------------------------------------------

xmlDocPtr QVParserLibXML::entityDocument(const QString& publicID, const QString& systemID)
{
    const xmlParserCtxtPtr context = m_context->context();
    if (!context->myDoc) {
        QString version = m_document ? m_document->version() : QString();
        if (version.isEmpty())
            version = QStringLiteral("1.0");
        context->myDoc = xmlNewDoc(utf8(version.toUtf8()));
    }
    if (context->myDoc && !context->myDoc->extSubset) {
        xmlNewDtd(context->myDoc, reinterpret_cast<const xmlChar*>(SupplementalDTDName), utf8(publicID.toUtf8()),
                  utf8(systemID.toUtf8()));
    }
    return context->myDoc;
}

xmlEntityPtr QVParserLibXML::get_entity(void* userData, const xmlChar* name)
{
    return guarded(userData, OnException::StopParse, [&](QVParserLibXML* parser) { return parser->getEntity(name); });
}

// libxml2's own entities first (predefined, registered), then the declarations of the
// document's DTD, then those of the supplemental DTD, registered with libxml2 on first use.
xmlEntityPtr QVParserLibXML::getEntity(const xmlChar* name)
{
    if (!m_context)
        return nullptr;
    if (xmlEntityPtr entity = xmlSAX2GetEntity(m_context->context(), name))
        return entity;
    const QString entityName = platform::stringFromUTF8(name);
    QVXMLRef<QVXMLDTD> DTD = m_document ? m_document->DTD() : nullptr;
    QVXMLRef<QVXMLDTDNode> declaration = DTD ? DTD->entityDeclarationForName(entityName) : nullptr;
    if (!declaration && m_supplementalDTD) {
        DTD = m_supplementalDTD;
        declaration = DTD->entityDeclarationForName(entityName);
    }
    if (!declaration)
        return nullptr;
    const QByteArray publicID = DTD->publicID().toUtf8();
    const QByteArray systemID = DTD->systemID().toUtf8();
    xmlDocPtr document = entityDocument(DTD->publicID(), DTD->systemID());
    if (!document)
        return nullptr;
    return xmlAddDtdEntity(document, name, XML_INTERNAL_GENERAL_ENTITY, utf8(publicID), utf8(systemID),
                           utf8(declaration->stringValue().toUtf8()));
}

void QVParserLibXML::entity_declaration(void* userData, const xmlChar* name, int type, const xmlChar* publicID,
                                        const xmlChar* systemID, xmlChar* content)
{
    guarded(userData, OnException::StopParse,
            [&](QVParserLibXML* parser) { parser->entityDeclaration(name, type, publicID, systemID, content); });
}

void QVParserLibXML::entityDeclaration(const xmlChar* name, int type, const xmlChar* publicID,
                                       const xmlChar* systemID, const xmlChar* content)
{
    if (!m_context)
        return;
    const xmlParserCtxtPtr context = m_context->context();
    const QString publicIDString = identifier(publicID);
    const QString systemIDString = identifier(systemID);
    // libxml2's text lives through this call: read in place (it stays NUL-terminated).
    QByteArray contentBytes = content ? QByteArray::fromRawData(reinterpret_cast<const char*>(content),
                                                                qsizetype(qstrlen(reinterpret_cast<const char*>(content))))
                                      : QByteArray();
    QString fetched;
    platform::URL absolute;

    // An external entity: its text, when the resource cache has it, becomes its content.
    if (!content && (!publicIDString.isNull() || !systemIDString.isNull())) {
        QString base = platform::libxml::EntityLoader::absoluteURL(context->input);
        if (base.isEmpty())
            base = m_context->documentURL();
        const platform::URL baseURL = base.isEmpty() ? m_URL : platform::URL::URLWithString(base);
        // Without a base a relative system identifier names nothing (only the public one may
        // still map through the catalog).
        const bool noBase = baseURL.isNull() || baseURL.absoluteString().isEmpty();
        const QString system =
            noBase && QVParserResources::isRelativeReference(systemIDString) ? QString() : systemIDString;
        if (!system.isNull() || !publicIDString.isNull()) {
            platform::Error error;
            const QString text = QVSURLCache::sharedURLCache()
                ->contentsOfPublicIDSystemIDRelativeToURLAbsoluteURLEncodingBlockError(
                    publicIDString, system, baseURL, &absolute, nullptr, false, &error);
            if (!absolute.absoluteString().isEmpty()) {
                if (!text.isNull()) {
                    fetched = QVSEncodingUtils::stringWithoutXMLProlog(text);
                    contentBytes = fetched.toUtf8();
                } else if (!error.isNull()) {
                    addParseErrorWithKindFileLineColumnMessage(QStringLiteral("Entity Declaration Error"), QString(),
                                                               -1, -1, error.localizedDescription());
                }
            }
        }
    }

    registerEntity(name, type, publicID, systemID, contentBytes, absolute);

    QVXMLDTD* DTD = currentDTD();
    if (!DTD)
        return;
    const QVXMLRef<QVXMLDTDNode> node = QVXMLDTDNode::DTDNodeWithKind(QVXMLNodeKind::EntityDeclaration);
    node->setName(platform::stringFromUTF8(name));
    const bool parameter = type == XML_INTERNAL_PARAMETER_ENTITY || type == XML_EXTERNAL_PARAMETER_ENTITY;
    node->setDTDKind(parameter ? platform::XMLDTDNodeKind::ParameterEntity : platform::XMLDTDNodeKind::GeneralEntity);
    if (!publicIDString.isNull())
        node->setPublicID(publicIDString);
    if (!systemIDString.isNull())
        node->setSystemID(systemIDString);
    if (content && *content)
        node->NSXMLDTDNode()->setEntityValueUTF8(content);  // libxml2's UTF-8 as it is
    if (!fetched.isNull())
        node->NSXMLDTDNode()->setEntityValueUTF8(utf8(contentBytes));  // the fetched text, converted once
    addDeclaration(*DTD, node);
}

// Registers a declared entity with libxml2 where the context's entities live. The first
// declaration of a name binds. An external parsed entity whose text was fetched is registered
// with that text as an internal one, so that libxml2 expands its references as it expands
// those of internal entities. An external parameter entity is registered without its text,
// under its absolute URL: libxml2 reads it through the entity loader (from the same cache)
// when it is referenced. Given the text up front, libxml2 would first decode it as if it were
// an entity value, and a "&" that stands alone (in a comment, say) would make it blank out
// the whole module.
void QVParserLibXML::registerEntity(const xmlChar* name, int type, const xmlChar* publicID, const xmlChar* systemID,
                                    const QByteArray& content, const platform::URL& absolute)
{
    const xmlParserCtxtPtr context = m_context->context();
    const bool general = type == XML_INTERNAL_GENERAL_ENTITY || type == XML_EXTERNAL_GENERAL_PARSED_ENTITY
        || type == XML_EXTERNAL_GENERAL_UNPARSED_ENTITY;
    const bool parameter = type == XML_INTERNAL_PARAMETER_ENTITY || type == XML_EXTERNAL_PARAMETER_ENTITY;
    if (!general && !parameter) {
        quorvel_log_function(QVLogLevelInformation, "entity_declaration", __LINE__,
                             platform::format("unhandled entity type: %d", type));
        return;
    }
    xmlDocPtr document = entityDocument(identifier(publicID), identifier(systemID));
    if (!document)
        return;
    xmlEntityPtr entity = nullptr;
    if (general) {
        if (xmlGetDtdEntity(document, name) || content.isEmpty())
            return;
        const int registeredType =
            type == XML_EXTERNAL_GENERAL_PARSED_ENTITY ? XML_INTERNAL_GENERAL_ENTITY : type;
        entity = xmlAddDtdEntity(document, name, registeredType, publicID, systemID, utf8(content));
    } else {
        if (xmlSAX2GetParameterEntity(context, name))
            return;
        const xmlChar* text = type == XML_EXTERNAL_PARAMETER_ENTITY ? nullptr : utf8(content);
        entity = xmlAddDtdEntity(document, name, type, publicID, systemID, text);
    }
    if (!entity) {
        const char* format = general ? "Could not create entity with name %s" : "Could not create parameter entity with name %s";
        addParseErrorWithKindMessage(QStringLiteral("Entity Declaration Error"),
                                     platform::format(format, reinterpret_cast<const char*>(name)));
        return;
    }
    if (!absolute.absoluteString().isEmpty()) {
        if (entity->URI)
            xmlFree(const_cast<xmlChar*>(entity->URI));
        entity->URI = xmlStrdup(utf8(absolute.absoluteString().toUtf8()));
    }
}

// An unparsed entity ("NDATA"): a declaration node, and an entity libxml2 knows, so that a
// reference to it in content is reported as the error it is rather than looked up in the
// model. Its resource is never fetched.
void QVParserLibXML::unparsed_entity_declaration(void* userData, const xmlChar* name, const xmlChar* publicID,
                                                 const xmlChar* systemID, const xmlChar* notationName)
{
    guarded(userData, OnException::StopParse,
            [&](QVParserLibXML* parser) { parser->unparsedEntityDeclaration(name, publicID, systemID, notationName); });
}

void QVParserLibXML::unparsedEntityDeclaration(const xmlChar* name, const xmlChar* publicID, const xmlChar* systemID,
                                               const xmlChar* notationName)
{
    if (!m_context || !name)
        return;
    const QString notation = notationName ? platform::stringFromUTF8(notationName) : QString();
    registerEntity(name, XML_EXTERNAL_GENERAL_UNPARSED_ENTITY, publicID, systemID, notation.toUtf8(), platform::URL());
    QVXMLDTD* DTD = currentDTD();
    if (!DTD)
        return;
    const QVXMLRef<QVXMLDTDNode> node = QVXMLDTDNode::DTDNodeWithKind(QVXMLNodeKind::EntityDeclaration);
    node->setName(platform::stringFromUTF8(name));
    if (const QString publicIDString = identifier(publicID); !publicIDString.isNull())
        node->setPublicID(publicIDString);
    if (const QString systemIDString = identifier(systemID); !systemIDString.isNull())
        node->setSystemID(systemIDString);
    node->setNotationName(notation);
    addDeclaration(*DTD, node);
}

// --- Element, attribute-list and notation declarations --------------------------------------

void QVParserLibXML::attribute_declaration(void* userData, const xmlChar* elementName, const xmlChar* attributeName,
                                           int type, int defaultKind, const xmlChar* defaultValue,
                                           xmlEnumerationPtr enumeration)
{
    // The enumeration is ours to free, whatever happens.
    const std::unique_ptr<xmlEnumeration, void (*)(xmlEnumerationPtr)> owned(enumeration, &xmlFreeEnumeration);
    guarded(userData, OnException::StopParse, [&](QVParserLibXML* parser) {
        parser->attributeDeclaration(elementName, attributeName, type, defaultKind, defaultValue, enumeration);
    });
}

// One attribute definition of an "<!ATTLIST": every definition becomes a node of its own,
// each with the range of the whole declaration.
void QVParserLibXML::attributeDeclaration(const xmlChar* elementName, const xmlChar* attributeName, int type,
                                          int defaultKind, const xmlChar* defaultValue,
                                          const xmlEnumeration* enumeration)
{
    QVXMLDTD* DTD = currentDTD();
    if (!DTD || !elementName || !attributeName)
        return;
    // Made straight from libxml2's reading where that gives the node the text would give.
    if (auto declaration = platform::XMLDTDNode::attributeDeclarationWithDefinition(
            elementName, attributeName, type, defaultKind, defaultValue, enumeration)) {
        addDeclaration(*DTD, QVXMLDTDNode::DTDNodeWithNSXMLNode(platform::XMLRef<platform::XMLNode>(declaration)));
        return;
    }
    // "<!ATTLIST element attribute type keyword value>", built by hand: a large DTD has
    // thousands of these, and the general formatter costs more than the declaration node.
    const QString head = QStringLiteral("<!ATTLIST ") + platform::stringFromUTF8(elementName)
                       + u' ' + platform::stringFromUTF8(attributeName) + u' '
                       + attribute_type_declaration(type, enumeration) + u' ' + attribute_default_keyword(defaultKind);
    const QString text = head + u' ' + attribute_default_value(defaultValue) + u'>';
    QVXMLRef<QVXMLDTDNode> node = QVXMLDTDNode::DTDNodeWithXMLString(text);
    if (!node && defaultValue) {
        // A default value that refers to entities the declaration alone does not know: the
        // declaration with an empty value, then the value as libxml2 gave it.
        node = QVXMLDTDNode::DTDNodeWithXMLString(head + QStringLiteral(" \"\">"));
        if (node)
            node->setStringValue(platform::stringFromUTF8(defaultValue));
    }
    if (!node) {
        quorvel_log_function(QVLogLevelInformation, "attribute_declaration", __LINE__,
                             platform::format("no declaration node can be made from %@", text));
        return;
    }
    addDeclaration(*DTD, node);
}

void QVParserLibXML::element_declaration(void* userData, const xmlChar* name, int type, xmlElementContentPtr content)
{
    guarded(userData, OnException::StopParse,
            [&](QVParserLibXML* parser) { parser->elementDeclaration(name, type, content); });
}

// The content model is printed in full by our own printer (libxml2's cuts long models
// short, and the text would then be no declaration). The text names the element "name"; the
// node is renamed after it is made.
void QVParserLibXML::elementDeclaration(const xmlChar* name, int type, const xmlElementContent* content)
{
    QVXMLDTD* DTD = currentDTD();
    if (!DTD || !name)
        return;
    if (auto declaration = platform::XMLDTDNode::elementDeclarationWithContent(name, type, content)) {
        const QVXMLRef<QVXMLDTDNode> node =
            QVXMLDTDNode::DTDNodeWithNSXMLNode(platform::XMLRef<platform::XMLNode>(declaration));
        node->setName(platform::stringFromUTF8(name));
        addDeclaration(*DTD, node);
        return;
    }
    QString model;
    if (type == XML_ELEMENT_TYPE_ANY)
        model = QStringLiteral("ANY");
    else if (content)
        model = QVElementContentText(content);
    else
        model = QStringLiteral("EMPTY");
    const QString text = platform::format("<!ELEMENT name %@>", model);
    const QVXMLRef<QVXMLDTDNode> node = QVXMLDTDNode::DTDNodeWithXMLString(text);
    if (!node) {
        quorvel_log_function(QVLogLevelInformation, "element_declaration", __LINE__,
                             platform::format("no declaration node can be made from %@", text));
        return;
    }
    node->setName(platform::stringFromUTF8(name));
    addDeclaration(*DTD, node);
}

void QVParserLibXML::notation_declaration(void* userData, const xmlChar* name, const xmlChar* publicID,
                                          const xmlChar* systemID)
{
    guarded(userData, OnException::StopParse,
            [&](QVParserLibXML* parser) { parser->notationDeclaration(name, publicID, systemID); });
}

void QVParserLibXML::notationDeclaration(const xmlChar* name, const xmlChar* publicID, const xmlChar* systemID)
{
    QVXMLDTD* DTD = currentDTD();
    if (!DTD || !name)
        return;
    const QVXMLRef<QVXMLDTDNode> node = QVXMLDTDNode::DTDNodeWithKind(QVXMLNodeKind::NotationDeclaration);
    node->setName(platform::stringFromUTF8(name));
    // A notation has a public or a system identifier or both (an empty literal is kept); the
    // one it lacks is none, not empty.
    const auto identifierOrNone = [](const xmlChar* text) {
        return text ? platform::stringFromUTF8(text) : QString();
    };
    node->setPublicID(identifierOrNone(publicID));
    node->setSystemID(identifierOrNone(systemID));
    addDeclaration(*DTD, node);
}

// --- Shared by the declaration callbacks ----------------------------------------------------

QVXMLDTD* QVParserLibXML::currentDTD() const
{
    return QVXMLNodeAs<QVXMLDTD>(m_parent);
}

Range QVParserLibXML::declarationRange() const
{
    if (insideExpansion())
        return Range{platform::NotFound, 0};
    const Range range = eventRange();
    return range.isNotFound() ? Range{platform::NotFound, 0} : range;
}

void QVParserLibXML::addDeclaration(QVXMLDTD& DTD, const QVXMLRef<QVXMLDTDNode>& declaration)
{
    declaration->setRangeUnadjustedForDocument(declarationRange(), m_document.get());
    declaration->setRootDocument(m_document.get());
    const xmlParserCtxtPtr context = m_context ? m_context->context() : nullptr;
    declaration->setIsDeclaredInInternalSubset(context && context->inSubset == 1);
    DTD.addChild(declaration);
    ++m_nodeCount;
}
