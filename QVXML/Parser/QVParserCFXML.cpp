/*
 * Builds the node model of an XML text from the events of platform::XMLEventParser.
 * parseAsDocumentKind() encodes the text and runs the parser, which calls back to create a
 * structure, attach it to its parent and end it. A structure is a std::any holding a model node,
 * or a string for character data, and addChild() and endStructure() decide by that type. Character
 * data gathers in m_currentElementText until addChild() makes a node of it.
 * m_previousParserLocation gives the next construct's start, so the create and end methods must
 * read it before createStructure() or endStructure() moves it on.
 */
#include "QVXML/Parser/QVParserCFXML.h"

#include "QVServices/QVErrorRecoveryAttempter.h"
#include "QVServices/QVSEncodingUtils.h"
#include "QVServices/QVSLog.h"
#include "QVXML/Model/QVXMLDTD.h"
#include "QVXML/Model/QVXMLDTDNode.h"
#include "QVXML/Model/QVXMLElement.h"
#include "QVXML/Model/QVXMLTextNode.h"
#include "QVXML/Parser/QVParseErrors.h"
#include "QVXML/Parser/QVParserConstants.h"
#include "QVXML/Parser/QVParserLibXML.h"
#include "QVXML/Parser/QVParserResources.h"
#include "platform/StringEncoder.h"

using platform::Range;
using platform::XMLEventNode;
using platform::XMLEventParser;

QVParserCFXML::QVParserCFXML(QVXMLRef<QVXMLDocument> document, const platform::URL& URL)
    : QVParser(std::move(document), URL, -1, nullptr)
{
}

QVParserCFXML::~QVParserCFXML() = default;

// --- The parse -------------------------------------------------------------------------------

bool QVParserCFXML::parseAsDocumentKind(const QString& text, const QVXMLDocumentKind*)
{
    QVLog(QVLogLevelInformation, "starting...");
    // The text is set first because the callbacks look for brackets and keywords in m_XMLString.
    // The old error is cleared before encodeText() can record one, and because handle_error()
    // records a problem just when none is there yet.
    setXMLString(text);
    setParseError(platform::Error());
    // UTF-8 is the default handed in for a text whose declaration settles nothing. The same value
    // encodes the bytes and is passed to the parser, so both sides agree on how to read them.
    const platform::StringEncoding encoding =
        QVSEncodingUtils::encodingFromXMLDeclarationWithStringDefaultEncoding(text, platform::UTF8StringEncoding);
    QVLog(QVLogLevelInformation, "converting xml string to %@ for parsing...",
          QVSEncodingUtils::charSetNameForNSStringEncoding(encoding));
    QByteArray bytes;
    if (!encodeText(text, encoding, &bytes))
        return false;
    XMLEventParser::Callbacks callbacks;
    callbacks.createStructure = &QVParserCFXML::create_structure;
    callbacks.addChild = &QVParserCFXML::add_child;
    callbacks.endStructure = &QVParserCFXML::end_structure;
    callbacks.handleError = &QVParserCFXML::handle_error;
    // `this` travels as `info`, which the static callbacks cast back to QVParserCFXML*, so no
    // other type may be passed here.
    XMLEventParser parser(dataForDataUsingEncoding(bytes, encoding), encoding, callbacks, this);
    const bool parsed = parser.parse();
    QVLog(QVLogLevelInformation, "done.");
    return parsed;
}

// The event parser reads one blank past the text.
bool QVParserCFXML::encodeText(const QString& text, platform::StringEncoding encoding, QByteArray* bytes)
{
    if (platform::encodeStrictly(text + QLatin1Char(' '), encoding, bytes))
        return true;
    // After this failure parseAsDocumentKind() returns before an event parser exists, so no
    // callback runs and m_document stays as it was.
    QVParseErrors::addEncodingError(m_parseError, text, encoding, "xml");
    return false;
}

qint64 QVParserCFXML::CFXMLParserGetLocation(const XMLEventParser& parser) const
{
    // The added blank lets the parser's place run beyond the text. The cap keeps L - 1, which
    // serves as the end of ranges, inside it: for 20 characters L is at most 21, so a range ends
    // at 20 at the latest.
    return qMin<qint64>(parser.location(), m_XMLString.size() + 1);
}

QByteArray QVParserCFXML::dataForDataUsingEncoding(const QByteArray& data, platform::StringEncoding)
{
    return data;
}

// --- Event callbacks -------------------------------------------------------------------------

XMLEventParser::Structure QVParserCFXML::create_structure(XMLEventParser& parser, const XMLEventNode& node, void* info)
{
    return static_cast<QVParserCFXML*>(info)->createStructure(parser, node);
}

