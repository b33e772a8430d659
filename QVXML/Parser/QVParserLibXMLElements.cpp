// Start and end tags: elements with their attributes and namespace declarations, the element
// range and the ranges of both tags, the self-closing flag, the stack of open elements, and
// the include, import and redefine elements noted for include processing.
#include "QVXML/Parser/QVParserLibXML.h"

#include "QVServices/NSURLExtensions.h"
#include "QVServices/QVSURLCache.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLElement.h"
#include "QVXML/Parser/QVParserConstants.h"
#include "QVXML/Model/QVXMLNodeFactory.h"
#include "QVXML/Parser/QVParserResources.h"
#include "platform/Format.h"
#include "platform/libxml/ParserContext.h"

#include <libxml/parserInternals.h>

#include <cstring>

using platform::Range;
using platform::libxml::AttributeRange;

namespace {


const char* text(const xmlChar* s)
{
    return reinterpret_cast<const char*>(s);
}

// The prefix a namespace declaration attribute declares ("" for the default namespace), or
// null for another attribute.
const char* declaredPrefix(const char* name)
{
    if (std::strncmp(name, "xmlns", 5) != 0 || (name[5] != '\0' && name[5] != ':'))
        return nullptr;
    return name[5] ? name + 6 : name + 5;
}

}  // namespace

void QVParserLibXML::start_element(void* userData, const xmlChar* name, qint64 tagLocation, qint64 tagLength,
                                   const xmlChar** attributes, const AttributeRange* attributeRanges)
{
    auto* parser = static_cast<QVParserLibXML*>(userData);
    const size_t depth = parser->m_elementStack.size();
    guarded(
        parser, OnException::GoOn,
        [&](QVParserLibXML*) { parser->startElement(name, tagLocation, tagLength, attributes, attributeRanges); },
        [&] {
            // The end event pops one entry whatever happened here: keep the stack in step.
            if (parser->m_elementStack.size() == depth && !parser->versionChanged())
                parser->m_elementStack.push_back(nullptr);
        });
}

void QVParserLibXML::startElement(const xmlChar* name, qint64 tagLocation, qint64 tagLength,
                                  const xmlChar** attributes, const AttributeRange* attributeRanges)
{
    if (!versionCheckPasses() || !flushElementText())
        return;
    if (m_elementStack.size() >= size_t(qMax(xmlParserMaxDepth, 1u))) {
        reportExcessiveDepth(tagLocation);
        return;
    }
    QVXMLRef<QVXMLElement> element = QVXMLNodeFactory(m_document.get()).element(text(name));
    // An element the tree refuses is left out; its content goes to its parent.
    m_elementStack.push_back(element);
    if (!element)
        return;
    if (attributes)
        addAttributes(*element, attributes, attributeRanges);
    checkNamespaces(*element, name, attributes);
    setStartTagRanges(*element, tagLocation, tagLength);
    noteInclude(name, element);
    addChildToParent(element);
    m_parent = element.get();
    ++m_nodeCount;
}

// libxml2 limits the depth of the trees it builds itself (xmlParserMaxDepth); a parse that
// only reports events has no limit, so the tree built here keeps the same one. The parse
// stops there: the tree holds what came before.
void QVParserLibXML::reportExcessiveDepth(qint64 tagLocation)
{
    qint64 line = -1;
    qint64 column = -1;
    const qint64 location = tagLocation >= 0 ? tagLocation : consumedPosition();
    if (!lineColumnForRange(&line, &column, Range{quint64(qMax<qint64>(location, 0)), 0}))
        line = column = -1;
    const QString file = m_URL.absoluteString();
    addParseErrorWithKindFileLineColumnMessage(QStringLiteral("Parse Error"), file.isEmpty() ? QString() : file, line,
                                               column,
                                               platform::format("Excessive depth in document: %u", xmlParserMaxDepth));
    if (m_context)
        m_context->stop();
}

