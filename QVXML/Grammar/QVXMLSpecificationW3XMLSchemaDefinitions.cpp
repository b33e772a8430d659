// QVXMLSpecificationW3XMLSchema: prefix and namespace queries on the main schema document and
// look-ups of global element and type declarations in the schema documents.
#include "QVXML/Grammar/QVXMLSpecificationW3XMLSchema.h"

#include "QVServices/QVSLog.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLElement.h"
#include "QVXML/Model/QVXMLNode.h"
#include "platform/libxml/SchemaCompletions.h"

namespace {

// Answers questions about an XML schema by running XPath queries over its document tree, while
// attribute names for completion come from the compiled libxml2 schema instead. Look-ups of global
// declarations share one path builder, which matches direct children of the schema root by "name".
// A namespace first picks the document to search, with the main schema document as fallback; type
// look-ups finally try the document that refers to the type. Qualified names are split and
// resolved on the element that carries them before the look-up starts. A missing schema document
// gives a null, empty or disengaged result, not an error.
const QString DefinitionsXMLSchemaNamespace = QStringLiteral("http://www.w3.org/2001/XMLSchema");

QString definitionSchemaStep(const QString& name)
{
    return QVXMLSpecificationW3XMLSchema::schemaElementStep(name);
}

// An XPath string literal of `value` (a name from a schema); none for a text holding both
// quote characters, which no name does.
std::optional<QString> definitionLiteral(const QString& value)
{
    // XPath 1.0 has no escape inside a string literal, so the delimiter must be a character the
    // value lacks. The name a'b, for example, is wrapped in double quotes, and a name without an
    // apostrophe in single ones.
    if (!value.contains(u'\''))
        return u'\'' + value + u'\'';
    if (!value.contains(u'"'))
        return u'"' + value + u'"';
    return std::nullopt;
}

// A failed query and a query without matches both give an empty array. A caller that has to tell
// them apart must pass `error`.
QVXMLNodeArray definitionNodesAt(const QVXMLNode& context, const QString& XPath, platform::Error* error = nullptr)
{
    return context.nodesForXPathError(XPath, error).value_or(QVXMLNodeArray());
}

// Null covers both no match and a failed query, since the error is not asked for here.
QVXMLNodePtr definitionFirstNodeAt(const QVXMLNode& context, const QString& XPath)
{
    const QVXMLNodeArray nodes = definitionNodesAt(context, XPath);
    return nodes.empty() ? nullptr : nodes.front();
}

// "/schema/<name>[@name='<localName>']" over schema steps.
std::optional<QString> definitionGlobalPath(const QString& declaration, const QString& localName)
{
    const std::optional<QString> name = definitionLiteral(localName);
    if (!name)
        return std::nullopt;
    // Both steps are child steps from the document root, so an element of the same name declared
    // locally inside a complex type is not matched. For "complexType" and "Address" the path
    // selects the root's complexType children whose name attribute is 'Address'.
    return u'/' + definitionSchemaStep("schema") + u'/' + definitionSchemaStep(declaration) + "[@name=" + *name + u']';
}

QVXMLRef<QVXMLAbstractElement> definitionRootElement(const QVXMLDocument& document)
{
    return document.rootElement();
}

// A node that is not an element, a null node and a missing attribute all give a null string, so
// callers can test the result with isEmpty() alone.
QString definitionAttributeValue(const QVXMLNodePtr& node, const QString& name)
{
    const auto element = QVXMLNodeAs<QVXMLAbstractElement>(node);
    const QVXMLNodePtr attribute = element ? element->attributeForName(name) : nullptr;
    return attribute ? attribute->stringValue() : QString();
}

}  // namespace

// By namespace, whatever the prefix: a schema written with "xsd:" or with the XML Schema
// namespace as its default namespace is read too.
QString QVXMLSpecificationW3XMLSchema::schemaElementStep(const QString& localName)
{
    // The two-argument arg() fills both places in one pass, so text put in for the first is not
    // searched for the second marker. The name goes between apostrophes as it is and must
    // therefore contain none; callers here pass fixed schema words or a kind followed by "Type".
    return QStringLiteral("*[local-name()='%1' and namespace-uri()='%2']").arg(localName, DefinitionsXMLSchemaNamespace);
}

// Nullopt stands for three cases alike: no schema document, no root element, or a root without the
// attribute. An attribute that is present gives its value, whatever that value is.
std::optional<QString> QVXMLSpecificationW3XMLSchema::targetNamespace()
{
    const QVXMLRef<QVXMLDocument> schema = schemaDocument();
    const auto root = schema ? definitionRootElement(*schema) : nullptr;
    if (!root)
        return std::nullopt;
    const QVXMLNodePtr attribute = root->attributeForName("targetNamespace");
    return attribute ? std::optional(attribute->stringValue()) : std::nullopt;
}