void QVParserCFXML::add_child(XMLEventParser&, const Structure& parent, const Structure& child, void* info)
{
    static_cast<QVParserCFXML*>(info)->addChild(parent, child);
}

void QVParserCFXML::end_structure(XMLEventParser& parser, const Structure& node, void* info)
{
    static_cast<QVParserCFXML*>(info)->endStructure(parser, node);
}

bool QVParserCFXML::handle_error(XMLEventParser& parser, int, void* info)
{
    auto* self = static_cast<QVParserCFXML*>(info);
    const qint64 location = self->CFXMLParserGetLocation(parser);
    const QString message = platform::format("%@ on line %d, character %ld", parser.errorDescription(),
                                             int(parser.lineNumber()), long(location));
    QVLogFunction(QVLogLevelInformation, "error parsing xml string: %@", message);
    // An error that arrives while one is already recorded is logged but not kept.
    if (self->parseError().isNull())
        self->addParseErrorWithKindFileLineColumnMessage(QStringLiteral("Parse Error"), QString(), parser.lineNumber(),
                                                         location - 1, message);
    return false;
}

// Stores the result of the matching method in a std::any, which remembers the exact type.
// addChild() and endStructure() test for QVXMLNodePtr and QString, so a new case must return one
// of these two; a reference to a derived node type would match neither.
XMLEventParser::Structure QVParserCFXML::createStructure(XMLEventParser& parser, const XMLEventNode& node)
{
    Structure structure;
    switch (node.type) {
    case XMLEventNode::Document: structure = cfParserDidStartDocument(parser, node); break;
    case XMLEventNode::Element: structure = cfParserDidStartElement(parser, node); break;
    case XMLEventNode::ProcessingInstruction: structure = cfParserFoundProcessingInstruction(parser, node); break;
    case XMLEventNode::Comment: structure = cfParserFoundComment(parser, node); break;
    case XMLEventNode::Text: structure = cfParserFoundText(parser, node); break;
    case XMLEventNode::CDATASection: structure = cfParserFoundCDATA(parser, node); break;
    case XMLEventNode::EntityReference: structure = cfParserFoundEntityReference(parser, node); break;
    case XMLEventNode::DocumentType: structure = cfParserDidStartDocumentType(parser, node); break;
    case XMLEventNode::ElementTypeDeclaration: structure = cfParserFoundElementTypeDeclaration(parser, node); break;
    case XMLEventNode::AttributeListDeclaration: structure = cfParserFoundAttributeListDeclaration(parser, node); break;
    case XMLEventNode::Whitespace: break;
    default: QVLog(QVLogLevelInformation, "found unknown node type: %ld", long(node.type)); break;
    }
    // A null node makes no structure.
    if (const auto* made = std::any_cast<QVXMLNodePtr>(&structure); made && !*made)
        structure.reset();
    // Moved on after the switch because the methods called there still need the old value as their
    // construct's start. With L = 18 it becomes 17, where the next construct begins.
    m_previousParserLocation = CFXMLParserGetLocation(parser) - 1;
    return structure;
}

void QVParserCFXML::addChild(const Structure& parent, const Structure& child)
{
    // A null holder means that the parent carries no node; the child is then dropped.
    const auto* holder = std::any_cast<QVXMLNodePtr>(&parent);
    if (const auto* node = std::any_cast<QVXMLNodePtr>(&child)) {
        // A DTD takes the document's DTD slot instead of joining the children, and is dropped when
        // the parent is not a document.
        if (auto DTD = QVXMLNodeAs<QVXMLDTD>(*node)) {
            if (auto* document = holder ? QVXMLNodeAs<QVXMLAbstractDocument>(holder->get()) : nullptr)
                document->setDTD(DTD);
        } else if (holder) {
            (*holder)->addChild(*node);
        }
        return;
    }
    if (std::any_cast<QString>(&child)) {
        // The string in `child` merely signals that text was found: the node gets its value and
        // range from the pending fields filled by cfParserFoundText(). Empty text makes no node.
        // The count goes up here because cfParserFoundText() creates no node.
        if (m_hasCurrentElementText && !m_currentElementText.isEmpty() && holder) {
            const QVXMLRef<QVXMLTextNode> text = QVXMLNode::textWithStringValue(m_currentElementText);
            text->setRangeUnadjustedForDocument(m_currentElementTextRange, nullptr);
            (*holder)->addChild(text);
            ++m_nodeCount;
        }
        // Cleared whether or not a node was made, so that unused text cannot run on into the next
        // one.
        dropPendingText();
        return;
    }
    QVReportInternalError("Unhandled node type!");
}

