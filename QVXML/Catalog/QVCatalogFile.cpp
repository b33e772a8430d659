#include "QVXML/Catalog/QVCatalogFile.h"
#include "platform/libxml/Library.h"

#include "QVServices/QVErrorRecoveryAttempter.h"
#include "platform/Format.h"

#include <QFile>
#include <QSaveFile>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/uri.h>

using Kind = QVCatalogRule::Kind;
using platform::Error;

namespace {

// The entry elements: kind, element name, identifier attribute (none for next catalogs) and
// target attribute.
struct ElementKind {
    Kind kind;
    const char* element;
    const char* identifierAttribute;
    const char* targetAttribute;
};

const ElementKind elementKinds[] = {
    {Kind::Public, "public", "publicId", "uri"},
    {Kind::System, "system", "systemId", "uri"},
    {Kind::RewriteSystem, "rewriteSystem", "systemIdStartString", "rewritePrefix"},
    {Kind::DelegatePublic, "delegatePublic", "publicIdStartString", "catalog"},
    {Kind::DelegateSystem, "delegateSystem", "systemIdStartString", "catalog"},
    {Kind::URI, "uri", "name", "uri"},
    {Kind::RewriteURI, "rewriteURI", "uriStartString", "rewritePrefix"},
    {Kind::DelegateURI, "delegateURI", "uriStartString", "catalog"},
    {Kind::NextCatalog, "nextCatalog", nullptr, "catalog"},
};

const ElementKind* elementKindNamed(const xmlChar* name)
{
    for (const ElementKind& k : elementKinds)
        if (xmlStrEqual(name, BAD_CAST k.element))
            return &k;
    return nullptr;
}

const ElementKind& elementKindOf(Kind kind)
{
    for (const ElementKind& k : elementKinds)
        if (k.kind == kind)
            return k;
    return elementKinds[0];
}

Error catalogError(const QString& description, const QString& reason)
{
    return platform::errorWithDescription(QVErrorDomain, -1, description, reason);
}

// An attribute's value, or a null string when the element lacks it.
QString property(xmlNode* node, const char* name)
{
    xmlChar* value = xmlGetProp(node, BAD_CAST name);
    if (!value)
        return QString();
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text.isNull() ? QString(QLatin1String("")) : text;
}

bool inCatalogNamespace(const xmlNode* node)
{
    return node->type == XML_ELEMENT_NODE && node->ns && node->ns->href &&
           QVCatalogFile::catalogNamespace == QLatin1String(reinterpret_cast<const char*>(node->ns->href));
}

// prefer="public" / "system" changes the preference; any other value keeps it.
bool preferPublic(xmlNode* node, bool inherited)
{
    const QString prefer = property(node, "prefer");
    if (prefer == QLatin1String("system"))
        return false;
    if (prefer == QLatin1String("public"))
        return true;
    return inherited;
}

// Making URIs absolute while one catalog file is read. A catalog repeats the same xml:base
// values and targets entry after entry (one entry per identifier of a module), and libxml2's
// building of a URI is the costliest step of the read: each building is done once, and its
// answer converted to a string once.
class URIBuilder {
public:
    using Text = std::optional<std::string>;  // none: libxml2's null
    using View = std::optional<std::string_view>;

    static View view(const Text& text) { return text ? View(*text) : std::nullopt; }

    // xmlBuildURI(uri, base).
    const Text& build(View uri, View base) { return built(uri, base).url; }
    // The same as a string; null for none.
    const QString& buildString(View uri, View base)
    {
        Built& answer = built(uri, base);
        if (!answer.converted) {
            answer.string = answer.url ? QString::fromStdString(*answer.url) : QString();
            answer.converted = true;
        }
        return answer.string;
    }

