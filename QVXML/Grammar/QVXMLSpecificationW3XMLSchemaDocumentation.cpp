// QVXMLSpecificationW3XMLSchema: documentation of elements and attributes built from their
// declarations, the declarations' types and base types and their documentation annotations;
// cached per declaration; built at once or on the documentation queue.
#include "QVXML/Grammar/QVXMLSpecificationW3XMLSchema.h"

#include "QVServices/QVErrorRecoveryAttempter.h"
#include "QVServices/QVSLog.h"
#include "QVXML/Completion/QVXMLCompletion.h"
#include "QVXML/Completion/QVXMLCompletionsW3XMLSchema.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLElement.h"
#include "QVXML/Model/QVXMLNode.h"
#include "QVXML/QVXMLConstants.h"
#include "platform/SerialQueue.h"

#include <QRegularExpression>

using platform::AttributedString;
using Schema = QVXMLSpecificationW3XMLSchema;

namespace {

// Builds formatted documentation for a node or a completion from its schema declaration. A node is
// first turned into a request holding its name, XPath and document text; a replaceable finder then
// locates the declaration, and the builder reads its annotations, type and base type into one
// text. Completions already carry their declaration and go straight to the builder. Finished texts
// are kept in a cache with its own mutex, while building holds the loading mutex of the
// specification that looks up the types. Results reach the caller directly, through a callback, or
// as a notification.
const QString SchemaUnknownXPath =
    QStringLiteral("Unknown XPath! (This is quite complex and potentially compute intensive to derive.)");

// Node requests and completion requests share this one serial queue, so their jobs run one after
// another.
platform::SerialQueue& documentationQueue()
{
    static platform::SerialQueue queue;  // made once per process, on first use
    return queue;
}

// Guards the finder held by declarationFinder(); hold it for both reading and replacing that
// finder.
std::mutex& finderMutex()
{
    static std::mutex mutex;
    return mutex;
}

// The name appears in the header and, in lower case, in sentences and links. Kinds other than
// element and attribute share one fallback.
QString documentationKindName(quint64 kind)
{
    switch (kind) {
    case quint64(QVXMLNodeKind::Element):
        return QStringLiteral("Element");
    case quint64(QVXMLNodeKind::Attribute):
        return QStringLiteral("Attribute");
    default:
        return QStringLiteral("Unknown node type");
    }
}

QString documentationAttributeValue(const QVXMLNodePtr& node, const QString& name)
{
    const auto element = QVXMLNodeAs<QVXMLAbstractElement>(node);
    const QVXMLNodePtr attribute = element ? element->attributeForName(name) : nullptr;
    return attribute ? attribute->stringValue() : QString();
}

QVXMLNodeArray documentationNodesAt(const QVXMLNodePtr& context, const QStringList& steps)
{
    // A null context gives an empty array, so a type that was not found can be passed on without a
    // check.
    if (!context)
        return {};
    // The path is relative to the context: the steps "annotation" and "documentation" select the
    // documentation children of its annotation children, each step tested by namespace too.
    QString path = QStringLiteral(".");
    for (const QString& step : steps)
        path += u'/' + Schema::schemaElementStep(step);
    return context->nodesForXPathError(path, nullptr).value_or(QVXMLNodeArray());
}

// The documentation elements of a declaration's annotations, each its own paragraph.
QString annotationText(const QVXMLNodePtr& declaration)
{
    return Schema::documentationNodesToString(documentationNodesAt(declaration, {"annotation", "documentation"}));
}

QVXMLNodePtr firstOf(const QVXMLNodeArray& nodes)
{
    return nodes.empty() ? nullptr : nodes.front();
}

// The global declarations only: an element by name and namespace, an attribute among the
// attribute declarations of its element's type.
QVXMLNodePtr findGlobalDeclaration(const Schema::DocumentationRequest& request, Schema& schema, platform::Error*)
{
    // This look-up leaves the error parameter unset, so the caller has to keep a reason from
    // elsewhere.
    if (request.kind == quint64(QVXMLNodeKind::Element))
        return schema.definitionForGlobalElementWithLocalNameURI(request.localName, request.namespaceURI);
    if (request.kind != quint64(QVXMLNodeKind::Attribute))
        return nullptr;
    // The attributes are found through the local name of the owning element; its namespace plays
    // no part here.
    const std::optional<QVXMLNodeArray> attributes =
        schema.attributeDefinitionsForGlobalElementWithLocalName(request.elementLocalName);
    for (const QVXMLNodePtr& attribute : attributes.value_or(QVXMLNodeArray())) {
        // An attribute declaration carries either a name or a reference to a global attribute.
        // References are compared by local part, so ref="xml:lang" answers a request for "lang".
        const QString ref = documentationAttributeValue(attribute, "ref");
        if (documentationAttributeValue(attribute, "name") == request.localName ||
            (!ref.isEmpty() && QVXMLAbstractNode::localNameForName(ref) == request.localName))
            return attribute;
    }
    return nullptr;
}

// The declaration at the node's place (local declarations included), from the request's own
// copy of the text; the global declarations when the text does not lead to one (a document
// that is not valid, say). When neither has one, the reason is the first look-up's (an
// attribute its element may not carry, say).
QVXMLNodePtr findDeclaration(const Schema::DocumentationRequest& request, Schema& schema, platform::Error* error)
{
    std::shared_ptr<Schema> specification = request.specification;
    // A request without a specification uses the schema it was handed to. shared_from_this() needs
    // that object to be owned by a shared_ptr already.
    if (!specification)
        specification = std::static_pointer_cast<Schema>(schema.shared_from_this());
    // Kept apart from `error`, so that a failed first look-up leaves no error behind when the
    // global look-up then succeeds.
    platform::Error reason;
    if (QVXMLNodePtr found = QVXMLCompletionsW3XMLSchema::specificationForTextXPathURLSpecificationError(
            request.text, request.XPath, request.documentURL, specification, &reason))
        return found;
    if (QVXMLNodePtr found = findGlobalDeclaration(request, schema, error))
        return found;
    if (error)
        *error = reason;
    return nullptr;
}

// Returns a reference so that setDeclarationFinder can replace the stored finder. Callers hold
// finderMutex() while they use it.
Schema::DeclarationFinder& declarationFinder()
{
    static Schema::DeclarationFinder finder = findDeclaration;
    return finder;
}

AttributedString notFoundText(const QString& name, quint64 kind, const QString& reason)
{
    // For an element "price" without a reason this reads "Element price", a blank line, then "No
    // specification could be found for this element." A reason takes the place of the whole
    // sentence.
    AttributedString text;
    const QString kindName = documentationKindName(kind);
    Schema::appendTextToDocumentation(kindName + u' ', text);
    Schema::appendBoldTextToDocumentation(name, text);
    Schema::appendTextToDocumentation(
        reason.isEmpty() ? QStringLiteral("\n\nNo specification could be found for this %1.").arg(kindName.toLower())
                         : QStringLiteral("\n\n") + reason,
        text);
    return text;
}

// "\nDeclared in <file>", linking to the instance node's XPath, else to the schema file.
void appendSchemaDeclaredIn(AttributedString& text, const QString& kindName, const QString& XPath,
                      const platform::URL& schemaURL)
{
    // Kind and XPath are joined into one link to the node. When the result is not a valid URL, the
    // link goes to the schema file instead.
    platform::URL link = platform::URL::URLWithString(QStringLiteral("quorvel://") + kindName.toLower() + XPath);
    if (link.isNull())
        link = schemaURL;
    const QString file = schemaURL.lastPathComponent();
    Schema::appendTextToDocumentation(QStringLiteral("\nDeclared in "), text);
    platform::TextAttributes attributes{{platform::LinkAttributeName, link.absoluteString()},
                                        {platform::ToolTipAttributeName, schemaURL.absoluteString()}};
    // Without a font from the constants the text simply carries no font attribute.
    if (const std::optional<platform::Font> font = QVXMLConstants::UIFont())
        attributes = attributes.withValue(platform::FontAttributeName, QVariant::fromValue(*font));
    // A URL without a last path component is shown in full, so that the link does not end up with
    // no visible text.
    text.append(AttributedString(file.isEmpty() ? schemaURL.absoluteString() : file, attributes));
}

void appendSchemaDeclaration(AttributedString& text, const QString& title, const QVXMLNodePtr& declaration)
{
    // Leaving here, or below for empty markup, also drops the title, so no heading stands without
    // a declaration under it.
    if (!declaration)
        return;
    AttributedString markup = declaration->attributedXMLString().value_or(AttributedString());
    if (markup.length() == 0)
        return;
    // The range covers the whole markup, giving it the same font as the text around it.
    if (const std::optional<platform::Font> font = QVXMLConstants::UIFont())
        markup.addAttribute(platform::FontAttributeName, QVariant::fromValue(*font), platform::Range{0, markup.length()});
    Schema::appendBoldTextToDocumentation(title, text);
    text.append(markup);
}

// What a declaration's text is made of, read from the schema documents.
struct DeclarationParts {
    QString own;
    QString typeName;  // null without a "type" attribute
    // May be null although `typeName` is set, when the look-up does not find the named type. The
    // header then still names the type, but there is no type text or type declaration.
    QVXMLNodePtr type;
    QString typeText;
    QString baseName;  // null without a base
    // Has a meaning only together with `baseName`: true for an extension, false for a restriction.
    bool extends = false;
    // Like `type`, it may be null while its name is set.
    QVXMLNodePtr base;
    QString baseText;
};

}  // namespace