// Elements and DTDs get their full range here, since their end is unknown when they start. The
// node is used without a null check, which relies on createStructure() emptying a structure whose
// node is null. A text structure holds a string, so it just moves the location on.
void QVParserCFXML::endStructure(XMLEventParser& parser, const Structure& structure)
{
    if (const auto* node = std::any_cast<QVXMLNodePtr>(&structure)) {
        const QVXMLNodeKind kind = (*node)->kind();
        switch (kind) {
        case QVXMLNodeKind::Document: cfParserDidEndDocument(parser, *node); break;
        case QVXMLNodeKind::Element: cfParserDidEndElement(parser, *node); break;
        case QVXMLNodeKind::DTD: cfParserDidEndDocumentType(parser, *node); break;
        case QVXMLNodeKind::ProcessingInstruction:
        case QVXMLNodeKind::Comment:
        case QVXMLNodeKind::Text:
        case QVXMLNodeKind::EntityDeclaration:
        case QVXMLNodeKind::AttributeDeclaration:
        case QVXMLNodeKind::ElementDeclaration:
        case QVXMLNodeKind::NotationDeclaration: break;
        default:
            QVLog(QVLogLevelInformation, "unexpected QVXMLNode kind: %lu/%@", static_cast<unsigned long>(kind),
                  (*node)->description());
            break;
        }
    }
    m_previousParserLocation = CFXMLParserGetLocation(parser) - 1;
}

// --- Nodes -----------------------------------------------------------------------------------

QVXMLNodePtr QVParserCFXML::placed(const QVXMLNodePtr& node, XMLEventParser& parser)
{
    // With a previous location of 10 and L = 18, the end is 17 and the range {10, 7}. The clamps
    // are needed because ranges are unsigned: a start of -1 or a negative length would wrap to a
    // huge number.
    const qint64 end = CFXMLParserGetLocation(parser) - 1;
    const qint64 start = qMax<qint64>(m_previousParserLocation, 0);
    node->setRangeUnadjustedForDocument(Range{quint64(start), quint64(qMax<qint64>(end - start, 0))}, nullptr);
    ++m_nodeCount;
    return node;
}

QVXMLNodePtr QVParserCFXML::cfParserDidStartDocument(XMLEventParser&, const XMLEventNode&)
{
    // The new document replaces the parser's current one, so later methods that use m_document
    // reach this one. The count starts at 1 for the document itself, and text left pending by an
    // earlier parse is dropped.
    QVXMLRef<QVXMLDocument> document = QVXMLDocument::document();
    document->setOriginalURL(m_URL);
    document->setOriginalXMLString(m_XMLString);
    document->setDocumentContentKind(platform::XMLDocumentContentKind::XML);
    setDocument(document);
    m_nodeCount = 1;
    m_previousParserLocation = -1;
    dropPendingText();
    return document;
}

void QVParserCFXML::cfParserDidEndDocument(XMLEventParser&, const QVXMLNodePtr&)
{
}

QVXMLNodePtr QVParserCFXML::cfParserDidStartElement(XMLEventParser& parser, const XMLEventNode& node)
{
    // Without an element the result is null, which createStructure() turns into an empty
    // structure.
    const QVXMLRef<QVXMLElement> element = QVXMLElement::elementWithName(node.string);
    if (!element)
        return nullptr;
    for (const auto& [name, value] : node.attributes)
        element->addAttribute(QVXMLNode::attributeWithNameStringValue(name, value));
    // The tag ends at L - 2, or at L - 1 when its ">" stands at L - 2.
    const qint64 location = CFXMLParserGetLocation(parser);
    // For "<a>" at 0 with L = 4, the character at 2 is ">", so the tag ends at 3, one past its
    // bracket.
    const qint64 end = location >= 2 && location - 2 < m_XMLString.size() && m_XMLString[location - 2] == u'>'
        ? location - 1
        : location - 2;
    // Searching backwards finds the tag's own bracket, since XML forbids a raw "<" in attribute
    // values. The test of `end` matters because Qt reads a start index of -1 as the last character
    // and would search the whole text.
    const qint64 start = end > 0 ? m_XMLString.lastIndexOf(u'<', end - 1) : -1;
    if (start >= 0) {
        // The length stays 0 until cfParserDidEndElement() knows where the element ends.
        element->setRangeUnadjustedForDocument(Range{quint64(start), 0}, nullptr);
        element->setOpeningTagRangeUnadjustedForDocument(Range{quint64(start), quint64(end - start)}, nullptr);
    }
    ++m_nodeCount;
    return element;
}