    // The base in force at an element, as xmlNodeGetBase finds it: the xml:base attributes
    // from the element up, each inner one resolved against the next outer one (a base on
    // http, ftp or urn ends the walk), then the document's URL.
    Text baseOf(xmlNode* node)
    {
        std::vector<std::string> bases;
        for (xmlNode* current = node; current; current = current->parent) {
            if (current->type != XML_ELEMENT_NODE)
                continue;
            if (xmlChar* own = xmlGetNsProp(current, BAD_CAST "base", XML_XML_NAMESPACE)) {
                bases.emplace_back(reinterpret_cast<const char*>(own));
                xmlFree(own);
            }
        }
        return baseOfChain(bases, node->doc ? node->doc->URL : nullptr);
    }

    // The same from the xml:base values in force, innermost first, and the document's URL.
    Text baseOfChain(const std::vector<std::string>& bases, const xmlChar* documentURL)
    {
        Text base;
        for (const std::string& own : bases) {
            if (base) {
                base = build(*base, own);
                if (!base)
                    return std::nullopt;
            } else {
                base = own;
            }
            if (base->rfind("http://", 0) == 0 || base->rfind("ftp://", 0) == 0 || base->rfind("urn:", 0) == 0)
                return base;
        }
        if (!documentURL)
            return base;
        const std::string_view document(reinterpret_cast<const char*>(documentURL));
        return base ? build(*base, document) : Text(document);
    }

private:
    struct Built {
        Text url;
        QString string;
        bool converted = false;
    };

    Built& built(View uri, View base)
    {
        // Both parts in one key: a mark for none or text, then the text (URIs hold no NUL).
        m_key.clear();
        for (const View& part : {uri, base}) {
            m_key.push_back(part ? '+' : '-');
            if (part)
                m_key.append(*part);
            m_key.push_back('\0');
        }
        const auto found = m_built.find(m_key);
        if (found != m_built.end())
            return found->second;
        const Text uriText = uri ? Text(std::string(*uri)) : std::nullopt;
        const Text baseText = base ? Text(std::string(*base)) : std::nullopt;
        xmlChar* made = xmlBuildURI(uriText ? BAD_CAST uriText->c_str() : nullptr,
                                    baseText ? BAD_CAST baseText->c_str() : nullptr);
        Built answer;
        answer.url = made ? Text(reinterpret_cast<const char*>(made)) : std::nullopt;
        xmlFree(made);
        return m_built.emplace(m_key, std::move(answer)).first->second;
    }

    std::string m_key;  // reused: a look-up that finds allocates nothing
    std::unordered_map<std::string, Built> m_built;
};

// `value` made absolute against the base in force at `node`; null when it cannot be.
QString expandedURL(xmlNode* node, const QString& value, URIBuilder& builder)
{
    const std::string uri = value.toUtf8().toStdString();
    return builder.buildString(uri, URIBuilder::view(builder.baseOf(node)));
}

void readEntries(xmlNode* first, bool preferPublicIDs, QVCatalogRuleList* rules, URIBuilder& builder)
{
    for (xmlNode* node = first; node; node = node->next) {
        if (!inCatalogNamespace(node))
            continue;
        if (xmlStrEqual(node->name, BAD_CAST "group")) {
            readEntries(node->children, preferPublic(node, preferPublicIDs), rules, builder);
            continue;
        }
        const ElementKind* kind = elementKindNamed(node->name);
        if (!kind)
            continue;
        QVCatalogRule rule;
        rule.kind = kind->kind;
        rule.preferPublic = preferPublicIDs;
        if (kind->identifierAttribute) {
            rule.name = property(node, kind->identifierAttribute);
            if (rule.name.isNull())
                continue;
            if (rule.kind == Kind::Public || rule.kind == Kind::DelegatePublic)
                rule.name = QVCatalogRule::normalizePublicID(rule.name);
        }
        const QString target = property(node, kind->targetAttribute);
        if (target.isNull())
            continue;
        rule.url = expandedURL(node, target, builder);
        if (!rule.url.isNull())
            rules->push_back(std::move(rule));
    }
}

// A catalog file read from libxml2's parse events, without its tree: the entries readEntries
// finds, in the same order, with the same bases. Only where the tree would hold the values the
// events give: a value with "&" in it (an entity's text, or a reference left as written), an
// attribute whose prefix is bound to no namespace, or an internal subset that declares
// entities or attributes make the reader give up, and the file is read through its tree.
class EventReader {
public:
    static void install(xmlParserCtxt* context, EventReader* reader)
    {
        context->_private = reader;
        xmlSAXHandler* sax = context->sax;
        sax->startElementNs = &EventReader::startElement;
        sax->endElementNs = &EventReader::endElement;
        sax->characters = nullptr;
        sax->ignorableWhitespace = nullptr;
        sax->cdataBlock = nullptr;
        sax->comment = nullptr;
        sax->processingInstruction = nullptr;
        sax->reference = nullptr;
    }

