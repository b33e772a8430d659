// Kinds, option bits and error constants of the platform XML tree (XMLNode and its
// subclasses). The numbers are the platform's own: the node model stores and compares them,
// and option values such as 0x20004 or 0xFFF2001E are written as numbers in its callers.
#pragma once

#include <QString>
#include <QtGlobal>

namespace platform {

// Node kinds. Text covers CDATA sections and entity references kept by a parse.
enum class XMLNodeKind : quint64 {
    Invalid = 0,
    Document = 1,
    Element = 2,
    Attribute = 3,
    Namespace = 4,
    ProcessingInstruction = 5,
    Comment = 6,
    Text = 7,
    DTD = 8,
    EntityDeclaration = 9,
    AttributeDeclaration = 10,
    ElementDeclaration = 11,
    NotationDeclaration = 12,
};

// Kinds of DTD declarations (XMLDTDNode::DTDKind). 0 means "none" (a notation declaration).
enum class XMLDTDNodeKind : quint64 {
    None = 0,
    // Entity declarations.
    GeneralEntity = 1,    // internal general entity
    ParsedEntity = 2,     // external parsed general entity
    UnparsedEntity = 3,   // external unparsed entity (NDATA)
    ParameterEntity = 4,  // internal or external parameter entity
    PredefinedEntity = 5, // amp, lt, gt, quot, apos
    // Attribute declarations, by attribute type.
    CDATAAttribute = 6,
    IDAttribute = 7,
    IDRefAttribute = 8,
    IDRefsAttribute = 9,
    EntityAttribute = 10,
    EntitiesAttribute = 11,
    NMTokenAttribute = 12,
    NMTokensAttribute = 13,
    EnumerationAttribute = 14,
    NotationAttribute = 15,
    // Element declarations, by content kind.
    UndefinedElement = 16,
    EmptyElement = 17,
    AnyElement = 18,
    MixedElement = 19,
    ElementContent = 20,
};

// The output kind a document records (XMLDocument::documentContentKind). Stored only:
// serialisation is always XML.
enum class XMLDocumentContentKind : quint64 { XML = 0, XHTML = 1, HTML = 2, Text = 3 };

// Option bits for node creation, serialisation and document parsing. Bits not listed
// here are accepted and ignored.
namespace XMLNodeOptions {
constexpr quint64 None = 0;
constexpr quint64 IsCDATA = 1ULL << 0;             // a text node made by kind is a CDATA section
constexpr quint64 ExpandEmptyElement = 1ULL << 1;  // <a></a> (alone; with CompactEmptyElement: <a/>)
constexpr quint64 CompactEmptyElement = 1ULL << 2; // <a/> (also the default)
constexpr quint64 UseSingleQuotes = 1ULL << 3;     // ignored: attributes are always double-quoted
constexpr quint64 UseDoubleQuotes = 1ULL << 4;
constexpr quint64 TidyXML = 1ULL << 10;            // parse: keep what can be recovered of a malformed text
constexpr quint64 Validate = 1ULL << 13;           // parse: validate against the internal subset
constexpr quint64 PrettyPrint = 1ULL << 17;        // indent element-only content by four spaces
constexpr quint64 PreserveAll = 0xFFF0001EULL;     // preserve-everything group; the tree keeps what it has
}  // namespace XMLNodeOptions

// Errors of the XML tree: parse errors carry libxml2's error code, the others the codes below.
inline const QString XMLParserErrorDomain = QStringLiteral("NSXMLParserErrorDomain");
// userInfo keys of parse and validation errors: line and column of the first problem, and
// every problem as one "line:column: message" text.
inline const QString XMLErrorLineKey = QStringLiteral("XMLErrorLine");
inline const QString XMLErrorColumnKey = QStringLiteral("XMLErrorColumn");
inline const QString XMLErrorMessagesKey = QStringLiteral("XMLErrorMessages");

namespace XMLErrorCode {
constexpr qint64 XPathEvaluation = 1200;   // an XPath that does not compile or evaluate
constexpr qint64 XQueryNotSupported = 1201; // an expression that is not XPath 1.0
constexpr qint64 XSLT = 1202;              // a stylesheet that does not compile or run
constexpr qint64 Validation = 1203;        // a document that is not valid against its DTD
constexpr qint64 Unreadable = 1204;        // a file that cannot be read
}  // namespace XMLErrorCode

}  // namespace platform
