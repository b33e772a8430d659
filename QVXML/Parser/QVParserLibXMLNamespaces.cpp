// Namespace well-formedness of start tags. The parse reports elements without resolving
// their namespaces (our callbacks do that), so libxml2 never checks them: the problems its
// namespace-aware parse reports (an undeclared prefix, "xmlns:p=''", the reserved "xml" and
// "xmlns" names misused, one attribute named twice through two prefixes, a default namespace
// that is no URI or a relative one) are found here, with libxml2's words, levels and place,
// so that the parser and the formatter read a document alike.
#include "QVXML/Parser/QVParserLibXML.h"

#include "QVXML/Model/QVXMLElement.h"
#include "QVXML/Parser/QVParseErrors.h"
#include "platform/Format.h"
#include "platform/libxml/ParserContext.h"

#include <libxml/uri.h>

#include <cstring>
#include <optional>

using platform::Range;

namespace {

// Helpers of this file; their names are its own (files are compiled in batches).
constexpr char XMLNamespaceURI[] = "http://www.w3.org/XML/1998/namespace";
constexpr char XMLNSNamespaceURI[] = "http://www.w3.org/2000/xmlns/";

const char* nameText(const xmlChar* s)
{
    return reinterpret_cast<const char*>(s);
}

// The prefix of a qualified name, empty for none.
QByteArray prefixOfQualifiedName(const char* name)
{
    const char* colon = std::strchr(name, ':');
    return colon ? QByteArray(name, colon - name) : QByteArray();
}

const char* localPartOfQualifiedName(const char* name)
{
    const char* colon = std::strchr(name, ':');
    return colon ? colon + 1 : name;
}

bool isNamespaceDeclaration(const char* name)
{
    return std::strncmp(name, "xmlns", 5) == 0 && (name[5] == '\0' || name[5] == ':');
}

// Whether a start tag can have a namespace problem: a prefix or a declaration somewhere.
bool mentionsNamespaces(const char* name, const xmlChar** attributes)
{
    if (std::strchr(name, ':'))
        return true;
    for (int i = 0; attributes && attributes[i]; i += 2) {
        if (std::strchr(nameText(attributes[i]), ':') || isNamespaceDeclaration(nameText(attributes[i])))
            return true;
    }
    return false;
}

// Whether a declaration binds its prefix: libxml2 skips those it reports as errors.
bool declarationBinds(const QByteArray& prefix, const QByteArray& URI)
{
    if (prefix == "xml" || prefix == "xmlns" || URI == XMLNSNamespaceURI || URI == XMLNamespaceURI)
        return false;
    return !prefix.isEmpty() ? !URI.isEmpty() : true;
}

}  // namespace

// The URI bound to `prefix` (not empty) by `element`'s own declarations or an open element's.
std::optional<QByteArray> QVParserLibXML::namespaceURIForPrefix(const QVXMLElement* element,
                                                               const QByteArray& prefix) const
{
    if (prefix == "xml")
        return QByteArray(XMLNamespaceURI);
    const QString name = QString::fromUtf8(prefix);
    const auto declared = [&](const QVXMLElement* e) -> std::optional<QByteArray> {
        const QVXMLNodeList* declarations = e ? e->namespacesInternalAPI() : nullptr;
        if (!declarations)
            return std::nullopt;
        // The last binding declaration of the prefix, as libxml2 binds them in turn.
        std::optional<QByteArray> URI;
        for (const QVXMLNodePtr& declaration : *declarations) {
            if (declaration->name() != name)
                continue;
            const QByteArray value = declaration->stringValue().toUtf8();
            if (declarationBinds(prefix, value))
                URI = value;
        }
        return URI;
    };
    if (std::optional<QByteArray> URI = declared(element))
        return URI;
    for (auto open = m_elementStack.rbegin(); open != m_elementStack.rend(); ++open) {
        if (std::optional<QByteArray> URI = declared(open->get()))
            return URI;
    }
    return std::nullopt;
}

void QVParserLibXML::checkNamespaces(const QVXMLElement& element, const xmlChar* qualifiedName,
                                     const xmlChar** attributes)
{
    const char* const name = nameText(qualifiedName);
    if (!mentionsNamespaces(name, attributes))
        return;
    const char* const localName = localPartOfQualifiedName(name);
    if (const QVXMLNodeList* declarations = element.namespacesInternalAPI()) {
        for (const QVXMLNodePtr& declaration : *declarations) {
            const Range range = declaration->rangeAdjustedForDocument(nullptr);
            checkDeclaration(declaration->name().toUtf8(), declaration->stringValue().toUtf8(),
                             !declaration->name().isEmpty(), range.isNotFound() ? -1 : qint64(range.end()));
        }
    }
    // Each prefixed attribute: its prefix bound, and no earlier attribute of the same local
    // name in the same namespace.
    std::vector<std::pair<const char*, QByteArray>> resolved;  // local name, namespace URI
    for (int i = 0; attributes && attributes[i]; i += 2) {
        const char* const attribute = nameText(attributes[i]);
        const QByteArray prefix = prefixOfQualifiedName(attribute);
        if (isNamespaceDeclaration(attribute) || prefix.isEmpty())
            continue;
        const char* const local = localPartOfQualifiedName(attribute);
        const std::optional<QByteArray> URI = namespaceURIForPrefix(&element, prefix);
        if (!URI) {
            addNamespaceProblem(XML_ERR_ERROR, platform::format("Namespace prefix %s for %s on %s is not defined",
                                                                prefix.constData(), local, localName));
            continue;
        }
        for (const auto& [earlier, earlierURI] : resolved) {
            if (std::strcmp(earlier, local) == 0 && earlierURI == *URI) {
                addNamespaceProblem(XML_ERR_ERROR, platform::format("Namespaced Attribute %s in '%s' redefined",
                                                                    local, URI->constData()));
                break;
            }
        }
        resolved.emplace_back(local, *URI);
    }
    const QByteArray prefix = prefixOfQualifiedName(name);
    if (!prefix.isEmpty() && !namespaceURIForPrefix(&element, prefix))
        addNamespaceProblem(XML_ERR_ERROR, platform::format("Namespace prefix %s on %s is not defined",
                                                            prefix.constData(), localName));
}

