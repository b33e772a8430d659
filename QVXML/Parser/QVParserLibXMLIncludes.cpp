// Include and import processing: after the parse, the targets of the recorded XInclude
// include elements and XML Schema include, import and redefine elements are parsed (when the
// options ask for their kind and the resource cache already holds them), their problems are
// reported at the element, and the schema documents reached are collected.
//
// XInclude targets are parsed for their problems only; nothing is merged into the document.
// The parsers of one chain run one inside the other on the caller's thread; each target is
// parsed at most once per chain, so the nesting is bounded by the number of documents.
#include "QVXML/Parser/QVParserLibXML.h"

#include "QVServices/QVSLog.h"
#include "QVServices/QVSURLCache.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLElement.h"
#include "QVXML/Parser/QVParserConstants.h"
#include "QVXML/Parser/QVParserResources.h"

using platform::Range;

namespace {

// Stands for a missing namespace in the key of a handled target.
const QString NoNamespaceKey = QStringLiteral("(no namespace)");

// The kinds of element whose target is parsed, with the option each needs and the attribute
// that names its target.
struct IncludeKind {
    const QString& namespaceURI;
    const char* localName;
    quint64 option;
    const char* locationAttribute;
};

const IncludeKind IncludeKinds[] = {
    {QVXIncludeNamespace, "include", QVParseOptionXInclude, "href"},
    {QVXMLSchemaNamespace, "include", QVParseOptionSchemaInclude, "schemaLocation"},
    {QVXMLSchemaNamespace, "import", QVParseOptionSchemaImport, "schemaLocation"},
    {QVXMLSchemaNamespace, "redefine", QVParseOptionSchemaRedefine, "schemaLocation"},
};

const IncludeKind* includeKindOf(const QString& namespaceURI, const QString& localName)
{
    for (const IncludeKind& kind : IncludeKinds) {
        if (namespaceURI == kind.namespaceURI && localName == QLatin1String(kind.localName))
            return &kind;
    }
    return nullptr;
}

// An attribute by its plain name, else by the same local name in `namespaceURI`.
QVXMLNodePtr attributeOf(const QVXMLElement& element, const QString& name, const QString& namespaceURI)
{
    if (QVXMLNodePtr attribute = element.attributeForName(name))
        return attribute;
    return element.attributeForLocalNameURI(name, namespaceURI);
}

// An attribute's value with the references that libxml2 leaves in it resolved.
QString valueOf(const QVXMLNodePtr& attribute)
{
    return attribute ? attribute->stringValueResolvingEntities() : QString();
}

QString namespaceOf(const QVXMLElement& element)
{
    const QVXMLNodePtr declaration = element.resolveNamespaceForName(element.name());
    return declaration ? declaration->stringValue() : QString();
}

}  // namespace

QString QVParserLibXML::URIForImportIncludeNode(const QVXMLElement& element)
{
    const QString declared = valueOf(attributeOf(element, QStringLiteral("namespace"), QVXMLSchemaNamespace));
    if (!declared.isEmpty())
        return declared;
    const QVXMLNodePtr defaultNamespace = element.resolveNamespaceForName(QStringLiteral("xmlns"));
    return defaultNamespace ? defaultNamespace->stringValue() : QString();
}

QStringList QVParserLibXML::subschemaURIs() const
{
    QStringList URIs;
    for (const QVXMLRef<QVXMLElement>& element : m_includes) {
        const QString URI = URIForImportIncludeNode(*element);
        if (!URI.isEmpty())
            URIs.append(URI);
    }
    const QVXMLRef<QVXMLElement> root = m_document ? m_document->rootElement() : nullptr;
    if (root) {
        const QString target = valueOf(attributeOf(*root, QStringLiteral("targetNamespace"), QVXMLSchemaNamespace));
        if (!target.isEmpty())
            URIs.append(target);
    }
    return URIs;
}

