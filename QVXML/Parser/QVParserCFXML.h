// A second back-end of the parser class cluster: it builds the node model from the events
// of an event parser (platform::XMLEventParser) instead of libxml2's callbacks. Nothing
// selects it (creating a QVParser gives the libxml2 parser) and its entry point is its own
// parseAsDocumentKind(), not the cluster's. It loads no DTD beyond the DOCTYPE's own (from
// the resource cache, without waiting), resolves no entity and cannot be cancelled.
//
// Ranges come from the event parser's location L (one past the end of the construct being
// reported, plus one) and the location of the previous structure event P (kept in the base
// class's m_previousParserLocation as that location less one): a construct found whole
// spans (P, L - 1 - P); an element's tags are found from its brackets. Ranges are stored
// unadjusted and without a document.
//
// Threads: one parse at a time per object, on the caller's thread.
#pragma once

#include "QVXML/Model/QVXMLNodeRef.h"
#include "QVXML/Parser/QVParser.h"
#include "platform/StringEncoding.h"
#include "platform/xmlevents/XMLEventParser.h"

#include <QByteArray>

class QVParserCFXML : public QVParser {
public:
    QVParserCFXML(QVXMLRef<QVXMLDocument> document, const platform::URL& URL);
    ~QVParserCFXML() override;

    // Parses `text` (the kind is not read). True when the event parser finished without an
    // error; false also when the text cannot be written in its declared encoding (an
    // "Encoding Error" problem).
    bool parseAsDocumentKind(const QString& text, const QVXMLDocumentKind* kind);

    // The event parser's location, at most the text's length plus 1.
    qint64 CFXMLParserGetLocation(const platform::XMLEventParser& parser) const;
    // The bytes handed to the event parser: `data` unchanged.
    static QByteArray dataForDataUsingEncoding(const QByteArray& data, platform::StringEncoding encoding);

    // One operation per event. Those that start or find a node give the model node (or
    // null); foundText gives the event's text, which addChild then turns into a text node.
    QVXMLNodePtr cfParserDidStartDocument(platform::XMLEventParser& parser, const platform::XMLEventNode& node);
    void cfParserDidEndDocument(platform::XMLEventParser& parser, const QVXMLNodePtr& document);
    QVXMLNodePtr cfParserDidStartElement(platform::XMLEventParser& parser, const platform::XMLEventNode& node);
    void cfParserDidEndElement(platform::XMLEventParser& parser, const QVXMLNodePtr& element);
    QVXMLNodePtr cfParserFoundProcessingInstruction(platform::XMLEventParser& parser,
                                                    const platform::XMLEventNode& node);
    QString cfParserFoundText(platform::XMLEventParser& parser, const platform::XMLEventNode& node);
    QVXMLNodePtr cfParserFoundCDATA(platform::XMLEventParser& parser, const platform::XMLEventNode& node);
    QVXMLNodePtr cfParserFoundEntityReference(platform::XMLEventParser& parser, const platform::XMLEventNode& node);
    QVXMLNodePtr cfParserFoundComment(platform::XMLEventParser& parser, const platform::XMLEventNode& node);
    QVXMLNodePtr cfParserDidStartDocumentType(platform::XMLEventParser& parser, const platform::XMLEventNode& node);
    void cfParserDidEndDocumentType(platform::XMLEventParser& parser, const QVXMLNodePtr& DTD);
    QVXMLNodePtr cfParserFoundElementTypeDeclaration(platform::XMLEventParser& parser,
                                                     const platform::XMLEventNode& node);
    QVXMLNodePtr cfParserFoundAttributeListDeclaration(platform::XMLEventParser& parser,
                                                       const platform::XMLEventNode& node);

private:
    using Structure = platform::XMLEventParser::Structure;

    static Structure create_structure(platform::XMLEventParser& parser, const platform::XMLEventNode& node, void* info);
    static void add_child(platform::XMLEventParser& parser, const Structure& parent, const Structure& child,
                          void* info);
    static void end_structure(platform::XMLEventParser& parser, const Structure& node, void* info);
    static bool handle_error(platform::XMLEventParser& parser, int errorCode, void* info);

    Structure createStructure(platform::XMLEventParser& parser, const platform::XMLEventNode& node);
    void addChild(const Structure& parent, const Structure& child);
    void endStructure(platform::XMLEventParser& parser, const Structure& node);
    // The node made for a construct found whole: its range (P, L - 1 - P), counted.
    QVXMLNodePtr placed(const QVXMLNodePtr& node, platform::XMLEventParser& parser);
    // A declaration from the text between `keyword` (searched from P) and L - 1.
    QVXMLNodePtr declaration(platform::XMLEventParser& parser, const QString& keyword, const char* notFound);
    bool encodeText(const QString& text, platform::StringEncoding encoding, QByteArray* bytes);
};