void QVParserLibXML::addAttributes(QVXMLElement& element, const xmlChar** attributes,
                                   const AttributeRange* attributeRanges)
{
    // Names go to the tree as libxml2 gives them (UTF-8), values as they read.
    const QVXMLNodeFactory factory(m_document.get());
    QByteArray decoded;
    quint64 declarations = 0;
    quint64 count = 0;
    for (; attributes[count * 2]; ++count)
        declarations += declaredPrefix(text(attributes[count * 2])) != nullptr;
    element.reserveAttributesAndNamespaces(count - declarations, declarations);
    for (int i = 0; attributes[i]; i += 2) {
        const char* const name = text(attributes[i]);
        const char* const value = attributes[i + 1] ? attributeValue(text(attributes[i + 1]), decoded) : "";
        Range range{platform::NotFound, 0};
        if (!insideExpansion() && attributeRanges) {
            const AttributeRange& source = attributeRanges[i / 2];
            if (source.location >= 0)
                range = Range{quint64(source.location), quint64(qMax<qint64>(source.length, 0))};
        }
        if (const char* const prefix = declaredPrefix(name)) {
            const QVXMLNodePtr node = factory.namespaceDeclaration(prefix, value);
            if (node && !range.isNotFound())
                node->setRangeUnadjustedForDocument(range, m_document.get());
            element.addNamespace(node);
        } else {
            const QVXMLNodePtr node = factory.attribute(name, value, qsizetype(std::strlen(value)));
            if (node && !range.isNotFound())
                node->setRangeUnadjustedForDocument(range, m_document.get());
            element.appendNewAttribute(node);
        }
    }
}

// The element's range starts as {"<", 0} and is completed by its end event.
void QVParserLibXML::setStartTagRanges(QVXMLElement& element, qint64 tagLocation, qint64 tagLength)
{
    Range range{platform::NotFound, 0};
    Range openingTag{platform::NotFound, 0};
    if (insideExpansion()) {
        // Placed at the reference that brought it in.
        const quint64 outer = m_outerEntityReferenceLocation;
        const qint64 consumed = consumedPosition();
        if (outer != platform::NotFound && consumed >= qint64(outer))
            range = openingTag = Range{outer, quint64(consumed) - outer};
    } else if (tagLocation != -1 && tagLength != -1) {
        range = Range{quint64(tagLocation), 0};
        openingTag = Range{quint64(tagLocation), quint64(tagLength)};
    } else {
        // From the consumed position, which stands at the tag's ">" or at the "/" of "/>".
        qint64 p = consumedPosition();
        const qint64 size = m_XMLString.size();
        if (p >= 0 && p < size && m_XMLString[p] == u'/')
            ++p;
        const bool atClose = p >= 0 && p < size && m_XMLString[p] == u'>';
        const qint64 lt = lastIndexOfBetween(QStringLiteral("<"), 0, p);
        if (lt >= 0) {
            range = Range{quint64(lt), 0};
            openingTag = Range{quint64(lt), quint64((atClose ? p + 1 : p) - lt)};
        }
    }
    element.setRangeUnadjustedForDocument(range, m_document.get());
    element.setOpeningTagRangeUnadjustedForDocument(openingTag, m_document.get());
}

void QVParserLibXML::end_element(void* userData, const xmlChar*, qint64 tagLocation, qint64 tagLength)
{
    guarded(userData, OnException::GoOn, [&](QVParserLibXML* parser) { parser->endElement(tagLocation, tagLength); });
}

void QVParserLibXML::endElement(qint64 tagLocation, qint64 tagLength)
{
    if (!versionCheckPasses() || !flushElementText())
        return;
    if (m_elementStack.empty())
        return;
    const QVXMLRef<QVXMLElement> element = std::move(m_elementStack.back());
    m_elementStack.pop_back();
    if (!element)
        return;
    // Its lists are complete: the room their growth left goes back.
    element->trimLists();
    if (QVXMLNode* parent = element->parentNode())
        m_parent = parent;
    setEndTagRanges(*element, tagLocation, tagLength);
}

