/*
 * Builds an XSD document with libxml2 from a pattern tree. The root and its namespace come first,
 * since newElement relies on both; then each define whose body is an element pattern becomes a
 * top-level declaration. processPattern descends through the body, passes occurrence bounds down
 * as strings and creates complexType, sequence and choice nodes on demand. Child elements are
 * written as references, and one built in place gets a root declaration if its name has none yet.
 * The text form is a dump of the same tree.
 */
#include "Converter/Writer/TRSchemaDocumentXSDWriter.h"

#include "Converter/Pattern/TRComponents.h"
#include "Converter/Pattern/TRNameClasses.h"
#include "Converter/Pattern/TRPatterns.h"
#include "QVServices/QVSLog.h"
#include "platform/Format.h"
#include "platform/libxml/FormatDump.h"
#include "platform/libxml/Library.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSet>

#include <array>
#include <typeinfo>
#include <optional>

namespace {

const char xsdWriterNamespaceURI[] = "http://www.w3.org/2001/XMLSchema";

// The order in which the children of a schema element must stand.
constexpr std::array<const char*, 10> xsdWriterChildOrder{"annotation", "simpleContent", "complexContent", "group",
                                                          "all", "choice", "sequence", "attribute",
                                                          "attributeGroup", "anyAttribute"};

// libxml2 takes unsigned UTF-8 bytes. The cast copies nothing, so the text must outlive the call
// it is passed to.
const xmlChar* xsdWriterXML(const char* text)
{
    return reinterpret_cast<const xmlChar*>(text);
}

// Compares the local name only, whatever the prefix; null, text and comment nodes answer no.
bool isXSDElementNamed(xmlNodePtr node, const char* name)
{
    return node && node->type == XML_ELEMENT_NODE && xmlStrEqual(node->name, xsdWriterXML(name));
}

// Names outside the table, such as element or complexType, have no fixed place and give nullopt.
std::optional<std::size_t> xsdChildOrderIndex(const xmlChar* name)
{
    for (std::size_t i = 0; i < xsdWriterChildOrder.size(); ++i) {
        if (xmlStrEqual(name, xsdWriterXML(xsdWriterChildOrder[i])))
            return i;
    }
    return std::nullopt;
}

// A comment may not hold "--".
QString xsdCommentSafeText(QString text)
{
    // One pass is not enough for odd runs: "---" becomes "- --" and needs a second pass to become
    // "- - -".
    while (text.contains(QStringLiteral("--")))
        text.replace(QStringLiteral("--"), QStringLiteral("- -"));
    return text;
}

// The state of one conversion. The raw pointers lead into the document that write() hands to its
// caller, so a run serves for one write() and must not be used once that document is gone.
class XSDWriterRun {
public:
    explicit XSDWriterRun(const TRPattern* pattern) : m_pattern(pattern) {}

    TRSchemaDocumentXSDWriter::DocumentPtr write();

private:
    // The new node hangs nowhere until a caller links it into the tree; from then on it is freed
    // with the document. m_xsd must be set by now, or the element would have no namespace.
    xmlNodePtr newElement(const char* localName) { return xmlNewDocNode(m_document, m_xsd, xsdWriterXML(localName), nullptr); }
    void setAttribute(xmlNodePtr node, const char* name, const QString& value)
    {
        // The temporary byte array lives until the end of this statement, which is enough because
        // libxml2 copies the value.
        xmlSetProp(node, xsdWriterXML(name), xsdWriterXML(value.toUtf8().constData()));
    }

    void addChild(xmlNodePtr child, xmlNodePtr parent);
    xmlNodePtr elementWithLocalNameIn(std::initializer_list<const char*> names, xmlNodePtr current);
    xmlNodePtr elementWithLocalName(const char* name, xmlNodePtr current) { return elementWithLocalNameIn({name}, current); }
    xmlNodePtr containerFor(const char* kind, xmlNodePtr current);
    xmlNodePtr sequenceForGroupChild(xmlNodePtr current);

    void addNamespaceForName(const TRNameClass* nameClass);
    void setTargetNamespaceForName(const TRNameClass* nameClass);
    void addElementWithPattern(const TRElementPattern& pattern, xmlNodePtr parent);
    void processPattern(const TRPattern& pattern, xmlNodePtr current, const QString& minOccurs, const QString& maxOccurs);
    void addElementReference(const QString& qualifiedName, xmlNodePtr current, const QString& minOccurs,
                             const QString& maxOccurs);
    void markText(xmlNodePtr current);
    const TRElementPattern* elementOfDefine(const QString& name) const;
    static QString qualifiedName(const TRNameClass* nameClass);
    static bool isElementOrReference(const TRPattern& pattern);

