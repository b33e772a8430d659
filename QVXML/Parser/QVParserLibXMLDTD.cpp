// The document type declaration: the document's DTD node (the external DTD's own node when
// it can be read), entity declarations as nodes of the DTD and as entities libxml2 expands,
// and entity lookups that fall back on the model's declarations.
//
// Still to come with the DTD declaration callbacks: element and attribute-list declarations
// (the table's elementDecl and attributeDecl slots).
#include "QVXML/Parser/QVParserLibXML.h"

#include "QVServices/NSURLExtensions.h"
#include "QVServices/QVSEncodingUtils.h"
#include "QVServices/QVSLog.h"
#include "QVServices/QVSURLCache.h"
#include "QVXML/Model/QVXMLDTD.h"
#include "QVXML/Model/QVXMLDTDNode.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/QVCatalog.h"
#include "QVXML/Parser/QVParserResources.h"
#include "platform/libxml/EntityLoader.h"
#include "platform/libxml/ParserContext.h"

#include <libxml/SAX2.h>
#include <libxml/entities.h>

using platform::Range;

namespace {

// The text of an identifier: null when absent or empty.
QString identifier(const xmlChar* text)
{
    return text && *text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString();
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
    auto* parser = static_cast<QVParserLibXML*>(userData);
    try {
        parser->internalSubset(name, externalID, systemID);
    } catch (...) {
        parser->reportException(__func__, __LINE__, false);
    }
}

void QVParserLibXML::internalSubset(const xmlChar* name, const xmlChar* externalID, const xmlChar* systemID)
{
    if (!m_document)
        return;
    const QString publicIDString = identifier(externalID);
    QString systemIDString = identifier(systemID);
    std::shared_ptr<QVXMLDTD> DTD;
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
    DTD->setName(name ? QString::fromUtf8(reinterpret_cast<const char*>(name)) : QString(""));
    DTD->setRootDocument(m_document.get());
    if (externalID)  // an empty public literal stays "" on the node
        DTD->setPublicID(QString::fromUtf8(reinterpret_cast<const char*>(externalID)));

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

std::shared_ptr<QVXMLDTD> QVParserLibXML::loadExternalDTD(const platform::URL& URL, const platform::URL& referrer,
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
    auto* parser = static_cast<QVParserLibXML*>(userData);
    try {
        return parser->getEntity(name);
    } catch (...) {
        parser->reportException(__func__, __LINE__, false);
    }
    return nullptr;
}

// libxml2's own entities first (predefined, registered), then the declarations of the
// document's DTD, then those of the supplemental DTD, registered with libxml2 on first use.
xmlEntityPtr QVParserLibXML::getEntity(const xmlChar* name)
{
    if (!m_context)
        return nullptr;
    if (xmlEntityPtr entity = xmlSAX2GetEntity(m_context->context(), name))
        return entity;
    const QString entityName = QString::fromUtf8(reinterpret_cast<const char*>(name));
    std::shared_ptr<QVXMLDTD> DTD = m_document ? m_document->DTD() : nullptr;
    std::shared_ptr<QVXMLDTDNode> declaration = DTD ? DTD->entityDeclarationForName(entityName) : nullptr;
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
    auto* parser = static_cast<QVParserLibXML*>(userData);
    try {
        parser->entityDeclaration(name, type, publicID, systemID, content);
    } catch (...) {
        parser->reportException(__func__, __LINE__, false);
    }
}

void QVParserLibXML::entityDeclaration(const xmlChar* name, int type, const xmlChar* publicID,
                                       const xmlChar* systemID, const xmlChar* content)
{
    if (!m_context)
        return;
    const xmlParserCtxtPtr context = m_context->context();
    const QString publicIDString = identifier(publicID);
    const QString systemIDString = identifier(systemID);
    QByteArray contentBytes = content ? QByteArray(reinterpret_cast<const char*>(content)) : QByteArray();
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

    auto* DTD = dynamic_cast<QVXMLDTD*>(m_parent);
    if (!DTD)
        return;
    const std::shared_ptr<QVXMLDTDNode> node = QVXMLDTDNode::DTDNodeWithKind(QVXMLNodeKind::EntityDeclaration);
    node->setName(QString::fromUtf8(reinterpret_cast<const char*>(name)));
    const bool parameter = type == XML_INTERNAL_PARAMETER_ENTITY || type == XML_EXTERNAL_PARAMETER_ENTITY;
    node->setDTDKind(parameter ? platform::XMLDTDNodeKind::ParameterEntity : platform::XMLDTDNodeKind::GeneralEntity);
    if (!publicIDString.isNull())
        node->setPublicID(publicIDString);
    if (!systemIDString.isNull())
        node->setSystemID(systemIDString);
    if (content && *content)
        node->setStringValueResolvingEntities(QString::fromUtf8(reinterpret_cast<const char*>(content)), false);
    // The whole "<!ENTITY ... >"; none inside replacement text, whose position is not the
    // declaration's.
    const Range range = insideExpansion() ? Range{platform::NotFound, 0} : eventRange();
    node->setRangeUnadjustedForDocument(range, m_document.get());
    node->setRootDocument(m_document.get());
    node->setIsDeclaredInInternalSubset(context->inSubset == 1);
    if (!fetched.isNull())
        node->setStringValue(fetched);
    DTD->addChild(node);
    ++m_nodeCount;
}

// Registers a declared entity with libxml2 where the context's entities live. The first
// declaration of a name binds. An external parsed entity whose text was fetched is registered
// with that text as an internal one, so that libxml2 expands its references as it expands
// those of internal entities.
void QVParserLibXML::registerEntity(const xmlChar* name, int type, const xmlChar* publicID, const xmlChar* systemID,
                                    const QByteArray& content, const platform::URL& absolute)
{
    const xmlParserCtxtPtr context = m_context->context();
    const bool general = type == XML_INTERNAL_GENERAL_ENTITY || type == XML_EXTERNAL_GENERAL_PARSED_ENTITY
        || type == XML_EXTERNAL_GENERAL_UNPARSED_ENTITY;
    const bool parameter = type == XML_INTERNAL_PARAMETER_ENTITY || type == XML_EXTERNAL_PARAMETER_ENTITY;
    if (!general && !parameter) {
        QVLogFunction(QVLogLevelInformation, "unhandled entity type: %d", type);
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
        entity = xmlAddDtdEntity(document, name, type, publicID, systemID, utf8(content));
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