void QVParserCFXML::cfParserDidEndElement(XMLEventParser& parser, const QVXMLNodePtr& node)
{
    auto* element = QVXMLNodeAs<QVXMLElement>(node.get());
    if (!element)
        return;
    // The opening tag's location anchors everything below. For "<a>x</a>" at 0 and L = 9, the end
    // is 8, the element's range {0, 8} and the closing tag, found by its last "<", {4, 4}.
    const Range opening = element->openingTagRangeAdjustedForDocument(nullptr);
    if (opening.isNotFound())
        return;
    const qint64 end = CFXMLParserGetLocation(parser) - 1;
    // The subtraction below is unsigned, so an end before the opening tag has to stop here.
    if (end < qint64(opening.location))
        return;
    element->setRangeUnadjustedForDocument(Range{opening.location, quint64(end) - opening.location}, nullptr);
    const qint64 lt = end > 0 ? m_XMLString.lastIndexOf(u'<', end - 1) : -1;
    // The comparison is signed, so it also catches the -1 of a failed search.
    if (lt < qint64(opening.location))
        return;
    const Range closing{quint64(lt), quint64(end - lt)};
    element->setClosingTagRangeUnadjustedForDocument(closing, nullptr);
    // An empty-element tag has no second tag, so the search finds the opening one again. With
    // "<a/>" at 0 and L = 5 at both events, both ranges are {0, 4} and the element counts as
    // self-closing.
    element->setSelfClosing(closing == opening);
}

QVXMLNodePtr QVParserCFXML::cfParserFoundProcessingInstruction(XMLEventParser& parser, const XMLEventNode& event)
{
    // Placed before the name is examined, so the XML declaration gets a range and is counted too.
    // It does not become a child: the document takes it through setXMLProcessingInstruction() and
    // the method returns null.
    const QVXMLNodePtr node =
        placed(QVXMLNode::processingInstructionWithNameStringValue(event.string, event.data), parser);
    // Data that gives no pairs leaves the map empty. A QMap is sorted by key, so the attributes
    // follow their names and not the text: href comes before type.
    const QMap<QString, QString> pairs = parseAttributes(event.data).value_or(QMap<QString, QString>());
    if (event.string != QVXMLDeclarationXMLString) {
        QVXMLNodeArray attributes;
        for (auto it = pairs.cbegin(); it != pairs.cend(); ++it)
            attributes.push_back(QVXMLNode::attributeWithNameStringValue(it.key(), it.value()));
        node->setAttributes(attributes);
        return node;
    }
    if (m_document) {
        if (pairs.contains(QVXMLDeclarationVersionString))
            m_document->setVersion(pairs.value(QVXMLDeclarationVersionString));
        if (pairs.contains(QVXMLDeclarationEncodingString))
            m_document->setCharacterEncoding(pairs.value(QVXMLDeclarationEncodingString));
        // Set in each case, unlike version and encoding: a declaration without the word, or with a
        // value other than "yes", gives false.
        m_document->setStandalone(pairs.value(QVXMLDeclarationStandaloneString) == QVXMLDeclarationYesString);
        m_document->setXMLProcessingInstruction(node);
        QVXMLNode::setDocumentForProcessingInstruction(m_document.get(), node.get());
    }
    return nullptr;
}

QString QVParserCFXML::cfParserFoundText(XMLEventParser& parser, const XMLEventNode& event)
{
    const qint64 end = CFXMLParserGetLocation(parser) - 1;
    // The start is fixed by the first piece and the length measured anew for each one: from 3, a
    // piece with L = 9 gives {3, 5}, and another with L = 12 before a flush gives {3, 8}.
    if (!m_hasCurrentElementText || m_currentElementText.isEmpty())
        m_currentElementTextRange = Range{quint64(qMax<qint64>(m_previousParserLocation, 0)), 0};
    m_hasCurrentElementText = true;
    m_currentElementText += event.string;
    m_currentElementTextRange.length = quint64(qMax<qint64>(end - qint64(m_currentElementTextRange.location), 0));
    return event.string;
}

QVXMLNodePtr QVParserCFXML::cfParserFoundCDATA(XMLEventParser& parser, const XMLEventNode& event)
{
    // CDATA bypasses the pending text and gets a flagged text node of its own.
    return placed(QVXMLNode::textWithStringValueIsCDATA(event.string, true), parser);
}