    // Borrowed from the caller. Null is allowed: the cast in write() then finds no grammar and
    // only the bare root is written.
    const TRPattern* m_pattern;
    xmlDocPtr m_document = nullptr;
    xmlNodePtr m_root = nullptr;
    xmlNsPtr m_xsd = nullptr;
    // Qualified names of the top-level element declarations written so far.
    QSet<QString> m_declared;
};

TRSchemaDocumentXSDWriter::DocumentPtr XSDWriterRun::write()
{
    platform::libxml::Library::ensureInitialized();
    TRSchemaDocumentXSDWriter::DocumentPtr document(xmlNewDoc(xsdWriterXML("1.0")));
    m_document = document.get();
    // A heap copy is needed, as libxml2 frees the encoding string together with the document.
    m_document->encoding = xmlStrdup(xsdWriterXML("UTF-8"));
    const QString comment = platform::format(" Derived using VELK Quorvel %@ on %@ ",
                                             xsdCommentSafeText(QCoreApplication::applicationVersion() + QStringLiteral("")),
                                             QDateTime::currentDateTimeUtc().toString("yyyy-MM-dd HH:mm:ss +0000"));
    // Added before the root, so the comment stands in front of the schema element.
    xmlAddChild(reinterpret_cast<xmlNodePtr>(m_document),
                xmlNewDocComment(m_document, xsdWriterXML(comment.toUtf8().constData())));
    // The namespace has to be declared on a node, so the root is made without one and gets it two
    // steps later. Later elements point at this same declaration and need none of their own.
    m_root = xmlNewDocNode(m_document, nullptr, xsdWriterXML("schema"), nullptr);
    m_xsd = xmlNewNs(m_root, xsdWriterXML(xsdWriterNamespaceURI), xsdWriterXML("xsd"));
    xmlSetNs(m_root, m_xsd);
    xmlAddChild(reinterpret_cast<xmlNodePtr>(m_document), m_root);
    setAttribute(m_root, "elementFormDefault", "qualified");

    // Any other pattern at the top gives a schema element without declarations.
    const auto* grammar = dynamic_cast<const TRGrammarPattern*>(m_pattern);
    if (!grammar)
        return document;
    for (const TRComponentPtr& component : grammar->components()) {
        const auto* define = dynamic_cast<const TRDefineComponent*>(component.get());
        const auto* element = define ? dynamic_cast<const TRElementPattern*>(define->body().get()) : nullptr;
        // Defines with another kind of body get no declaration, only a log line. When there is no
        // define or no body, the component's own description is logged.
        if (element)
            addElementWithPattern(*element, m_root);
        else
            QVLog(QVLogLevelInformation, "unhandled component body: %@",
                  define && define->body() ? define->body()->description() : component->description());
    }
    return document;
}

// Keeps the children in schema order whatever order the patterns come in. The caller must not have
// linked `child` anywhere yet.
void XSDWriterRun::addChild(xmlNodePtr child, xmlNodePtr parent)
{
    const std::optional<std::size_t> index = xsdChildOrderIndex(child->name);
    if (index) {
        // Looks for the nearest later kind that is present and inserts before its first node. A
        // sequence added to a complexType that already holds attributes lands before the first
        // attribute. A second attribute finds no later kind and is appended, so nodes of one kind
        // stay in the order they were added.
        for (std::size_t later = *index + 1; later < xsdWriterChildOrder.size(); ++later) {
            for (xmlNodePtr existing = parent->children; existing; existing = existing->next) {
                if (isXSDElementNamed(existing, xsdWriterChildOrder[later])) {
                    xmlAddPrevSibling(existing, child);
                    return;
                }
            }
        }
    }
    xmlAddChild(parent, child);
}

// Find or create, in three steps: a direct child with one of the names, then `current` itself,
// then a new child with the first name. The list must hold at least one name.
xmlNodePtr XSDWriterRun::elementWithLocalNameIn(std::initializer_list<const char*> names, xmlNodePtr current)
{
    for (const char* name : names) {
        for (xmlNodePtr child = current->children; child; child = child->next) {
            if (isXSDElementNamed(child, name))
                return child;
        }
    }
    // Lets a caller already standing in the wanted node ask for it without nesting a second one
    // inside.
    for (const char* name : names) {
        if (isXSDElementNamed(current, name))
            return current;
    }
    // The new node takes its place by schema order when its kind has one, so a sequence made late
    // still comes before existing attributes.
    xmlNodePtr made = newElement(*names.begin());
    if (xsdChildOrderIndex(made->name))
        addChild(made, current);
    else
        xmlAddChild(current, made);
    return made;
}

// The sequence or choice that takes an element, a reference or a choice's alternatives.
xmlNodePtr XSDWriterRun::containerFor(const char* kind, xmlNodePtr current)
{
    // For an element the path leads through its complexType, which is made if missing. Any other
    // node is taken to be a compositor already and is returned whatever `kind` says, so a
    // reference inside a choice goes straight into that choice.
    if (isXSDElementNamed(current, "element"))
        return elementWithLocalName(kind, elementWithLocalName("complexType", current));
    if (isXSDElementNamed(current, "complexType"))
        return elementWithLocalName(kind, current);
    return current;
}

xmlNodePtr XSDWriterRun::sequenceForGroupChild(xmlNodePtr current)
{
    // An existing complexType child is preferred to a choice child; failing both, `current` serves
    // if it is one of the two, and otherwise a complexType is found or made. For an element
    // holding a group of two references, the first creates the complexType and sequence and the
    // second finds them again, so both share one sequence.
    xmlNodePtr base = nullptr;
    for (const char* name : {"complexType", "choice"}) {
        for (xmlNodePtr child = current->children; child && !base; child = child->next) {
            if (isXSDElementNamed(child, name))
                base = child;
        }
    }
    if (!base)
        base = isXSDElementNamed(current, "complexType") || isXSDElementNamed(current, "choice")
                   ? current
                   : elementWithLocalName("complexType", current);
    return elementWithLocalName("sequence", base);
}

QString XSDWriterRun::qualifiedName(const TRNameClass* nameClass)
{
    const auto* name = dynamic_cast<const TRNameNameClass*>(nameClass);
    // Any name class other than a plain name has no single qualified name and gives a null string.
    // A plain name gives "p:item", or "item" without a prefix.
    if (!name)
        return QString();
    return name->prefix().isEmpty() ? name->localName() : name->prefix() + u':' + name->localName();
}

bool XSDWriterRun::isElementOrReference(const TRPattern& pattern)
{
    if (dynamic_cast<const TRElementPattern*>(&pattern) || dynamic_cast<const TRRefPattern*>(&pattern))
        return true;
    const bool repeat = dynamic_cast<const TRZeroOrMorePattern*>(&pattern) || dynamic_cast<const TROneOrMorePattern*>(&pattern)
                        || dynamic_cast<const TROptionalPattern*>(&pattern);
    // Looks through nested repeats, so one or more of an optional reference counts as a reference.
    // A repeat around a choice or a group does not, because those pick their own container.
    const auto* unary = dynamic_cast<const TRUnaryPattern*>(&pattern);
    return repeat && unary && unary->child() && isElementOrReference(*unary->child());
}

void XSDWriterRun::addNamespaceForName(const TRNameClass* nameClass)
{
    const auto* name = dynamic_cast<const TRNameNameClass*>(nameClass);
    if (!name || name->prefix().isEmpty() || name->namespaceURI().isEmpty())
        return;
    const QByteArray prefix = name->prefix().toUtf8();
    // The first binding of a prefix stays, since one element cannot declare the same prefix twice.
    // All bindings sit on the root, where each ref in the document can see them.
    for (xmlNsPtr bound = m_root->nsDef; bound; bound = bound->next) {
        if (bound->prefix && xmlStrEqual(bound->prefix, xsdWriterXML(prefix.constData())))
            return;
    }
    xmlNewNs(m_root, xsdWriterXML(name->namespaceURI().toUtf8().constData()), xsdWriterXML(prefix.constData()));
}

void XSDWriterRun::setTargetNamespaceForName(const TRNameClass* nameClass)
{
    const auto* name = dynamic_cast<const TRNameNameClass*>(nameClass);
    if (!name || name->prefix().isEmpty() || name->namespaceURI().isEmpty())
        return;
    // A schema has one target namespace, so the first name with both a prefix and a namespace
    // decides it and later ones change nothing.
    if (xmlHasProp(m_root, xsdWriterXML("targetNamespace")))
        return;
    setAttribute(m_root, "targetNamespace", name->namespaceURI());
}

void XSDWriterRun::addElementWithPattern(const TRElementPattern& pattern, xmlNodePtr parent)
{
    const QString qualified = qualifiedName(pattern.nameClass().get());
    // Entered before the content is written, so that an element that contains itself is only
    // referenced there and the recursion ends.
    m_declared.insert(qualified);
    xmlNodePtr element = newElement("element");
    const auto* name = dynamic_cast<const TRNameNameClass*>(pattern.nameClass().get());
    setAttribute(element, "name", name ? name->localName() : QString());
    // Appended before its content is written, so that elements declared while writing it
    // follow it.
    xmlAddChild(parent, element);
    if (pattern.child())
        processPattern(*pattern.child(), element, QString(), QString());
    // An element with neither content nor type would accept anything under XSD rules; the empty
    // complexType makes it an empty element. Elements holding only text are spared, as markText
    // has given them a type.
    if (!element->children && !xmlHasProp(element, xsdWriterXML("type")))
        xmlAddChild(element, newElement("complexType"));
    addNamespaceForName(pattern.nameClass().get());
    setTargetNamespaceForName(pattern.nameClass().get());
}

void XSDWriterRun::addElementReference(const QString& qualifiedName, xmlNodePtr current, const QString& minOccurs,
                                       const QString& maxOccurs)
{
    xmlNodePtr reference = newElement("element");
    // A null bound means that nothing was said about it: the attribute is left out and the schema
    // default of 1 applies.
    if (!minOccurs.isNull())
        setAttribute(reference, "minOccurs", minOccurs);
    if (!maxOccurs.isNull())
        setAttribute(reference, "maxOccurs", maxOccurs);
    setAttribute(reference, "ref", qualifiedName);
    // Directly under an element the reference goes into the complexType's sequence, which is
    // created if needed; inside a choice or sequence it is appended there.
    xmlAddChild(containerFor("sequence", current), reference);
}

// Text alone makes a string-typed element. Text beside attributes or among child elements
// (mixed content) makes the complex type mixed: a type on a compositor, or beside a complex
// type, would make the schema invalid.
void XSDWriterRun::markText(xmlNodePtr current)
{
    xmlNodePtr complexType = nullptr;
    if (isXSDElementNamed(current, "element")) {
        // An element that already has a complexType, from an attribute for example, must not get a
        // type attribute as well, so that complexType is marked mixed instead.
        for (xmlNodePtr child = current->children; child && !complexType; child = child->next) {
            if (isXSDElementNamed(child, "complexType"))
                complexType = child;
        }
        if (!complexType) {
            setAttribute(current, "type", "xsd:string");
            return;
        }
    }
    // From a compositor, climbs to the nearest enclosing complexType, since only that node can
    // carry the mixed flag. The loop does nothing when the search above has found one.
    for (xmlNodePtr node = current; node && !complexType; node = node->parent) {
        if (isXSDElementNamed(node, "complexType"))
            complexType = node;
    }
    if (complexType)
        setAttribute(complexType, "mixed", "true");
}

// A linear search that ends at the first define of that name. The result is null when the define's
// body is not an element, and the caller then falls back on the name itself.
const TRElementPattern* XSDWriterRun::elementOfDefine(const QString& name) const
{
    const auto* grammar = dynamic_cast<const TRGrammarPattern*>(m_pattern);
    if (!grammar)
        return nullptr;
    for (const TRComponentPtr& component : grammar->components()) {
        const auto* define = dynamic_cast<const TRDefineComponent*>(component.get());
        if (define && define->name() == name)
            return dynamic_cast<const TRElementPattern*>(define->body().get());
    }
    return nullptr;
}

void XSDWriterRun::processPattern(const TRPattern& pattern, xmlNodePtr current, const QString& minOccurs,
                                  const QString& maxOccurs)
{
    // The kinds are tried one after another and the first match wins. Containers such as groups
    // and choices recurse; the bounds reach the attributes and references below them, where they
    // are written out.
    if (const auto* attribute = dynamic_cast<const TRAttributePattern*>(&pattern)) {
        xmlNodePtr declaration = newElement("attribute");
        const auto* name = dynamic_cast<const TRNameNameClass*>(attribute->nameClass().get());
        setAttribute(declaration, "name", name ? name->localName() : QString());
        // Only a lower bound of "0", from an optional or zero-or-more wrapper, leaves the
        // attribute optional, which is the schema default when `use` is absent. Null bounds count
        // as required.
        if (minOccurs != QStringLiteral("0"))
            setAttribute(declaration, "use", "required");
        // Attributes belong to the complexType and not to the element, so one is found or made
        // first. addChild then puts the declaration behind any compositor and in front of an
        // anyAttribute.
        addChild(declaration, isXSDElementNamed(current, "element") ? elementWithLocalName("complexType", current) : current);
        addNamespaceForName(attribute->nameClass().get());
    } else if (const auto* element = dynamic_cast<const TRElementPattern*>(&pattern)) {
        // The reference is written first, inside the current content, while the declaration goes
        // to the root. For `a` holding `b` in place, `a` gets a ref to `b`, and `b` is declared
        // after `a`.
        const QString qualified = qualifiedName(element->nameClass().get());
        addElementReference(qualified, current, minOccurs, maxOccurs);
        // An element built in place has no define: declare it at the top so the ref resolves.
        if (!m_declared.contains(qualified))
            addElementWithPattern(*element, m_root);
    } else if (const auto* reference = dynamic_cast<const TRRefPattern*>(&pattern)) {
        // A define is named by prefix, separator and local name; the ref names the element.
        const TRElementPattern* target = elementOfDefine(reference->name());
        addElementReference(target ? qualifiedName(target->nameClass().get()) : reference->name(), current, minOccurs,
                            maxOccurs);
    } else if (const auto* zeroOrMore = dynamic_cast<const TRZeroOrMorePattern*>(&pattern)) {
        processPattern(*zeroOrMore->child(), current, QStringLiteral("0"), QStringLiteral("unbounded"));
    } else if (const auto* oneOrMore = dynamic_cast<const TROneOrMorePattern*>(&pattern)) {
        // The lower bound stays null, so minOccurs is not written and its default of 1 says "at
        // least one".
        processPattern(*oneOrMore->child(), current, QString(), QStringLiteral("unbounded"));
    } else if (const auto* optional = dynamic_cast<const TROptionalPattern*>(&pattern)) {
        processPattern(*optional->child(), current, QStringLiteral("0"), QStringLiteral("1"));
    } else if (const auto* choice = dynamic_cast<const TRChoicePattern*>(&pattern)) {
        xmlNodePtr container = containerFor("choice", current);
        if (!minOccurs.isNull())
            setAttribute(container, "minOccurs", minOccurs);
        if (!maxOccurs.isNull())
            setAttribute(container, "maxOccurs", maxOccurs);
        for (const TRPatternPtr& alternative : choice->children())
            processPattern(*alternative, container, minOccurs, maxOccurs);
    } else if (const auto* group = dynamic_cast<const TRGroupPattern*>(&pattern)) {
        // Each child is sent to the node that fits it: attributes to the complexType, elements and
        // references to the shared sequence, and other patterns to `current`, where their own
        // branch finds a place.
        for (const TRPatternPtr& child : group->children()) {
            if (dynamic_cast<const TRAttributePattern*>(child.get()))
                processPattern(*child, elementWithLocalName("complexType", current), minOccurs, maxOccurs);
            else if (isElementOrReference(*child))
                processPattern(*child, sequenceForGroupChild(current), minOccurs, maxOccurs);
            else
                processPattern(*child, current, minOccurs, maxOccurs);
        }
    } else if (dynamic_cast<const TRTextPattern*>(&pattern)) {
        markText(current);
    } else if (!dynamic_cast<const TREmptyPattern*>(&pattern)) {
        // Unknown patterns add nothing to the schema; an empty pattern is passed over without a
        // log line because it has no content to write.
        QVLog(QVLogLevelInformation, "unhandled pattern type: %@: %@", QString(typeid(pattern).name()),
              pattern.description());
    }
}

}  // namespace

TRSchemaDocumentXSDWriter::DocumentPtr TRSchemaDocumentXSDWriter::XMLDocument(const TRSchemaDocument& document)
{
    // The temporary run ends with this statement, while the document it built lives on in the
    // returned pointer.
    return XSDWriterRun(document.pattern().get()).write();
}

QString TRSchemaDocumentXSDWriter::XMLString(const TRSchemaDocument& document)
{
    // Keeps the tree alive until the dump is done.
    const DocumentPtr written = XMLDocument(document);
    xmlChar* bytes = nullptr;
    int size = 0;
    // Fills `bytes` with a buffer that is ours to release with xmlFree, after the text has been
    // copied into the QString. The length is passed along, so decoding does not depend on a
    // terminating zero.
    platform::libxml::FormatDump::dumpFormatMemory(written.get(), &bytes, &size, 1, 1);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(bytes), size);
    xmlFree(bytes);
    return text;
}