QString QVXMLSpecificationW3XMLSchema::documentationNodeToString(const QVXMLNodePtr& node)
{
    if (!node)
        return QString();
    // Elements recurse through documentationNodesToString, so text inside nested markup is
    // collected at any depth.
    if (node->kind() == QVXMLNodeKind::Element)
        return documentationNodesToString(node->allChildren());
    // Other node kinds, comments for example, add nothing to the text.
    if (node->kind() != QVXMLNodeKind::Text)
        return QString();
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    // Line breaks and indentation from the schema file collapse to single spaces: a text node
    // holding a line break, "unit", four spaces and "price" becomes "unit price".
    return node->stringValue().trimmed().replace(whiteSpace, QStringLiteral(" "));
}

QString QVXMLSpecificationW3XMLSchema::documentationNodesToString(const QVXMLNodeArray& nodes)
{
    QString text;
    for (const QVXMLNodePtr& node : nodes) {
        const QString localName = node->localName();
        // The blank line comes only once there is text before it, so the result never starts with
        // one. Two documentation elements "A" and "B" give "A", a blank line and "B"; other nodes
        // are joined without a separator. The array must hold no null nodes.
        if (!text.isEmpty() && (localName == u"documentation" || localName == u"annotation"))
            text += QStringLiteral("\n\n");
        text += documentationNodeToString(node);
    }
    return text;
}

