/*
 * Makes DTD wrappers around libxml2's xmlDtd and edits them in place. Text or a local file is
 * parsed into libxml2's table form, rewritten as a list of separately held declarations, and only
 * that list is wrapped. The identifier accessors work directly on the xmlDtd's fields, while
 * changes to the children go through XMLChildList.
 */
#include "platform/xml/XMLDTD.h"
#include "platform/xml/XMLStrings.h"

#include "platform/xml/XMLDTDNode.h"
#include "platform/xml/XMLDeclarations.h"
#include "platform/xml/XMLErrorCapture.h"
#include "platform/xml/XMLChildList.h"
#include "platform/xml/XMLTree.h"

#include <QFile>
#include <QUrl>

#include <libxml/entities.h>

namespace platform {

using detail::XMLDeclarations;
using detail::XMLChildList;
using detail::XMLTree;

XMLRef<XMLDTD> XMLDTD::DTD()
{
    XMLRef<XMLNode> node = XMLTree::adoptNew(xmlNewDtd(nullptr, nullptr, nullptr, nullptr));
    return XMLRef<XMLDTD>(node->asDTD());
}

XMLRef<XMLDTD> XMLDTD::DTDWithDataError(const QByteArray& data, Error* error)
{
    // Must exist before the parse, so that the errors libxml2 reports there are at hand for
    // errorWithSummary.
    detail::XMLErrorCapture capture;
    xmlDtd* tables = XMLDeclarations::parseDTD(data, true);
    if (!tables) {
        setError(error, capture.errorWithSummary(QStringLiteral("The DTD is not well-formed.")));
        return {};
    }
    // The list shares no memory with the tables: declarations are written out and read again,
    // comments and processing instructions are made anew. This is why the tables can be freed
    // right after it.
    xmlDtd* list = XMLDeclarations::listFormOf(tables);
    xmlFreeDtd(tables);
    XMLDeclarations::replaceField(list->name, QByteArray()); // a DTD read on its own has no root name
    XMLRef<XMLNode> node = XMLTree::adoptNew(list);
    return XMLRef<XMLDTD>(node->asDTD());
}

XMLRef<XMLDTD> XMLDTD::DTDWithContentsOfURLError(const QString& url, Error* error)
{
    const QUrl u(url);
    // A file URL gives its local path and a string without a scheme is taken as a path as it
    // stands. Another scheme, such as http, gives an empty path, which is refused below without
    // opening anything.
    const QString path = u.isLocalFile() ? u.toLocalFile() : (u.scheme().isEmpty() ? url : QString());
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        setError(error, errorWithDescription(XMLParserErrorDomain, XMLErrorCode::Unreadable,
                                             QStringLiteral("The DTD \"%1\" cannot be read.").arg(url)));
        return {};
    }
    return DTDWithDataError(file.readAll(), error);
}

XMLRef<XMLDTDNode> XMLDTD::predefinedEntityDeclarationForName(const QString& name)
{
    const QByteArray utf8 = name.toUtf8();
    xmlEntity* predefined = xmlGetPredefinedEntity(BAD_CAST utf8.constData());
    if (!predefined)
        return {};
    // libxml2 refuses to redeclare a predefined entity: the declaration is made under
    // another name and then renamed.
    XMLRef<XMLDTDNode> node = XMLDeclarations::declarationWithText(QStringLiteral("<!ENTITY _ \"\">"));
    auto* entity = static_cast<xmlEntity*>(XMLTree::object(node.get()));
    XMLDeclarations::setName(reinterpret_cast<xmlNode*>(entity), utf8);
    xmlFree(entity->content);
    // Copied, because the predefined entity belongs to libxml2 while the node frees its own
    // content.
    entity->content = xmlStrdup(predefined->content);
    entity->length = predefined->length;
    entity->etype = XML_INTERNAL_PREDEFINED_ENTITY;
    return node;
}

QString XMLDTD::publicID() const
{
    return xmlText(XMLTree::xmlDtdOf(this)->ExternalID);
}

void XMLDTD::setPublicID(const QString& publicID)
{
    // A null string removes the identifier; an empty one that is not null is stored as an empty
    // identifier.
    XMLDeclarations::replaceField(XMLTree::xmlDtdOf(this)->ExternalID, publicID.isNull() ? QByteArray() : publicID.toUtf8());
}

QString XMLDTD::systemID() const
{
    return xmlText(XMLTree::xmlDtdOf(this)->SystemID);
}

void XMLDTD::setSystemID(const QString& systemID)
{
    XMLDeclarations::replaceField(XMLTree::xmlDtdOf(this)->SystemID, systemID.isNull() ? QByteArray() : systemID.toUtf8());
}

void XMLDTD::insertChildAtIndex(XMLNode* child, quint64 index)
{
    XMLChildList::insertChild(this, child, index);
}

void XMLDTD::removeChildAtIndex(quint64 index)
{
    XMLChildList::removeChild(this, index);
}

void XMLDTD::replaceChildAtIndexWithNode(quint64 index, XMLNode* node)
{
    XMLChildList::replaceChild(this, index, node);
}

}  // namespace platform