void QVParserLibXML::processIncludes()
{
    if (!(m_parseOptions & QVParseOptionAnyInclude))
        return;
    const QVariantMap includes = m_document ? m_document->includes().value_or(QVariantMap()) : QVariantMap();
    for (const QVXMLRef<QVXMLElement>& element : m_includes) {
        // An exception ends only this include: on with the next element.
        guarded(this, OnException::GoOn, [&](QVParserLibXML*) { processInclude(*element); });
    }
    if (m_document)
        m_document->setIncludes(includes);
}

void QVParserLibXML::processInclude(const QVXMLElement& element)
{
    const QString namespaceURI = namespaceOf(element);
    const QString localName = element.localName();
    const IncludeKind* kind = includeKindOf(namespaceURI, localName);
    const QVXMLNodePtr location =
        kind ? attributeOf(element, QString::fromLatin1(kind->locationAttribute), kind->namespaceURI) : nullptr;
    const QString locationText = valueOf(location);
    if (!kind || locationText.isEmpty()) {
        QVLog(QVLogLevelInformation, "unsupported include element \"%@\"!", element.XMLString());
        return;
    }
    const bool XInclude = kind->namespaceURI == QVXIncludeNamespace;
    if (!(m_parseOptions & kind->option)
        || (XInclude && valueOf(element.attributeForName(QStringLiteral("parse"))) == QLatin1String("text")))
        return;
    const platform::URL target = QVParserResources::absoluteURL(locationText, m_URL);
    if (target.isNull())
        return;
    const QString targetString = target.absoluteString();
    if (isIncludingDocument(targetString)) {
        if (XInclude)
            addIncludeProblem(localName, location, platform::format("Inclusion loop: %@ includes itself", targetString));
        return;
    }
    const QString URI = URIForImportIncludeNode(element);
    const QString key = (URI.isEmpty() ? NoNamespaceKey : URI) + QLatin1Char(' ') + targetString;
    if (m_ignoredIncludeSchemaLocations->contains(key))
        return;

    const QString text =
        QVSURLCache::sharedURLCache()->contentsOfURLEncodingUseCatalogBlockError(target, nullptr, true, false, nullptr,
                                                                                 m_URL);
    if (text.isEmpty()) {
        m_subschemaURLs.insert(target);  // still loading: a later parse finds it
        return;
    }
    m_ignoredIncludeSchemaLocations->insert(key);

    QVParserLibXML included(nullptr, target, m_XMLVersion, m_XMLVersionCheck);
    included.m_includingParser = this;
    included.setIgnoreExternalResources(m_ignoreExternalResources);
    included.setIgnoredIncludeSchemaLocations(m_ignoredIncludeSchemaLocations);
    const QVXMLDocumentKind asXML = QVXMLDocumentKindXML;
    included.parseAsDocumentKindOptions(text, &asXML, m_parseOptions);

    if (!included.parseError().isNull()) {
        addIncludeProblem(localName, location, included.parseError().localizedDescription());
        return;
    }
    if (namespaceURI != QVXMLSchemaNamespace)
        return;
    m_subschemas.insert(included.subschemas());
    m_subschemas.insert(targetString, text);
    m_subschemaURLs.unite(included.subschemaURLs());
    m_subschemaURLs.insert(target);
}

bool QVParserLibXML::isIncludingDocument(const QString& URL) const
{
    for (const QVParserLibXML* parser = this; parser; parser = parser->m_includingParser) {
        if (parser->m_URL.absoluteString() == URL)
            return true;
    }
    return false;
}

// A problem of kind "Include Error", "Import Error" or "Redefine Error" at the element's
// location attribute (line and 1-based column of its name), or without a place when the
// attribute has no range (it came from an entity's replacement text).
void QVParserLibXML::addIncludeProblem(const QString& localName, const QVXMLNodePtr& location, const QString& message)
{
    qint64 line = -1;
    qint64 column = -1;
    if (!location || !lineColumnForRange(&line, &column, location->rangeAdjustedForDocument(nullptr)))
        line = column = -1;
    const QString kind = localName.left(1).toUpper() + localName.mid(1) + QStringLiteral(" Error");
    addParseErrorWithKindFileLineColumnMessage(kind, QString(), line, column, message);
}