QVXMLNodePtr QVParserCFXML::cfParserFoundEntityReference(XMLEventParser& parser, const XMLEventNode& event)
{
    // A predefined name gives its character, so "lt" becomes "<". Other names are not looked up
    // and serve as the text themselves: "copy" gives "copy".
    const QString text = QVXMLPredefinedEntityCharacters.value(event.string, event.string);
    return placed(QVXMLNode::textWithStringValue(text), parser);
}

QVXMLNodePtr QVParserCFXML::cfParserFoundComment(XMLEventParser& parser, const XMLEventNode& event)
{
    return placed(QVXMLNode::commentWithStringValue(event.string), parser);
}

// The DOCTYPE's own DTD is read through the resource cache, which follows only the schemes
// it allows and never waits for a download here: until it has the DTD, the node is empty.
QVXMLNodePtr QVParserCFXML::cfParserDidStartDocumentType(XMLEventParser& parser, const XMLEventNode& event)
{
    QVXMLRef<QVXMLDTD> DTD;
    if (!event.systemID.isNull()) {
        const platform::URL url = QVParserResources::absoluteURL(event.systemID, m_URL);
        if (!url.isNull()) {
            // Removing the ranges leaves the loaded nodes without a place in this text, which is
            // how cfParserDidEndDocumentType() later recognises them.
            DTD = QVParserLibXML::loadExternalDTD(url, m_URL, nullptr);
            if (DTD)
                DTD->removeRanges();
        }
        if (!DTD)
            DTD = QVXMLDTD::DTD();
        // An identifier that yields no URL is kept as written; otherwise the absolute form is
        // stored, even when the DTD is still empty.
        DTD->setSystemID(url.isNull() ? event.systemID : url.absoluteString());
    } else {
        DTD = QVXMLDTD::DTD();
    }
    DTD->setRootDocument(m_document.get());
    DTD->setName(event.string);
    if (!event.publicID.isNull())
        DTD->setPublicID(event.publicID);
    return placed(DTD, parser);
}

void QVParserCFXML::cfParserDidEndDocumentType(XMLEventParser& parser, const QVXMLNodePtr& node)
{
    const Range range = node->rangeAdjustedForDocument(nullptr);
    if (range.isNotFound())
        return;
    const qint64 end = CFXMLParserGetLocation(parser) - 1;
    // Keeps the start given by placed() and stretches the length to the DOCTYPE's end: {22, 10}
    // with L = 61 becomes {22, 38}.
    const Range whole{range.location, quint64(qMax<qint64>(end - qint64(range.location), 0))};
    node->setRangeUnadjustedForDocument(whole, nullptr);
    for (const QVXMLNodePtr& child : node->children().value_or(QVXMLNodeArray())) {
        // Children without a place of their own take the whole DOCTYPE's range, while declarations
        // of the internal subset keep the one declaration() gave them.
        if (child->rangeAdjustedForDocument(nullptr).isNotFound())
            child->setRangeUnadjustedForDocument(whole, nullptr);
    }
}

QVXMLNodePtr QVParserCFXML::declaration(XMLEventParser& parser, const QString& keyword, const char* notFound)
{
    const qint64 from = qMax<qint64>(m_previousParserLocation, 0);
    const qint64 end = CFXMLParserGetLocation(parser) - 1;
    // The previous location may lie before the declaration, for instance on white space, so the
    // keyword marks the true start. Found at 24 with L = 61, it gives the range {24, 36}.
    const qint64 start = m_XMLString.indexOf(keyword, from);
    // A match reaching past the end belongs to later text: "<!ELEMENT" has 9 characters, so found
    // at 58 with an end of 60 it is rejected.
    if (start < 0 || start + keyword.size() > end) {
        QVReportInternalError("%s", notFound);
        return nullptr;
    }
    const QVXMLRef<QVXMLDTDNode> node = QVXMLDTDNode::DTDNodeWithXMLString(m_XMLString.mid(start, end - start));
    if (!node)
        return nullptr;
    node->setRangeUnadjustedForDocument(Range{quint64(start), quint64(end - start)}, nullptr);
    node->setRootDocument(m_document.get());
    ++m_nodeCount;
    return node;
}

QVXMLNodePtr QVParserCFXML::cfParserFoundElementTypeDeclaration(XMLEventParser& parser, const XMLEventNode&)
{
    return declaration(parser, QStringLiteral("<!ELEMENT"), "Couldn't locate start of element declaration!");
}

QVXMLNodePtr QVParserCFXML::cfParserFoundAttributeListDeclaration(XMLEventParser& parser, const XMLEventNode&)
{
    return declaration(parser, QStringLiteral("<!ATTLIST"), "Couldn't locate start of attribute list declaration!");
}