namespace {

// Collects everything that the text needs before any of it is written. The caller must hold the
// loading mutex, as this reads the schema documents.
DeclarationParts readDeclarationParts(Schema& typeFinder, const QVXMLNodePtr& declaration,
                                      const QVXMLDocument* referring)
{
    DeclarationParts parts;
    parts.own = annotationText(declaration);
    QVXMLNodePtr extension;
    QVXMLNodePtr restriction;
    const auto element = QVXMLNodeAs<QVXMLAbstractElement>(declaration);
    // A "type" attribute means the derivation is searched for in the named type; without one it is
    // searched for in the type written inline in the declaration.
    if (const QVXMLNodePtr type = element ? element->attributeForName("type") : nullptr) {
        parts.typeName = type->stringValue();
        parts.type = typeFinder.definitionForGlobalTypeForNodeDefinitionReferringSchemaDocument(declaration, referring);
        parts.typeText = annotationText(parts.type);
        // The steps start at the type itself here, so they are one shorter than in the inline
        // case. When the type was not found, both queries give null.
        extension = firstOf(documentationNodesAt(parts.type, {"complexContent", "extension"}));
        restriction = firstOf(documentationNodesAt(parts.type, {"restriction"}));
    } else {
        extension = firstOf(documentationNodesAt(declaration, {"complexType", "complexContent", "extension"}));
        restriction = firstOf(documentationNodesAt(declaration, {"simpleType", "restriction"}));
    }
    // An extension wins when both are present, and `extends` below follows the same choice.
    const QVXMLNodePtr derivation = extension ? extension : restriction;
    const auto derivationElement = QVXMLNodeAs<QVXMLAbstractElement>(derivation);
    if (const QVXMLNodePtr base = derivationElement ? derivationElement->attributeForName("base") : nullptr) {
        parts.baseName = base->stringValue();
        parts.extends = extension != nullptr;
        // The derivation element is passed, not the type, because "base" and the scope of its
        // prefix belong to that element.
        parts.base = typeFinder.definitionForGlobalTypeForExtensionDefinitionReferringSchemaDocument(derivation, referring);
        parts.baseText = annotationText(parts.base);
    }
    return parts;
}

void appendHeader(AttributedString& text, const QString& kindName, const QString& name, const DeclarationParts& parts)
{
    // With a type Price restricting xs:decimal, an element reads "Element price, of type Price
    // that restricts base type xs:decimal". With an inline type it reads "Element price, that
    // restricts base type xs:decimal".
    Schema::appendTextToDocumentation(kindName + u' ', text);
    Schema::appendBoldTextToDocumentation(name, text);
    if (!parts.typeName.isNull()) {
        Schema::appendTextToDocumentation(QStringLiteral(", of type "), text);
        Schema::appendBoldTextToDocumentation(parts.typeName, text);
    }
    if (parts.baseName.isNull())
        return;
    // The comma is needed only when no "of type" part has opened the clause already.
    const QString lead = parts.typeName.isNull() ? QStringLiteral(", that ") : QStringLiteral(" that ");
    Schema::appendTextToDocumentation(lead + (parts.extends ? "extends" : "restricts") + " base type ", text);
    Schema::appendBoldTextToDocumentation(parts.baseName, text);
}

void appendDocumentation(AttributedString& text, const QString& kindName, const DeclarationParts& parts,
                         bool autoGenerated)
{
    // The fallback sentence appears only if the declaration, its type and its base type are all
    // undocumented; a single documented one is enough to leave it out.
    if (parts.own.isEmpty() && parts.typeText.isEmpty() && parts.baseText.isEmpty()) {
        Schema::appendBoldTextToDocumentation(QStringLiteral("\n\nDocumentation\n"), text);
        const QString sentence =
            autoGenerated
                ? QStringLiteral("No documentation is available for this %1 as its specification has been auto-generated.")
                : QStringLiteral("No documentation is provided for this %1 by its specification.");
        Schema::appendTextToDocumentation(sentence.arg(kindName.toLower()), text);
        return;
    }
    // Order of the sections, from the declaration itself out to its base type. The pointers avoid
    // copying the strings.
    const std::pair<const char*, const QString*> pieces[] = {{"\n\nDocumentation\n", &parts.own},
                                                             {"\n\nType Documentation\n", &parts.typeText},
                                                             {"\n\nBase Type Documentation\n", &parts.baseText}};
    for (const auto& [title, piece] : pieces) {
        // An empty piece loses its heading too.
        if (piece->isEmpty())
            continue;
        Schema::appendBoldTextToDocumentation(QString::fromLatin1(title), text);
        Schema::appendTextToDocumentation(*piece, text);
    }
}

}  // namespace