    // Whether the events could answer alone for `doc` (the document libxml2 made, treeless).
    bool answers(const xmlDoc* doc) const
    {
        const xmlDtd* subset = doc ? doc->intSubset : nullptr;
        return !m_givesUp && !(subset && (subset->entities || subset->pentities || subset->attributes));
    }
    bool rootIsCatalog() const { return m_rootIsCatalog; }
    QVCatalogRuleList takeRules() { return std::move(m_rules); }

private:
    struct Frame {
        bool scansChildren = false;  // the root catalog and its groups
        bool preferPublic = true;
        std::optional<std::string> base;  // its own xml:base
        // The base in force at the element (its own and its ancestors' xml:base, the
        // document's URL); kept for the root catalog and its groups, whose entries share it.
        URIBuilder::Text inForce;
        // The last child entry's own xml:base and the base in force at it: entries of a
        // catalog often each repeat their group's folder as their own base.
        std::optional<std::string> lastChildBase;
        URIBuilder::Text lastChildInForce;
    };

    // libxml2's attribute array: local name, prefix, URI, value start, value end.
    struct Attributes {
        const xmlChar** values;
        int count;

        std::string_view valueAt(int i) const
        {
            return std::string_view(reinterpret_cast<const char*>(values[5 * i + 3]),
                                    size_t(values[5 * i + 4] - values[5 * i + 3]));
        }
        // The first attribute of that local name in any namespace, as xmlGetProp finds it.
        std::optional<std::string_view> named(const char* name) const
        {
            for (int i = 0; i < count; ++i)
                if (xmlStrEqual(values[5 * i], BAD_CAST name))
                    return valueAt(i);
            return std::nullopt;
        }
        std::optional<std::string> xmlBase() const
        {
            for (int i = 0; i < count; ++i)
                if (xmlStrEqual(values[5 * i], BAD_CAST "base") && xmlStrEqual(values[5 * i + 2], XML_XML_NAMESPACE))
                    return std::string(valueAt(i));
            return std::nullopt;
        }
        // A value with "&" in it, or a prefix bound to no namespace (the tree names that
        // attribute by its whole qualified name).
        bool needTheTree() const
        {
            for (int i = 0; i < count; ++i) {
                if (values[5 * i + 1] && !values[5 * i + 2])
                    return true;
                if (std::memchr(values[5 * i + 3], '&', size_t(values[5 * i + 4] - values[5 * i + 3])))
                    return true;
            }
            return false;
        }
        // prefer="public" / "system" changes the preference; any other value keeps it.
        bool preferPublic(bool inherited) const
        {
            const std::optional<std::string_view> prefer = named("prefer");
            if (prefer == "system")
                return false;
            if (prefer == "public")
                return true;
            return inherited;
        }
    };

    static QString text(std::string_view value)
    {
        const QString string = QString::fromUtf8(QByteArrayView(value.data(), qsizetype(value.size())));
        return string.isNull() ? QString(QLatin1String("")) : string;
    }