// Only the root element of the main schema document is asked, and the result is the string value
// of the namespace node it returns. This is the reverse of resolvePrefixForNamespaceURI.
std::optional<QString> QVXMLSpecificationW3XMLSchema::namespaceForPrefix(const QString& prefix)
{
    const QVXMLRef<QVXMLDocument> schema = schemaDocument();
    const auto root = schema ? definitionRootElement(*schema) : nullptr;
    const QVXMLNodePtr namespaceNode = root ? root->namespaceForPrefix(prefix) : nullptr;
    return namespaceNode ? std::optional(namespaceNode->stringValue()) : std::nullopt;
}

std::optional<QString> QVXMLSpecificationW3XMLSchema::resolvePrefixForNamespaceURI(const QString& namespaceURI)
{
    const QVXMLRef<QVXMLDocument> schema = schemaDocument();
    const auto root = schema ? definitionRootElement(*schema) : nullptr;
    return root ? root->resolvePrefixForNamespaceURI(namespaceURI) : std::nullopt;
}

// Reads the prefix off the root element's own name, so a root written xsd:schema gives "xsd". A
// document without a root gives a null string.
QString QVXMLSpecificationW3XMLSchema::schemaNamespacePrefixForSchemaDocument(const QVXMLDocument& document)
{
    const auto root = definitionRootElement(document);
    return root ? root->prefix() : QString();
}

// Nullopt means there is no schema document. An engaged result may still hold a null string, when
// the document has no root element.
std::optional<QString> QVXMLSpecificationW3XMLSchema::schemaNamespacePrefix()
{
    const QVXMLRef<QVXMLDocument> schema = schemaDocument();
    return schema ? std::optional(schemaNamespacePrefixForSchemaDocument(*schema)) : std::nullopt;
}

// Elements declared inside types or groups are left out, because the path goes no deeper than the
// children of the schema root.
QVXMLNodeArray QVXMLSpecificationW3XMLSchema::globalElementDefinitions()
{
    const QVXMLRef<QVXMLDocument> schema = schemaDocument();
    if (!schema)
        return {};
    return definitionNodesAt(*schema, u'/' + definitionSchemaStep("schema") + u'/' + definitionSchemaStep("element"));
}

QVXMLNodePtr QVXMLSpecificationW3XMLSchema::definitionForGlobalElementWithLocalNameURI(
    const QString& localName, const std::optional<QString>& namespaceURI)
{
    // The namespace only chooses which document to search. Without a namespace, or when no
    // document is known for it, the main schema document is searched by local name alone.
    QVXMLRef<QVXMLDocument> schema = namespaceURI ? schemaDocumentForURI(*namespaceURI) : nullptr;
    if (!schema)
        schema = schemaDocument();
    const std::optional<QString> path = definitionGlobalPath("element", localName);
    // A null document and a name that cannot be quoted both end as "not found", so callers have
    // one case to handle.
    return schema && path ? definitionFirstNodeAt(*schema, *path) : nullptr;
}

QVXMLNodePtr QVXMLSpecificationW3XMLSchema::definitionForGlobalTypeOfKindWithLocalNameInSchemaDocument(
    const QString& kind, const QString& localName, const QVXMLDocument* document)
{
    // `kind` is the first half of the element name: "complex" becomes "complexType" and "simple"
    // becomes "simpleType". A null `document` is accepted, which lets callers pass the pointer of
    // a look-up that found nothing.
    const std::optional<QString> path = definitionGlobalPath(kind + "Type", localName);
    return document && path ? definitionFirstNodeAt(*document, *path) : nullptr;
}

QVXMLNodePtr QVXMLSpecificationW3XMLSchema::definitionForGlobalTypeOfKindWithLocalNameURIReferringSchemaDocument(
    const QString& kind, const QString& localName, const std::optional<QString>& namespaceURI,
    const QVXMLDocument* referring)
{
    QVXMLRef<QVXMLDocument> schema = namespaceURI ? schemaDocumentForURI(*namespaceURI) : nullptr;
    // The main schema document stands in only when the namespace has no document. If that document
    // exists but lacks the type, the search goes straight on to `referring`.
    if (!schema)
        schema = schemaDocument();
    if (QVXMLNodePtr type = definitionForGlobalTypeOfKindWithLocalNameInSchemaDocument(kind, localName, schema.get()))
        return type;
    // Last resort: the document holding the reference may declare the type itself without being
    // the one found by namespace.
    return definitionForGlobalTypeOfKindWithLocalNameInSchemaDocument(kind, localName, referring);
}

QVXMLNodePtr QVXMLSpecificationW3XMLSchema::definitionForGlobalComplexTypeWithLocalNameURIReferringSchemaDocument(
    const QString& localName, const std::optional<QString>& namespaceURI, const QVXMLDocument* referring)
{
    return definitionForGlobalTypeOfKindWithLocalNameURIReferringSchemaDocument("complex", localName, namespaceURI,
                                                                                referring);
}