std::shared_ptr<const AttributedString>
QVXMLSpecificationW3XMLSchema::documentationForNodeNamedKindXPathNodeSpecificationDocumentSpecificationSpecificationIsAutoGenerated(
    const QString& name, quint64 kind, const QString& XPath, const QVXMLNodePtr& declaration,
    const std::shared_ptr<QVXMLSpecification>& documentSpecification, bool autoGenerated)
{
    // Texts for a missing declaration are not cached, as there is no declaration to build a key
    // from. A null name leaves nothing to say, so the result is null.
    if (!declaration) {
        if (name.isNull())
            return nullptr;
        return std::make_shared<const AttributedString>(notFoundText(name, kind, QString()));
    }
    const QVXMLRef<QVXMLDocument> schemaDocument = declaration->rootDocument();
    const platform::URL schemaURL = schemaDocument ? schemaDocument->originalURL() : platform::URL();
    // The key is the declaration's place, not the node's: all nodes governed by one declaration
    // share an entry. The schema URL keeps equal XPaths in different schema files apart.
    const QString key = schemaURL.absoluteString() + QStringLiteral(" : ") + declaration->XPath();
    {
        // Held for the look-up only. Building can take long and needs the loading mutex, and the
        // cache mutex is not held while waiting for that.
        const std::lock_guard<std::mutex> cache(m_documentationMutex);
        if (const auto found = m_documentationByURLAndXPath.constFind(key); found != m_documentationByURLAndXPath.cend())
            return *found;
    }
    auto typeFinder = std::dynamic_pointer_cast<QVXMLSpecificationW3XMLSchema>(documentSpecification);
    // The specification of the document looks up types when it is of this class; otherwise this
    // object does. `typeFinder` keeps the chosen object alive until the function returns.
    QVXMLSpecificationW3XMLSchema& finder = typeFinder ? *typeFinder : *this;
    auto text = std::make_shared<AttributedString>();
    {
        // Two builders must not read the schema documents at once (nor while they load).
        const std::lock_guard<std::recursive_mutex> loading(finder.m_loadingMutex);
        // The declaration's own schema document is passed as the referring one, so types declared
        // next to it can be found.
        const DeclarationParts parts = readDeclarationParts(finder, declaration, schemaDocument.get());
        const QString kindName = documentationKindName(kind);
        // The calls from here on set the order of the text: header, place of declaration,
        // documentation, then the markup of the declaration, its type and its base type.
        appendHeader(*text, kindName, name, parts);
        appendSchemaDeclaredIn(*text, kindName, XPath, schemaURL);
        appendDocumentation(*text, kindName, parts, autoGenerated);
        appendSchemaDeclaration(*text, QStringLiteral("\n\nDeclaration\n"), declaration);
        appendSchemaDeclaration(*text, QStringLiteral("\n\nType Declaration\n"), parts.type);
        appendSchemaDeclaration(*text, QStringLiteral("\n\nBase Type Declaration\n"), parts.base);
    }
    // Taken again because the lock was given up during the build, and another thread may have
    // stored a text since.
    const std::lock_guard<std::mutex> cache(m_documentationMutex);
    // A text another thread stored meanwhile wins, so that every caller gets the same one.
    return *m_documentationByURLAndXPath.insert(key, m_documentationByURLAndXPath.value(key, text));
}

