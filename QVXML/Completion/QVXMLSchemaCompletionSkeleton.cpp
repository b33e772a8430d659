#include "QVXML/Completion/QVXMLSchemaCompletionSkeleton.h"

#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLElement.h"
#include "platform/libxml/Library.h"

#include <libxml/tree.h>

#include <vector>

namespace {

const QString XSINamespace = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");

const xmlChar* xmlText(const QByteArray& bytes)
{
    return reinterpret_cast<const xmlChar*>(bytes.constData());
}

// A model element libxml2 would have read the same way: complete, with its place in the text.
bool isSoundElement(const QVXMLNode& node)
{
    const QVXMLElement* element = node.asElement();
    return element && !element->isIncomplete() && !element->range().isNotFound();
}

class SkeletonWriter {
public:
    explicit SkeletonWriter(xmlDocPtr doc) : m_doc(doc) {}

    bool failed = false;

    // A copy of `element` appended to `parent`: its name, its namespace declarations and
    // namespace, and with `xsiAttributes` its attributes in the xsi namespace.
    xmlNodePtr append(xmlNodePtr parent, const QVXMLElement& element, bool xsiAttributes)
    {
        const QByteArray localName = element.localName().toUtf8();
        xmlNodePtr node = xmlNewDocNode(m_doc, nullptr, xmlText(localName), nullptr);
        if (!node || !xmlAddChild(parent, node)) {
            xmlFreeNode(node);
            failed = true;
            return nullptr;
        }
        for (const QVXMLNodePtr& declaration : element.namespaceNodes()) {
            const QByteArray prefix = declaration->name().toUtf8();
            const QByteArray URI = declaration->stringValue().toUtf8();
            xmlNewNs(node, xmlText(URI), prefix.isEmpty() ? nullptr : xmlText(prefix));
        }
        const QString URI = element.URI();
        if (!URI.isEmpty())
            xmlSetNs(node, namespaceFor(node, element.prefix(), URI));
        if (xsiAttributes) {
            for (const QVXMLNodePtr& attribute : element.attributeNodes()) {
                if (attribute->URI() != XSINamespace)
                    continue;
                const QByteArray name = attribute->localName().toUtf8();
                const QByteArray value = attribute->stringValue().toUtf8();
                xmlNewNsProp(node, namespaceFor(node, attribute->prefix(), XSINamespace), xmlText(name), xmlText(value));
            }
        }
        return node;
    }

private:
    // The declaration in scope at `node` that binds `prefix` to `URI`; one of the node's own
    // when the copy has none (a name whose prefix the model resolved otherwise).
    xmlNsPtr namespaceFor(xmlNodePtr node, const QString& prefix, const QString& URI)
    {
        const QByteArray prefixBytes = prefix.toUtf8();
        const QByteArray URIBytes = URI.toUtf8();
        xmlNsPtr ns = xmlSearchNs(m_doc, node, prefix.isEmpty() ? nullptr : xmlText(prefixBytes));
        if (ns && ns->href && URIBytes == reinterpret_cast<const char*>(ns->href))
            return ns;
        ns = xmlSearchNsByHref(m_doc, node, xmlText(URIBytes));
        if (ns)
            return ns;
        for (int n = 1; !ns && n < 1000; ++n)
            ns = xmlNewNs(node, xmlText(URIBytes), xmlText(QByteArray("quorvel-ns") + QByteArray::number(n)));
        failed = failed || !ns;
        return ns;
    }

    xmlDocPtr m_doc;
};

}  // namespace

QVXMLSchemaCompletionSkeleton::Result QVXMLSchemaCompletionSkeleton::build(const QVXMLNode& parent,
                                                                           const QVXMLNodePtr& next,
                                                                           const QByteArray& documentURL)
{
    Result result;
    // The path from the root element down to `parent`.
    std::vector<const QVXMLNode*> path;
    const QVXMLNode* document = &parent;
    for (; document && document->kind() == QVXMLNodeKind::Element; document = document->parentNode()) {
        if (!isSoundElement(*document))
            return result;
        path.insert(path.begin(), document);
    }
    const QVXMLDocument* model = document ? document->asDocument() : nullptr;
    if (!model || model->hasDTD() || (next && (next->parentNode() != &parent || !isSoundElement(*next))))
        return result;

    platform::libxml::Library::ensureInitialized();
    platform::libxml::OwnedTree tree(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
    if (!tree)
        return result;
    if (!documentURL.isEmpty())
        tree->URL = xmlStrdup(xmlText(documentURL));
    SkeletonWriter writer(tree.get());

    // Each level: the element children of the level above, the one on the path (or `next`,
    // at the last level) with its xsi attributes.
    xmlNodePtr above = reinterpret_cast<xmlNodePtr>(tree.get());
    const QVXMLNode* aboveModel = model;
    xmlNodePtr nextNode = nullptr;
    for (size_t level = 0; level <= path.size(); ++level) {
        const QVXMLNode* onPath = level < path.size() ? path[level] : next.get();
        xmlNodePtr found = nullptr;
        for (const QVXMLNodePtr& child : aboveModel->childNodes()) {
            if (child->kind() != QVXMLNodeKind::Element)
                continue;
            if (!isSoundElement(*child))
                return result;
            const bool isOnPath = child.get() == onPath;
            xmlNodePtr copy = writer.append(above, *child->asElement(), isOnPath);
            if (writer.failed)
                return result;
            if (isOnPath)
                found = copy;
        }
        if (level == path.size()) {
            nextNode = found;
            break;
        }
        if (!found)
            return result;
        above = found;
        aboveModel = onPath;
    }
    if (next && !nextNode)
        return result;
    result.parent = above;
    result.next = nextNode;
    result.tree = std::move(tree);
    return result;
}