QVXMLNodePtr QVXMLSpecificationW3XMLSchema::definitionForGlobalSimpleTypeWithLocalNameURIReferringSchemaDocument(
    const QString& localName, const std::optional<QString>& namespaceURI, const QVXMLDocument* referring)
{
    return definitionForGlobalTypeOfKindWithLocalNameURIReferringSchemaDocument("simple", localName, namespaceURI,
                                                                                referring);
}

QVXMLNodePtr QVXMLSpecificationW3XMLSchema::definitionForGlobalTypeWithLocalNameURIReferringSchemaDocument(
    const QString& localName, const std::optional<QString>& namespaceURI, const QVXMLDocument* referring)
{
    // The complex look-up goes through its whole sequence of documents before a simple type is
    // tried. XML Schema keeps both kinds in one symbol space, so in a valid schema the order does
    // not decide between two types of one name.
    if (QVXMLNodePtr type =
            definitionForGlobalComplexTypeWithLocalNameURIReferringSchemaDocument(localName, namespaceURI, referring))
        return type;
    return definitionForGlobalSimpleTypeWithLocalNameURIReferringSchemaDocument(localName, namespaceURI, referring);
}

namespace {

// The type a qualified name in `attribute` of `definition` names: its local part, in the
// namespace its prefix is bound to on the definition.
struct DefinitionNamedType {
    QString localName;
    // Nullopt when the name resolves to no namespace on the definition; the look-up then starts at
    // the main schema document.
    std::optional<QString> namespaceURI;
};

// Nullopt means only that the node is no element or lacks the attribute. For type="po:Address" the
// result is "Address" with the URI that po is bound to.
std::optional<DefinitionNamedType> definitionTypeNamedBy(const QVXMLNodePtr& definition, const QString& attribute)
{
    const auto element = QVXMLNodeAs<QVXMLAbstractElement>(definition);
    const QVXMLNodePtr value = element ? element->attributeForName(attribute) : nullptr;
    if (!value)
        return std::nullopt;
    const QString name = value->stringValue();
    DefinitionNamedType type{QVXMLAbstractNode::localNameForName(name).value_or(QString()), std::nullopt};
    // The prefix is resolved on the element carrying the name, because a prefix has meaning only
    // within the scope of its declaration; another schema document may bind the same prefix
    // differently.
    if (const QVXMLNodePtr namespaceNode = element->resolveNamespaceForName(name))
        type.namespaceURI = namespaceNode->stringValue();
    return type;
}

}  // namespace

// Null also for a definition without a "type" attribute, such as an element whose type is written
// inline.
QVXMLNodePtr QVXMLSpecificationW3XMLSchema::definitionForGlobalTypeForNodeDefinitionReferringSchemaDocument(
    const QVXMLNodePtr& definition, const QVXMLDocument* referring)
{
    const std::optional<DefinitionNamedType> type = definitionTypeNamedBy(definition, "type");
    return type ? definitionForGlobalTypeWithLocalNameURIReferringSchemaDocument(type->localName, type->namespaceURI,
                                                                                 referring)
                : nullptr;
}

// Works for restrictions as well as extensions, since both name their base type in a "base"
// attribute. The definition passed must be that derivation element, not the type around it.
QVXMLNodePtr QVXMLSpecificationW3XMLSchema::definitionForGlobalTypeForExtensionDefinitionReferringSchemaDocument(
    const QVXMLNodePtr& definition, const QVXMLDocument* referring)
{
    const std::optional<DefinitionNamedType> type = definitionTypeNamedBy(definition, "base");
    return type ? definitionForGlobalTypeWithLocalNameURIReferringSchemaDocument(type->localName, type->namespaceURI,
                                                                                 referring)
                : nullptr;
}

namespace {

// The walk shared by the complex type and the attribute declarations of a global element:
// for each element of that name in document order, the nodes of `named` (its named type's
// path, given the type's local name) or of `anonymous` (relative to the element) replace the
// current list. Nullopt when no element matched.
template <class Named>
std::optional<QVXMLNodeArray> definitionWalkGlobalElements(const QVXMLDocument& schema, const QString& localName,
                                                 const Named& named, const QString& anonymous)
{
    const std::optional<QString> path = definitionGlobalPath("element", localName);
    if (!path)
        return std::nullopt;
    // Replaced on each round, never added to: if the first matching element yields three nodes and
    // the last one none, the result is an empty list.
    std::optional<QVXMLNodeArray> current;
    bool matched = false;
    for (const QVXMLNodePtr& element : definitionNodesAt(schema, *path)) {
        matched = true;
        const QString type = definitionAttributeValue(element, "type");
        if (!type.isEmpty()) {
            // The prefix is dropped and the named type is looked up in this same document, so a
            // type declared elsewhere gives an empty list.
            const std::optional<QString> typePath = named(QVXMLAbstractNode::localNameForName(type).value_or(type));
            current = typePath ? definitionNodesAt(schema, *typePath) : QVXMLNodeArray();
            continue;
        }
        platform::Error error;
        const std::optional<QVXMLNodeArray> nodes = element->nodesForXPathError(anonymous, &error);
        if (!nodes && !error.isNull())
            QVLogFunction(QVLogLevelInformation, "error: %@", error);
        // A failed query counts as an empty list, and the element still counts as matched.
        current = nodes.value_or(QVXMLNodeArray());
    }
    // An empty list says the element exists but has no such nodes; nullopt says that no element
    // matched.
    return matched ? current : std::nullopt;
}

}  // namespace