// One declaration ("xmlns" when `prefixed` is false, else "xmlns:prefix") with its value,
// which ends at `end` (-1: unknown). libxml2 reports it where it has read the value.
void QVParserLibXML::checkDeclaration(const QByteArray& prefix, const QByteArray& URI, bool prefixed, qint64 end)
{
    const auto addProblem = [&](int level, const QString& message) { addNamespaceProblem(level, message, end); };
    if (!prefixed) {
        if (URI.isEmpty())
            return;
        if (xmlURIPtr uri = xmlParseURI(URI.constData())) {
            if (!uri->scheme)
                addProblem(XML_ERR_WARNING,
                                    platform::format("xmlns: URI %s is not absolute", URI.constData()));
            xmlFreeURI(uri);
        } else {
            addProblem(XML_ERR_ERROR, platform::format("xmlns: '%s' is not a valid URI", URI.constData()));
        }
        if (URI == XMLNamespaceURI)
            addProblem(XML_ERR_ERROR, QStringLiteral("xml namespace URI cannot be the default namespace"));
        else if (URI == XMLNSNamespaceURI)
            addProblem(XML_ERR_ERROR, QStringLiteral("reuse of the xmlns namespace name is forbidden"));
        return;
    }
    if (prefix == "xml") {
        if (URI != XMLNamespaceURI)
            addProblem(XML_ERR_ERROR, QStringLiteral("xml namespace prefix mapped to wrong URI"));
    } else if (URI == XMLNamespaceURI) {
        addProblem(XML_ERR_ERROR, QStringLiteral("xml namespace URI mapped to wrong prefix"));
    } else if (prefix == "xmlns") {
        addProblem(XML_ERR_ERROR, QStringLiteral("redefinition of the xmlns prefix is forbidden"));
    } else if (URI == XMLNSNamespaceURI) {
        addProblem(XML_ERR_ERROR, QStringLiteral("reuse of the xmlns namespace name is forbidden"));
    } else if (URI.isEmpty()) {
        addProblem(XML_ERR_ERROR, platform::format("xmlns:%s: Empty XML namespace is not allowed",
                                                            prefix.constData()));
    } else if (xmlURIPtr uri = xmlParseURI(URI.constData())) {
        xmlFreeURI(uri);
    } else {
        addProblem(XML_ERR_ERROR, platform::format("xmlns:%s: '%s' is not a valid URI", prefix.constData(),
                                                            URI.constData()));
    }
}

// A problem at `end` (a text index; -1: the end of the start tag being reported, where
// libxml2 stands), on the editor's line and libxml2's column (characters, not UTF-16
// units). Inside an entity's replacement text it stands at the reference that brought the
// text in.
void QVParserLibXML::addNamespaceProblem(int level, const QString& message, qint64 end)
{
    qint64 line = -1;
    qint64 column = -1;
    QString file = m_URL.absoluteString();
    const xmlParserCtxtPtr context = m_context ? m_context->context() : nullptr;
    if (insideExpansion()) {
        if (!lineColumnForRange(&line, &column, Range{m_outerEntityReferenceLocation, 0}))
            line = column = -1;
    } else if (context && context->input) {
        if (context->input->filename && *context->input->filename)
            file = QString::fromUtf8(context->input->filename);
        line = context->input->line;
        column = context->input->col;
        const qint64 here = consumedPosition();
        if (end >= 0 && end <= here)
            moveBack(here, end, line, column);
        qint64 editorLine = -1;
        if (context->inputNr <= 1
            && lineColumnForRange(&editorLine, nullptr, Range{quint64(end >= 0 && end <= here ? end : here), 0}))
            line = editorLine;
    }
    addParseErrorWithKindFileLineColumnMessage(QVParseErrors::kindForLevel(level), file.isEmpty() ? QString() : file,
                                               line, column, message);
}

// From libxml2's `line` and `column` at text index `from` to those at `to` (not after it).
void QVParserLibXML::moveBack(qint64 from, qint64 to, qint64& line, qint64& column) const
{
    const QStringView text(m_XMLString);
    const auto isLineEnd = [&](qint64 i) {
        return text[i] == u'\n' || (text[i] == u'\r' && (i + 1 >= text.size() || text[i + 1] != u'\n'));
    };
    bool crossed = false;
    for (qint64 i = from - 1; i >= to; --i) {
        if (isLineEnd(i)) {
            --line;
            crossed = true;
        } else if (!crossed && !text[i].isLowSurrogate()) {
            --column;
        }
    }
    if (!crossed)
        return;
    column = 1;
    for (qint64 i = to - 1; i >= 0 && !isLineEnd(i); --i)
        column += text[i].isLowSurrogate() ? 0 : 1;
}