    static void startElement(void* context, const xmlChar* localName, const xmlChar*, const xmlChar* URI, int,
                             const xmlChar**, int attributeCount, int, const xmlChar** attributeValues)
    {
        auto* parser = static_cast<xmlParserCtxt*>(context);
        auto* self = static_cast<EventReader*>(parser->_private);
        if (self->m_givesUp)
            return;
        const Attributes attributes{attributeValues, attributeCount};
        if (attributes.needTheTree()) {
            self->m_givesUp = true;
            xmlStopParser(parser);
            return;
        }
        const bool inCatalog = URI && QVCatalogFile::catalogNamespace == QLatin1String(reinterpret_cast<const char*>(URI));
        Frame frame;
        frame.base = attributes.xmlBase();
        const ElementKind* entry = nullptr;
        bool preferPublicIDs = true;
        if (self->m_frames.empty()) {
            self->m_rootIsCatalog = inCatalog && xmlStrEqual(localName, BAD_CAST "catalog");
            frame.scansChildren = self->m_rootIsCatalog;
            frame.preferPublic = attributes.preferPublic(true);
        } else if (self->m_frames.back().scansChildren && inCatalog) {
            preferPublicIDs = self->m_frames.back().preferPublic;
            if (xmlStrEqual(localName, BAD_CAST "group")) {
                frame.scansChildren = true;
                frame.preferPublic = attributes.preferPublic(preferPublicIDs);
            } else {
                entry = elementKindNamed(localName);
            }
        }
        if (frame.scansChildren)
            frame.inForce = self->baseInForce(frame, parser->myDoc);
        self->m_frames.push_back(std::move(frame));
        if (entry)
            self->addRule(*entry, attributes, preferPublicIDs, parser->myDoc);
    }

    static void endElement(void* context, const xmlChar*, const xmlChar*, const xmlChar*)
    {
        auto* self = static_cast<EventReader*>(static_cast<xmlParserCtxt*>(context)->_private);
        if (!self->m_givesUp && !self->m_frames.empty())
            self->m_frames.pop_back();
    }

    void addRule(const ElementKind& kind, const Attributes& attributes, bool preferPublicIDs, const xmlDoc* doc)
    {
        QVCatalogRule rule;
        rule.kind = kind.kind;
        rule.preferPublic = preferPublicIDs;
        if (kind.identifierAttribute) {
            const std::optional<std::string_view> identifier = attributes.named(kind.identifierAttribute);
            if (!identifier)
                return;
            rule.name = text(*identifier);
            if (rule.kind == Kind::Public || rule.kind == Kind::DelegatePublic)
                rule.name = QVCatalogRule::normalizePublicID(rule.name);
        }
        const std::optional<std::string_view> target = attributes.named(kind.targetAttribute);
        if (!target)
            return;
        // The entry's frame is the last; its parent, the catalog or a group, has its base.
        const Frame& own = m_frames.back();
        Frame& parent = m_frames[m_frames.size() - 2];
        if (own.base && parent.lastChildBase != own.base) {
            parent.lastChildInForce = baseInForce(own, doc);
            parent.lastChildBase = own.base;
        }
        rule.url = m_builder.buildString(*target, URIBuilder::view(own.base ? parent.lastChildInForce : parent.inForce));
        if (!rule.url.isNull())
            m_rules.push_back(std::move(rule));
    }

    // The base in force at `frame`, an element about to be pushed or the last one pushed: its
    // own xml:base resolved against the outer ones, or its parent's.
    URIBuilder::Text baseInForce(const Frame& frame, const xmlDoc* doc)
    {
        const bool pushed = !m_frames.empty() && &m_frames.back() == &frame;
        const size_t parents = m_frames.size() - (pushed ? 1 : 0);
        if (!frame.base && parents > 0 && m_frames[parents - 1].scansChildren)
            return m_frames[parents - 1].inForce;
        std::vector<std::string> bases;
        if (frame.base)
            bases.push_back(*frame.base);
        for (size_t i = parents; i-- > 0;)
            if (m_frames[i].base)
                bases.push_back(*m_frames[i].base);
        return m_builder.baseOfChain(bases, doc ? doc->URL : nullptr);
    }