// Gathers what the finder and the builder need while still on the caller's thread. Nullopt means
// that the node cannot be documented here.
std::optional<QVXMLSpecificationW3XMLSchema::DocumentationRequest>
QVXMLSpecificationW3XMLSchema::documentationRequestForNode(const QVXMLNodePtr& node)
{
    if (!node)
        return std::nullopt;
    QVXMLNodePtr subject = node;
    // Text and namespace nodes have no declaration of their own, so the element that holds them is
    // described.
    if (node->kind() == QVXMLNodeKind::Namespace || node->kind() == QVXMLNodeKind::Text)
        subject = node->parent();
    if (!subject || (subject->kind() != QVXMLNodeKind::Element && subject->kind() != QVXMLNodeKind::Attribute))
        return std::nullopt;
    const QVXMLRef<QVXMLDocument> document = subject->rootDocument();
    if (!document)
        return std::nullopt;
    // Documents checked against another kind of specification, or against none, end here.
    auto specification = std::dynamic_pointer_cast<QVXMLSpecificationW3XMLSchema>(document->XMLSpecification());
    if (!specification)
        return std::nullopt;
    DocumentationRequest request;
    request.node = subject;
    request.document = document;
    request.name = subject->name();
    request.kind = quint64(subject->kind());
    request.XPath = subject->XPath();
    request.localName = subject->localName();
    // An empty URI is left out rather than passed on, so look-ups treat the node as having no
    // namespace and use the main schema document.
    if (const QString URI = subject->URI(); !URI.isEmpty())
        request.namespaceURI = URI;
    // An attribute's global declaration is found through its element, so the element's names are
    // needed as well.
    if (subject->kind() == QVXMLNodeKind::Attribute) {
        if (const QVXMLNodePtr element = subject->parent()) {
            request.elementLocalName = element->localName();
            if (const QString URI = element->URI(); !URI.isEmpty())
                request.elementNamespaceURI = URI;
        }
    }
    // Text and XPath are taken in the same call, because the finder uses the XPath to locate the
    // node within this text.
    request.text = document->originalXMLStringFallingBackToGeneratedXMLString(true);
    request.documentURL = document->originalURL();
    request.specification = std::move(specification);
    request.autoGenerated = document->autoGeneratesSpecification();
    return request;
}

