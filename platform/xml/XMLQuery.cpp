/*
 * Runs XPath 1.0 expressions on the libxml2 tree and turns what comes back into wrappers or plain
 * values; it also builds a node's path. Both query entry points share evaluate(), which takes a
 * start node and a namespace scope from contextOf(), binds prefixes and variables in a fresh
 * context, then compiles and runs the expression. The raw result belongs to the caller, who
 * converts it, through nodesOf() for node sets, and frees it afterwards. Paths need no XPath
 * context: pathOf() climbs the parent links and asks stepOf() for each numbered step.
 */
#include "platform/xml/XMLQuery.h"
#include "platform/xml/XMLStrings.h"

#include "platform/xml/XMLErrorCapture.h"
#include "platform/xml/XMLNamespaces.h"
#include "platform/xml/XMLTree.h"

#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <QSet>

namespace platform::detail {

namespace {

// Keeps two failures apart: `compiled` false means the expression did not parse, while `compiled`
// true with a null `result` means it parsed but could not be evaluated. objects() reports these
// differently, nodes() alike.
struct Evaluation {
    bool compiled = false;
    xmlXPathObject* result = nullptr; // owned by the caller
};

// The libxml2 node XPath starts from, and the element whose declarations are in scope.
std::pair<xmlNode*, xmlNode*> contextOf(const XMLNode* node)
{
    void* object = XMLTree::object(node);
    switch (node->kind()) {
    case XMLNodeKind::Document: {
        auto* doc = static_cast<xmlDoc*>(object);
        // The cast works because xmlDoc begins with the same fields as xmlNode. A document without
        // a root element gives a null scope, so no prefixes get bound.
        return {reinterpret_cast<xmlNode*>(doc), xmlDocGetRootElement(doc)};
    }
    case XMLNodeKind::Namespace: {
        // An xmlNs is not laid out like an xmlNode and cannot be a context node, so its element
        // stands in.
        xmlNode* owner = XMLTree::namespaceOwner(node);
        return {owner, owner};
    }
    case XMLNodeKind::Attribute: {
        auto* a = static_cast<xmlAttr*>(object);
        return {reinterpret_cast<xmlNode*>(a), a->parent};
    }
    case XMLNodeKind::Element:
        return {static_cast<xmlNode*>(object), static_cast<xmlNode*>(object)};
    case XMLNodeKind::Text:
    case XMLNodeKind::Comment:
    case XMLNodeKind::ProcessingInstruction:
        // The parent can be the document, as for a comment beside the root element;
        // registerNamespaces() then stops at once and binds nothing.
        return {static_cast<xmlNode*>(object), static_cast<xmlNode*>(object)->parent};
    default:
        return {nullptr, nullptr};
    }
}

void registerNamespaces(xmlXPathContext* context, const xmlNode* scope)
{
    QSet<QByteArray> seen;
    // The type test ends the climb at the document, whose record has no `nsDef` to read.
    for (const xmlNode* e = scope; e && e->type == XML_ELEMENT_NODE; e = e->parent) {
        for (const xmlNs* ns = e->nsDef; ns; ns = ns->next) {
            if (!ns->prefix || !*ns->prefix)
                continue; // XPath 1.0 cannot name the default namespace
            const QByteArray prefix(reinterpret_cast<const char*>(ns->prefix));
            // Registering a prefix again replaces its earlier binding, so without this check the
            // outermost declaration would win. With p bound to u1 on the root and to u2 on a
            // child, a query at the child registers u2 first and skips u1.
            if (seen.contains(prefix))
                continue; // the nearest declaration wins
            seen.insert(prefix);
            xmlXPathRegisterNs(context, ns->prefix, ns->href);
        }
    }
}

xmlXPathObject* variableValue(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return xmlXPathNewBoolean(value.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        // XPath 1.0 has doubles as its one number type, so integers beyond 2^53 are rounded:
        // 9007199254740993 arrives as 9007199254740992.
        return xmlXPathNewFloat(value.toDouble());
    default:
        // libxml2 duplicates the string, so the temporary UTF-8 buffer need only last until the
        // end of this statement.
        return xmlXPathNewString(BAD_CAST value.toString().toUtf8().constData());
    }
}

Evaluation evaluate(const XMLNode* node, const QString& expression, const QVariantMap& constants)
{
    auto [contextNode, scope] = contextOf(node);
    xmlDoc* doc = XMLTree::treeDocument(contextNode);
    xmlXPathContext* context = xmlXPathNewContext(doc);
    // A node of a subtree without a document can still be the context node; a document node is
    // used only when treeDocument() returned a document.
    context->node = doc || (contextNode && contextNode->type != XML_DOCUMENT_NODE) ? contextNode : nullptr;
    registerNamespaces(context, scope);
    // The context takes ownership of each value object and frees it in xmlXPathFreeContext(), so
    // these must not be freed here.
    for (auto it = constants.cbegin(); it != constants.cend(); ++it)
        xmlXPathRegisterVariable(context, BAD_CAST it.key().toUtf8().constData(), variableValue(it.value()));

    Evaluation evaluation;
    const QByteArray utf8 = expression.toUtf8();
    // Compiling apart from evaluating is what separates the two failures: "//a[" stops here,
    // whereas "$x" without a variable x compiles and fails in the evaluation.
    if (xmlXPathCompExpr* compiled = xmlXPathCtxtCompile(context, BAD_CAST utf8.constData())) {
        evaluation.compiled = true;
        evaluation.result = xmlXPathCompiledEval(compiled, context);
        xmlXPathFreeCompExpr(compiled);
    }
    xmlXPathFreeContext(context);
    return evaluation;
}

// The declaration a namespace node of a result stands for: the nearest declaration of its
// prefix from its element upwards.
XMLNode* declarationFor(const xmlNs* found)
{
    // Namespace nodes in a libxml2 node set are copies, not the tree's own declarations, and their
    // `next` points to the element they were found on instead of to another declaration.
    auto* element = reinterpret_cast<xmlNode*>(found->next);
    const bool isDefault = !found->prefix || !*found->prefix;
    for (xmlNode* e = element; e && e->type == XML_ELEMENT_NODE; e = e->parent) {
        for (xmlNs* ns = e->nsDef; ns; ns = ns->next) {
            const bool match = isDefault ? (!ns->prefix || !*ns->prefix) : xmlStrEqual(ns->prefix, found->prefix);
            if (match)
                return XMLTree::wrapNamespace(ns, e);
        }
    }
    return nullptr;
}

XMLNodeList nodesOf(const xmlNodeSet* set)
{
    XMLNodeList nodes;
    // libxml2 may represent an empty node set by a null pointer.
    if (!set)
        return nodes;
    // Several namespace nodes can map to one declaration. With p declared on a and inherited by
    // its child b, "//namespace::p" finds one on each element, but both lead to the declaration on
    // a, which is listed once.
    QSet<const XMLNode*> seen;
    nodes.reserve(size_t(set->nodeNr));
    for (int i = 0; i < set->nodeNr; ++i) {
        xmlNode* n = set->nodeTab[i];
        XMLNode* node = nullptr;
        switch (n->type) {
        case XML_NAMESPACE_DECL: {
            auto* ns = reinterpret_cast<xmlNs*>(n);
            node = declarationFor(ns);
            if (!node && xmlStrEqual(ns->prefix, BAD_CAST "xml")) {
                // The "xml" prefix is bound without a declaration in the tree, so the search can
                // find none; a new parentless namespace node represents it.
                nodes.push_back(XMLNode::predefinedNamespaceForPrefix(QStringLiteral("xml")));
                continue;
            }
            break;
        }
        case XML_DOCUMENT_NODE:
        case XML_HTML_DOCUMENT_NODE:
            node = XMLTree::liveDocument(reinterpret_cast<xmlDoc*>(n)) ? XMLTree::wrap(n) : nullptr;
            break;
        case XML_ELEMENT_NODE:
        case XML_ATTRIBUTE_NODE:
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
        case XML_ENTITY_REF_NODE:
        case XML_COMMENT_NODE:
        case XML_PI_NODE:
            node = XMLTree::wrap(n);
            break;
        default:
            break; // DTDs and declarations are not part of the tree XPath sees
        }
        if (node && !seen.contains(node)) {
            seen.insert(node);
            nodes.push_back(XMLRef<XMLNode>(node));
        }
    }
    return nodes;
}

QString stepOf(const xmlNode* node)
{
    const auto sameTest = [node](const xmlNode* other) {
        switch (node->type) {
        case XML_ELEMENT_NODE:
            return other->type == XML_ELEMENT_NODE
                && XMLNamespaces::qualifiedName(other) == XMLNamespaces::qualifiedName(node);
        case XML_TEXT_NODE:
        // XPath's text() covers all three types, so they share one numbering: a CDATA section
        // right after a first text node is text()[2].
        case XML_CDATA_SECTION_NODE:
        case XML_ENTITY_REF_NODE:
            return other->type == XML_TEXT_NODE || other->type == XML_CDATA_SECTION_NODE
                || other->type == XML_ENTITY_REF_NODE;
        default:
            return other->type == node->type;
        }
    };
    // Only earlier siblings matter for a 1-based position. For the second b among children b, c,
    // b, the walk passes c without counting, counts the first b and gives b[2]. The cost grows
    // with the number of preceding siblings.
    int position = 1;
    for (const xmlNode* p = node->prev; p; p = p->prev) {
        if (sameTest(p))
            ++position;
    }
    QString test;
    switch (node->type) {
    case XML_ELEMENT_NODE:
        test = XMLNamespaces::qualifiedName(node);
        break;
    case XML_COMMENT_NODE:
        test = QStringLiteral("comment()");
        break;
    case XML_PI_NODE:
        test = QStringLiteral("processing-instruction()");
        break;
    default:
        test = QStringLiteral("text()");
        break;
    }
    return test + QLatin1Char('[') + QString::number(position) + QLatin1Char(']');
}

}  // namespace

std::optional<XMLNodeList> XMLQuery::nodes(const XMLNode* context, const QString& xpath, Error* error)
{
    // Must exist before evaluate() runs, since the error text below is drawn from what libxml2
    // reports meanwhile.
    XMLErrorCapture capture;
    Evaluation evaluation = evaluate(context, xpath, {});
    if (!evaluation.result) {
        setError(error, capture.errorWithSummary(QStringLiteral("Invalid XPath \"%1\"").arg(xpath),
                                                 XMLErrorCode::XPathEvaluation));
        return std::nullopt;
    }
    std::optional<XMLNodeList> result;
    // Other result types leave the list unset and `error` untouched. So "count(//a)" gives no
    // list, while a path that matches nothing gives an empty one.
    if (evaluation.result->type == XPATH_NODESET)
        result = nodesOf(evaluation.result->nodesetval);
    // Freed only after the conversion, because the result owns the node set and its namespace
    // copies; the tree nodes it points to are unaffected.
    xmlXPathFreeObject(evaluation.result);
    return result;
}

std::optional<std::vector<XMLQueryValue>> XMLQuery::objects(const XMLNode* context, const QString& query,
                                                            const QVariantMap& constants, Error* error)
{
    XMLErrorCapture capture;
    Evaluation evaluation = evaluate(context, query, constants);
    // Tested before `result`, which is also null when compilation failed; the other order would
    // report a syntax error as a failed evaluation.
    if (!evaluation.compiled) {
        setError(error, capture.errorWithSummary(
                            QStringLiteral("XQuery is not supported: \"%1\" is not an XPath 1.0 expression.").arg(query),
                            XMLErrorCode::XQueryNotSupported));
        return std::nullopt;
    }
    if (!evaluation.result) {
        setError(error, capture.errorWithSummary(QStringLiteral("Unable to evaluate \"%1\"").arg(query),
                                                 XMLErrorCode::XPathEvaluation));
        return std::nullopt;
    }
    std::vector<XMLQueryValue> values;
    const xmlXPathObject* result = evaluation.result;
    switch (result->type) {
    case XPATH_NODESET:
        // One value per node, so an empty node set gives an empty vector rather than no answer;
        // the other types handled below give exactly one value.
        for (XMLRef<XMLNode>& node : nodesOf(result->nodesetval))
            values.emplace_back(std::move(node));
        break;
    case XPATH_BOOLEAN:
        values.emplace_back(result->boolval != 0);
        break;
    case XPATH_NUMBER:
        values.emplace_back(result->floatval);
        break;
    case XPATH_STRING:
        values.emplace_back(xmlText(result->stringval));
        break;
    default:
        break;
    }
    xmlXPathFreeObject(evaluation.result);
    return values;
}

QString XMLQuery::pathOf(const XMLNode* node)
{
    QStringList steps;
    const xmlNode* current = nullptr;
    switch (node->kind()) {
    case XMLNodeKind::Document:
        return QStringLiteral("/");
    case XMLNodeKind::Attribute: {
        auto* a = static_cast<const xmlAttr*>(XMLTree::object(node));
        // An attribute gets its step here because stepOf() would number it among siblings; the
        // climb then continues from its element.
        steps.prepend(QLatin1Char('@') + XMLNamespaces::qualifiedName(reinterpret_cast<const xmlNode*>(a)));
        current = a->parent;
        break;
    }
    case XMLNodeKind::Namespace: {
        auto* ns = XMLTree::xmlNsOf(node);
        steps.prepend(QStringLiteral("namespace::") + xmlText(ns->prefix));
        current = XMLTree::namespaceOwner(node);
        break;
    }
    case XMLNodeKind::Element:
    case XMLNodeKind::Text:
    case XMLNodeKind::Comment:
    case XMLNodeKind::ProcessingInstruction:
        current = XMLTree::xmlNodeOf(node);
        break;
    default:
        return {};
    }
    // The topmost node gets no step of its own. Under a document, the second b in root a gives
    // "/a[1]/b[2]"; if a has no parent, the same node gives "b[2]" and a itself an empty path.
    for (; current && current->parent; current = current->parent)
        steps.prepend(stepOf(current));
    // `current` is null for an attribute or namespace without an element, which leaves its single
    // step as a relative path.
    const bool inDocument = current && (current->type == XML_DOCUMENT_NODE || current->type == XML_HTML_DOCUMENT_NODE);
    return inDocument ? QLatin1Char('/') + steps.join(QLatin1Char('/')) : steps.join(QLatin1Char('/'));
}

}  // namespace platform::detail