    std::vector<Frame> m_frames;
    QVCatalogRuleList m_rules;
    URIBuilder m_builder;
    bool m_rootIsCatalog = false;
    bool m_givesUp = false;
};

struct DocumentCloser {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
struct ContextCloser {
    void operator()(xmlParserCtxt* context) const { xmlFreeParserCtxt(context); }
};

}  // namespace

bool QVCatalogFile::readRules(const platform::URL& fileURL, QVCatalogRuleList* rules, Error* error)
{
    const QString path = fileURL.path();
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return platform::setError(
            error, catalogError(platform::format("The catalog file \u201c%@\u201d could not be read.", path),
                                file.errorString()));
    return parseRules(file.readAll(), fileURL.absoluteString(), rules, error);
}

void QVCatalogFile::initializeParser()
{
    platform::libxml::Library::ensureInitialized();
}

bool QVCatalogFile::parseRules(const QByteArray& data, const QString& baseURL, QVCatalogRuleList* rules, Error* error)
{
    initializeParser();
    const QString name = platform::URL::stringByStrippingCredentials(baseURL);
    const int size = int(qMin<qsizetype>(data.size(), INT_MAX));
    const QByteArray base = baseURL.toUtf8();
    const auto notWellFormed = [&](xmlParserCtxt* context) {
        const xmlError* last = xmlCtxtGetLastError(context);
        const QString reason = last && last->message
                                   ? platform::format("Line %d: %@", last->line,
                                                      QString::fromUtf8(last->message).trimmed())
                                   : QStringLiteral("The file is not well-formed XML.");
        return platform::setError(
            error, catalogError(platform::format("The catalog file \u201c%@\u201d is not well-formed.", name), reason));
    };
    const auto notACatalog = [&] {
        return platform::setError(
            error, catalogError(platform::format("The file \u201c%@\u201d is not an XML catalog.", name),
                                platform::format("Its root element must be \u201ccatalog\u201d in the namespace %@.",
                                                 catalogNamespace)));
    };
    {
        // From the parse events where they answer alone (catalogs are read whole at their first
        // use, and the tree is most of the cost), else through the tree below.
        std::unique_ptr<xmlParserCtxt, ContextCloser> context(xmlNewParserCtxt());
        if (!context)
            return platform::setError(error, catalogError(QStringLiteral("Out of memory."), QString()));
        EventReader reader;
        EventReader::install(context.get(), &reader);
        std::unique_ptr<xmlDoc, DocumentCloser> doc(xmlCtxtReadMemory(
            context.get(), data.constData(), size, base.constData(), nullptr,
            XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
        if (reader.answers(doc.get())) {
            if (!doc || !context->wellFormed)
                return notWellFormed(context.get());
            if (!reader.rootIsCatalog())
                return notACatalog();
            *rules = reader.takeRules();
            return true;
        }
    }
    std::unique_ptr<xmlParserCtxt, ContextCloser> context(xmlNewParserCtxt());
    if (!context)
        return platform::setError(error, catalogError(QStringLiteral("Out of memory."), QString()));
    std::unique_ptr<xmlDoc, DocumentCloser> doc(
        xmlCtxtReadMemory(context.get(), data.constData(), size, base.constData(), nullptr,
                          XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!doc || !context->wellFormed)
        return notWellFormed(context.get());
    xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!root || !xmlStrEqual(root->name, BAD_CAST "catalog") || !inCatalogNamespace(root))
        return notACatalog();
    QVCatalogRuleList read;
    URIBuilder builder;
    readEntries(root->children, preferPublic(root, true), &read, builder);
    *rules = std::move(read);
    return true;
}

std::shared_ptr<QVCatalogEntry> QVCatalogFile::entryForRule(const QVCatalogRule& rule)
{
    platform::URL url = platform::URL::URLWithString(rule.url);
    if (url.isNull())
        url = platform::URL::fileURLWithPath(rule.url);
    switch (rule.kind) {
    case Kind::Public: return QVCatalogEntry::catalogEntryWithPublicIDURL(rule.name, url);
    case Kind::DelegatePublic: return QVCatalogEntry::catalogEntryWithDelegatePublicIDStartStringURL(rule.name, url);
    case Kind::System: return QVCatalogEntry::catalogEntryWithSystemIDURL(rule.name, url);
    case Kind::RewriteSystem: return QVCatalogEntry::catalogEntryWithRewriteSystemIDStartStringURL(rule.name, url);
    case Kind::DelegateSystem: return QVCatalogEntry::catalogEntryWithDelegateSystemIDStartStringURL(rule.name, url);
    case Kind::URI: return QVCatalogEntry::catalogEntryWithURIURL(rule.name, url);
    case Kind::RewriteURI: return QVCatalogEntry::catalogEntryWithRewriteURIStartStringURL(rule.name, url);
    case Kind::DelegateURI: return QVCatalogEntry::catalogEntryWithDelegateURIStartStringURL(rule.name, url);
    case Kind::NextCatalog: return QVCatalogEntry::catalogEntryWithNextCatalogURL(url);
    }
    return nullptr;
}

namespace {

// The element kind of an entry, by its display type; null for an entry of no kind.
const ElementKind* elementKindOfEntry(const QVCatalogEntry& entry)
{
    static const struct {
        const char* type;
        Kind kind;
    } types[] = {
        {"Public ID", Kind::Public},          {"Delegate Public ID", Kind::DelegatePublic},
        {"System ID", Kind::System},          {"Delegate System ID", Kind::DelegateSystem},
        {"Rewrite System ID", Kind::RewriteSystem}, {"URI", Kind::URI},
        {"Delegate URI", Kind::DelegateURI},  {"Rewrite URI", Kind::RewriteURI},
        {"External Catalog", Kind::NextCatalog},
    };
    const QString type = entry.catalogEntryType();
    for (const auto& t : types)
        if (type == QLatin1String(t.type))
            return &elementKindOf(t.kind);
    return nullptr;
}

void setProperty(xmlNode* node, const char* name, const QString& value)
{
    xmlSetProp(node, BAD_CAST name, BAD_CAST value.toUtf8().constData());
}

}  // namespace

bool QVCatalogFile::write(const std::vector<std::shared_ptr<QVCatalogEntry>>& entries, const QString& path,
                          Error* error)
{
    initializeParser();
    std::unique_ptr<xmlDoc, DocumentCloser> doc(xmlNewDoc(BAD_CAST "1.0"));
    xmlCreateIntSubset(doc.get(), BAD_CAST "catalog",
                       BAD_CAST "-//OASIS//DTD Entity Resolution XML Catalog V1.0//EN",
                       BAD_CAST "http://www.oasis-open.org/committees/entity/release/1.0/catalog.dtd");
    xmlNode* root = xmlNewDocNode(doc.get(), nullptr, BAD_CAST "catalog", nullptr);
    xmlDocSetRootElement(doc.get(), root);
    xmlNs* ns = xmlNewNs(root, BAD_CAST catalogNamespace.toUtf8().constData(), nullptr);
    xmlSetNs(root, ns);
    for (const auto& entry : entries) {
        const ElementKind* kind = entry ? elementKindOfEntry(*entry) : nullptr;
        if (!kind)
            continue;
        xmlNode* node = xmlNewChild(root, ns, BAD_CAST kind->element, nullptr);
        if (kind->identifierAttribute)
            setProperty(node, kind->identifierAttribute, entry->mapFrom().isNull() ? QString() : entry->mapFrom());
        setProperty(node, kind->targetAttribute, entry->URL().absoluteString());
    }
    xmlChar* text = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(doc.get(), &text, &size, "UTF-8", 1);
    const QByteArray bytes(reinterpret_cast<const char*>(text), size);
    xmlFree(text);

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return platform::setError(
            error, catalogError(platform::format("The catalog could not be written to \u201c%@\u201d.", path),
                                file.errorString()));
    return true;
}