void QVXMLSpecificationW3XMLSchema::setDeclarationFinder(DeclarationFinder finder)
{
    const std::lock_guard<std::mutex> lock(finderMutex());
    // An empty function restores the default finder, so the stored one is always callable.
    declarationFinder() = finder ? std::move(finder) : DeclarationFinder(findDeclaration);
}

std::shared_ptr<const AttributedString> QVXMLSpecificationW3XMLSchema::documentationForRequestCompletion(
    const DocumentationRequest& request, const DocumentationCompletion& completion)
{
    DeclarationFinder finder;
    {
        const std::lock_guard<std::mutex> lock(finderMutex());
        // Copied under the lock and called after it is released, so a slow search does not block
        // setDeclarationFinder.
        finder = declarationFinder();
    }
    platform::Error error;
    const QVXMLNodePtr declaration = finder(request, *this, &error);
    const QVXMLRef<QVXMLDocument> schemaDocument = declaration ? declaration->rootDocument() : nullptr;
    const platform::URL schemaURL = schemaDocument ? schemaDocument->originalURL() : platform::URL();
    std::shared_ptr<const AttributedString> text;
    // With a declaration the builder returns a text, and the other branch makes one, so `text` is
    // not null when it is dereferenced below.
    if (declaration)
        text = documentationForNodeNamedKindXPathNodeSpecificationDocumentSpecificationSpecificationIsAutoGenerated(
            request.name, request.kind, request.XPath, declaration, request.specification, request.autoGenerated);
    else
        text = std::make_shared<const AttributedString>(
            notFoundText(request.name, request.kind, error.isNull() ? QString() : error.localizedDescription()));
    // A callback replaces the notification; exactly one of the two is used. It runs here, on
    // whichever thread made the call.
    if (completion) {
        completion(*text, request.node, declaration, schemaURL);
        return text;
    }
    QVariantMap userInfo{{QVXMLSpecificationNotificationKeyNode, QVariant::fromValue(request.node)},
                         {QVXMLSpecificationNotificationKeyDocumentation, QVariant::fromValue(text)}};
    // Without a declaration or a schema URL the key is absent from the dictionary, so observers
    // test for its presence.
    if (declaration)
        userInfo.insert(QVXMLSpecificationNotificationKeyNodeSpecification, QVariant::fromValue(declaration));
    if (!schemaURL.isNull())
        userInfo.insert(QVXMLSpecificationNotificationKeySpecificationURL, QVariant::fromValue(schemaURL));
    platform::NotificationCenter::defaultCenter().post(QVXMLSpecificationNotificationDocumentationAvailable, this,
                                                       userInfo);
    return text;
}

namespace {

void runQueuedDocumentation(Schema::DocumentationRequest& request, const Schema::DocumentationCompletion& completion)
{
    // Catches everything, so that an exception from the finder, the builder or the callback does
    // not leave the queued job.
    try {
        request.specification->documentationForRequestCompletion(request, completion);
    } catch (...) {
        QString what = QStringLiteral("unknown exception");
        try {
            // Throwing the current exception again inside the handler is the way to learn its
            // type. One not derived from std::exception keeps the text "unknown exception".
            throw;
        } catch (const std::exception& exception) {
            what = QString::fromUtf8(exception.what());
        } catch (...) {
        }
        QVLogFunction(QVLogLevelInformation, "caught uncaught exception %@!", what);
        // The inner handlers are finished by now, so current_exception() is again the exception
        // that ended the job. The reporter may be null, and then the log entry is all that
        // remains.
        if (QVErrorRecoveryAttempter* reporter = QVErrorRecoveryAttempter::sharedErrorRecoveryAttempter())
            reporter->applicationException(std::current_exception());
    }
}

}  // namespace