QVXMLNodePtr QVXMLSpecificationW3XMLSchema::complexTypeDefinitionForGlobalElementWithLocalName(
    const QString& localName)
{
    const QVXMLRef<QVXMLDocument> schema = schemaDocument();
    if (!schema)
        return nullptr;
    const std::optional<QVXMLNodeArray> types = definitionWalkGlobalElements(
        *schema, localName, [](const QString& type) { return definitionGlobalPath("complexType", type); },
        "./" + definitionSchemaStep("complexType"));
    // The last node is taken, in line with the walk, where the last matching element decides. A
    // named simple type leaves the list empty and so gives null.
    return types && !types->empty() ? types->back() : nullptr;
}

std::optional<QVXMLNodeArray> QVXMLSpecificationW3XMLSchema::attributeDefinitionsForGlobalElementWithLocalName(
    const QString& localName)
{
    const QVXMLRef<QVXMLDocument> schema = schemaDocument();
    if (!schema)
        return std::nullopt;
    return definitionWalkGlobalElements(
        *schema, localName,
        [](const QString& type) -> std::optional<QString> {
            // Only attributes standing directly under the complexType are selected; those inside
            // an extension or an attribute group are not.
            const std::optional<QString> path = definitionGlobalPath("complexType", type);
            return path ? std::optional(*path + u'/' + definitionSchemaStep("attribute")) : std::nullopt;
        },
        "./" + definitionSchemaStep("complexType") + u'/' + definitionSchemaStep("attribute"));
}

std::optional<QStringList> QVXMLSpecificationW3XMLSchema::attributeNamesWithQuery(
    AttributeNamesQuery query, const QString& localName, const std::optional<QString>& namespaceURI,
    bool includeOptional)
{
    constexpr int Capacity = 256;
    // Held for the query too: a later validation may compile the schema again meanwhile.
    const std::unique_lock<std::recursive_mutex> guard = lock();
    platform::Error error;
    // The schema is compiled only once the parser is initialised; both calls report into the same
    // `error`.
    const bool initialised = initialiseSchemaParserWithError(&error);
    const xmlSchemaPtr schema = initialised ? xmlSchemaWithError(&error) : nullptr;
    // Runs before the result is checked, so the handlers are reset on the failure path too.
    resetSchemaErrorHandlers();
    if (!initialised || !schema) {
        QVLog(QVLogLevelInformation, "couldn't initialise schema parser: %@", error);
        return std::nullopt;
    }
    // Kept in a local variable because its address is passed on. A null pointer tells "no
    // namespace" apart from an empty URI.
    const QByteArray URI = namespaceURI ? namespaceURI->toUtf8() : QByteArray();
    bool filled = false;
    std::optional<QStringList> names = platform::libxml::SchemaCompletions::attributeNames(
        query, schema, localName.toUtf8(), namespaceURI ? &URI : nullptr, includeOptional, Capacity, &filled);
    // Filling the array is no failure: the names that did fit are still returned, and the log
    // notes that some may be missing.
    if (filled)
        QVLog(QVLogLevelInformation,
              "filled fixed-size completions array - may be missing completions that couldn't fit into the array");
    return names;
}

std::optional<QStringList> QVXMLSpecificationW3XMLSchema::attributesForGlobalTypeWithLocalNameURIIncludeOptional(
    const QString& localName, const std::optional<QString>& namespaceURI, bool includeOptional)
{
    return attributeNamesWithQuery(platform::libxml::SchemaCompletions::attributesForType, localName, namespaceURI,
                                   includeOptional);
}

std::optional<QStringList> QVXMLSpecificationW3XMLSchema::attributesForGlobalElementWithLocalNameURIIncludeOptional(
    const QString& localName, const std::optional<QString>& namespaceURI, bool includeOptional)
{
    return attributeNamesWithQuery(platform::libxml::SchemaCompletions::attributesForElement, localName,
                                   namespaceURI, includeOptional);
}