void QVParserLibXML::setEndTagRanges(QVXMLElement& element, qint64 tagLocation, qint64 tagLength)
{
    QVXMLDocument* const document = m_document.get();
    if (insideExpansion()) {
        element.setClosingTagRangeUnadjustedForDocument(Range{m_outerEntityReferenceLocation, 0}, document);
        return;
    }
    const Range opening = element.openingTagRangeAdjustedForDocument(nullptr);
    if (tagLocation != -1 && tagLength != -1) {
        const Range closing{quint64(tagLocation), quint64(tagLength)};
        // The element's range first: the closing tag then ends where it ends, which the
        // element keeps without a record of its own.
        if (!opening.isNotFound() && closing.end() >= opening.location)
            element.setRangeUnadjustedForDocument(Range{opening.location, closing.end() - opening.location}, document);
        element.setClosingTagRangeUnadjustedForDocument(closing, document);
        // The layer reports an empty-element tag with the same range in both events.
        element.setSelfClosing(opening == closing);
        return;
    }
    // From the consumed position, just after the end tag's ">".
    const qint64 consumed = consumedPosition();
    if (consumed < 0 || consumed > m_XMLString.size())
        return;
    const Range range = element.rangeAdjustedForDocument(nullptr);
    if (range.isNotFound() || quint64(consumed) < range.location)
        return;
    element.setRangeUnadjustedForDocument(Range{range.location, quint64(consumed) - range.location}, document);
    const qint64 lt = lastIndexOfBetween(QStringLiteral("<"), qint64(opening.location), consumed);
    if (lt < 0)
        return;
    const Range closing{quint64(lt), quint64(consumed - lt)};
    element.setClosingTagRangeUnadjustedForDocument(closing, document);
    element.setSelfClosing(closing == opening);
}

// Include, import and redefine elements whose target the resource cache can be asked for:
// the request starts a background load of a target not cached yet; the element is kept for
// include processing. A target that cannot be had is a problem when an include option is on.
void QVParserLibXML::noteInclude(const xmlChar* name, const QVXMLRef<QVXMLElement>& element)
{
    // Most elements are not includes: decide on libxml2's bytes before asking the element.
    const char* const qualified = reinterpret_cast<const char*>(name);
    const char* const colon = std::strchr(qualified, ':');
    const char* const local = colon ? colon + 1 : qualified;
    if ((*local != 'i' && *local != 'r')
        || (std::strcmp(local, "include") != 0 && std::strcmp(local, "import") != 0
            && std::strcmp(local, "redefine") != 0))
        return;
    const QString localName = element->localName();
    QString URI;
    if (const QVXMLNodePtr declaration = element->namespaceForPrefix(element->prefix()))
        URI = declaration->stringValue();
    if (URI.isEmpty()) {
        if (const auto* parent = QVXMLNodeAs<QVXMLAbstractElement>(m_parent)) {
            if (const QVXMLNodePtr declaration = parent->resolveNamespaceForName(element->name()))
                URI = declaration->stringValue();
        }
    }
    QString attributeName;
    if (URI == QVXIncludeNamespace && localName == QLatin1String("include"))
        attributeName = QStringLiteral("href");
    else if (URI == QVXMLSchemaNamespace)
        attributeName = QStringLiteral("schemaLocation");
    else
        return;
    QVXMLNodePtr attribute = element->attributeForName(attributeName);
    if (!attribute)
        attribute = element->attributeForLocalNameURI(attributeName, URI);
    const QString location = attribute ? attribute->stringValue() : QString();
    if (location.isEmpty())
        return;
    const platform::URL target = QVParserResources::absoluteURL(location, m_URL);
    if (target.isNull())
        return;
    platform::Error error;
    QVSURLCache::sharedURLCache()->contentsOfURLEncodingUseCatalogBlockError(target, nullptr, true, false, &error,
                                                                             m_URL);
    if (error.isNull()) {
        m_includes.push_back(element);
        return;
    }
    if (!(m_parseOptions & QVParseOptionAnyInclude))
        return;
    qint64 line = -1;
    qint64 column = -1;
    const Range attributeRange = attribute->rangeAdjustedForDocument(nullptr);
    if (!lineColumnForRange(&line, &column, attributeRange))
        line = column = -1;
    const QString kind = localName.left(1).toUpper() + localName.mid(1) + QStringLiteral(" Error");
    addParseErrorWithKindFileLineColumnMessage(kind, QString(), line, column, error.localizedDescription());
}