std::shared_ptr<const AttributedString> QVXMLSpecificationW3XMLSchema::documentationForNodeWaitCompletionShared(
    const QVXMLNodePtr& node, bool wait, const DocumentationCompletion& completion)
{
    // Made before anything is queued, so the node and its document are read on the caller's
    // thread.
    std::optional<DocumentationRequest> request = documentationRequestForNode(node);
    if (!request)
        return nullptr;
    // Waiting means running at once on the calling thread; the queue is not involved, so this does
    // not wait for jobs already queued.
    if (wait)
        return request->specification->documentationForRequestCompletion(*request, completion);
    // The lambda is mutable because the job moves an empty request over its copy once it is done.
    documentationQueue().async([request = std::move(*request), completion]() mutable {
        runQueuedDocumentation(request, completion);
        request = DocumentationRequest();  // the node, its document and specification go here
    });
    // Null stands both for "queued" and for "cannot be documented". In the queued case the text
    // arrives through the callback or the notification.
    return nullptr;
}

// Same as the shared variant, but copies the text for callers that want a value of their own.
std::optional<AttributedString> QVXMLSpecificationW3XMLSchema::documentationForNodeWaitCompletion(
    const QVXMLNodePtr& node, bool wait, const DocumentationCompletion& completion)
{
    const std::shared_ptr<const AttributedString> text = documentationForNodeWaitCompletionShared(node, wait, completion);
    return text ? std::optional(*text) : std::nullopt;
}

std::optional<AttributedString> QVXMLSpecificationW3XMLSchema::documentationForCompletion(
    const QVXMLCompletion& completion)
{
    // The specification comes from the completion, not from this object, so the text lands in that
    // specification's cache.
    const auto specification =
        std::dynamic_pointer_cast<QVXMLSpecificationW3XMLSchema>(completion.documentSpecification());
    if (!specification)
        return std::nullopt;
    // A fixed sentence takes the place of the XPath, as none is worked out for a completion. A
    // null result, for a completion with neither name nor declaration, becomes nullopt.
    const std::shared_ptr<const AttributedString> text =
        specification
            ->documentationForNodeNamedKindXPathNodeSpecificationDocumentSpecificationSpecificationIsAutoGenerated(
                completion.name(), completion.nodeKind(), SchemaUnknownXPath, completion.nodeSpecification(),
                completion.documentSpecification(), completion.documentSpecificationIsAutoGenerated());
    return text ? std::optional(*text) : std::nullopt;
}

bool QVXMLSpecificationW3XMLSchema::documentationForCompletionOnQueue(
    const QVXMLCompletion& completion, std::function<void(std::shared_ptr<const AttributedString>)> done)
{
    auto specification = std::dynamic_pointer_cast<QVXMLSpecificationW3XMLSchema>(completion.documentSpecification());
    // False means that nothing was queued and `done` will not be called.
    if (!specification)
        return false;
    // All values are taken out of the completion now, so the job holds no reference to it and the
    // caller may let it go. The specification is captured as a shared pointer and stays alive
    // until the job resets it.
    documentationQueue().async([specification = std::move(specification), name = completion.name(),
                                kind = completion.nodeKind(), declaration = completion.nodeSpecification(),
                                documentSpecification = completion.documentSpecification(),
                                autoGenerated = completion.documentSpecificationIsAutoGenerated(),
                                done = std::move(done)]() mutable {
        // Stays null when the builder throws a standard exception.
        std::shared_ptr<const AttributedString> text;
        try {
            text = specification
                       ->documentationForNodeNamedKindXPathNodeSpecificationDocumentSpecificationSpecificationIsAutoGenerated(
                           name, kind, SchemaUnknownXPath, declaration, documentSpecification, autoGenerated);
        } catch (const std::exception& exception) {
            QVLogFunction(QVLogLevelInformation, "caught uncaught exception %@!", QString::fromUtf8(exception.what()));
        }
        // Called after such an exception as well, with a null text, so a waiting caller still gets
        // an answer. `done` is not tested first and must not be empty.
        done(std::move(text));
        // The declaration, specification and documents are released here, on the queue.
        declaration.reset();
        documentSpecification.reset();
        specification.reset();
    });
    return true;
}

void QVXMLSpecificationW3XMLSchema::waitForDocumentationQueue()
{
    // An empty job run synchronously on a serial queue has its turn only after the jobs queued
    // before it, so returning means those have finished.
    documentationQueue().sync([] {});
}
