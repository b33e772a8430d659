// The document node that a parse produces: the root of the live node tree of one XML or DTD
// text. Beyond the platform document it keeps what the parse knew and what the editor needs
// afterwards: the URL and text it was parsed from, the XML declaration as a processing
// instruction, the edit log that keeps every node's range current, the grammar
// specification that applies to it, the schema locations it names, a cached node count, the
// length limit of display names, and tables that let all nodes share one copy of equal
// names and values.
//
// How documents are made:
// - the parser makes an empty document (document()), fills it through the node operations
//   (factories, addChild, setDTD, setRange... with this document) and hands it over;
// - documentWithNSXMLDocument() builds the model over a platform tree built elsewhere;
// - documentWithXMLStringOptionsError() parses a text through the parser installed with
//   setParser() (the parser library installs itself at start-up).
//
// Threads: built on the thread that parses it, then used by one thread at a time; the log,
// the intern tables and the caches take no lock.
#pragma once

#include "QVXML/Model/QVRangeAdjustments.h"
#include "QVXML/Model/QVStoredRange.h"
#include "QVXML/Model/QVXMLAbstractDocument.h"
#include "QVXML/Model/QVXMLNodeRef.h"
#include "QVXML/Model/QVXMLStringAttributeLink.h"
#include "platform/StringEncoding.h"
#include "platform/URL.h"

#include <QHash>
#include <QMap>

class QVXMLSpecification;

// What a text is parsed as.
enum QVXMLDocumentKind : qint32 { QVXMLDocumentKindDetect = 0, QVXMLDocumentKindXML = 1, QVXMLDocumentKindDTD = 2 };

class QVXMLDocument : public QVXMLAbstractDocument {
public:
    // Option bits of documentWithXMLStringOptionsError.
    static constexpr quint64 OptionXInclude = 0x10000;      // process XInclude elements
    static constexpr quint64 OptionKeepOnErrors = 0x400;    // the document even when the text has errors

    // A new empty document, as the parser starts one.
    QVXMLDocument();
    // An empty model around an existing platform document, whose content the tree builder
    // wraps (see documentWithNSXMLDocument).
    explicit QVXMLDocument(platform::XMLRef<platform::XMLNode> document);
    ~QVXMLDocument() override;

    static QVXMLRef<QVXMLDocument> document();
    // The model over an existing platform document (a tree built or parsed elsewhere):
    // every platform node gets its model node (elements, texts, DTD and declarations in
    // their classes), without ranges. Null for a node that is not a document.
    static QVXMLRef<QVXMLDocument> documentWithNSXMLDocument(platform::XMLRef<platform::XMLNode> document);

    // Parses `text` as XML; the document, or null and the parser's accumulated error (with
    // OptionKeepOnErrors the document and the error). Until a parser is installed: null and
    // an error saying so.
    static QVXMLRef<QVXMLDocument> documentWithXMLStringOptionsError(const QString& text, quint64 options,
                                                                     platform::Error* error);

    // The parser seam: the parser library installs itself at start-up. It parses `text`
    // (taken to come from `url`, which may be null) as `kind`, with its own option bits
    // (1: XInclude), resolving external resources; it answers the document it built
    // (possibly partial) and writes its accumulated error, or nothing for a clean parse.
    using Parser =
        std::function<QVXMLRef<QVXMLDocument>(const QString& text, const platform::URL& url, QVXMLDocumentKind kind,
                                              quint64 parserOptions, platform::Error* error)>;
    static void setParser(Parser parser);
    static Parser parser();
    static constexpr quint64 ParserOptionXInclude = 1;

    // --- What the parse knew ------------------------------------------------------------
    const platform::URL& originalURL() const { return m_originalURL; }
    void setOriginalURL(const platform::URL& url) { m_originalURL = url; }
    void setOriginalXMLString(const QString& text) { m_originalXMLString = text; }
    // The parsed text; without one, the platform's serialisation when `fallBack` is set,
    // else a null string.
    QString originalXMLStringFallingBackToGeneratedXMLString(bool fallBack) const;
    // The encoding the document declares (its characterEncoding), UTF-8 when it declares none.
    platform::StringEncoding stringEncoding() const;
    // The XML declaration as a processing instruction (outside the tree); tied to this
    // document through the class-wide map of processing instructions by the parser.
    QVXMLNodePtr XMLProcessingInstruction() const { return m_XMLProcessingInstruction; }
    void setXMLProcessingInstruction(const QVXMLNodePtr& declaration) { m_XMLProcessingInstruction = declaration; }
    QVXMLStringAttributeLink attributeLink() const override { return m_link; }
    const std::optional<QVariantMap>& includes() const { return m_includes; }
    void setIncludes(const std::optional<QVariantMap>& includes) { m_includes = includes; }
    QVXMLDocumentKind documentKind() const { return m_documentKind; }
    void setDocumentKind(QVXMLDocumentKind kind) { m_documentKind = kind; }

    // --- Edit log and ranges ------------------------------------------------------------
    // Appends one record per text change (location, signed change in length); a change of 0
    // is ignored. The log is made on first use.
    void addRangeAdjustment(const QVRange& adjustment);
    const QVRangeAdjustments* rangeAdjustments() const { return m_rangeAdjustments.get(); }
    // A range of another document (or of none) is first bound to this one (stamp 0 without a
    // log, unset with one), then mapped through the log.
    QVRange adjustedRangeForRangeMergeOnOverlapAtStartMergeOnOverlapAtEnd(QVRange range, bool atStart, bool atEnd) const
    {
        range = boundToThisDocument(range);
        if (!m_rangeAdjustments)
            return range;
        return m_rangeAdjustments->adjustedRangeForRangeMergeOnOverlapAtStartMergeOnOverlapAtEnd(range, atStart, atEnd);
    }
    // The same binding, then stamped with the log's next record number (the merge flags
    // play no part in stamping).
    QVRange unadjustedRangeForRangeMergeOnOverlapAtStartMergeOnOverlapAtEnd(QVRange range, bool, bool) const
    {
        range = boundToThisDocument(range);
        if (m_rangeAdjustments)
            range.firstAdjustment = static_cast<qint32>(m_rangeAdjustments->nextAdjustment());
        return range;
    }
    // The same two mappings for a node's stored record: the first reads it in the current
    // text (as adjustedRangeForRange... does with the record as a QVRange); the second binds
    // and stamps the record in place (as unadjustedRangeForRange... does).
    QVRange adjustedStoredRange(const QVStoredRange& stored, bool atStart, bool atEnd) const
    {
        QVRange range = QVMakeRange(stored.location(), stored.length);
        if (stored.documentSerial == m_serial) {
            range.document = this;
            range.firstAdjustment = stored.firstAdjustment;
        }
        return adjustedRangeForRangeMergeOnOverlapAtStartMergeOnOverlapAtEnd(range, atStart, atEnd);
    }
    void stampStoredRange(QVStoredRange& stored) const
    {
        const bool bound = stored.documentSerial == m_serial;
        stored.documentSerial = m_serial;
        if (m_rangeAdjustments)
            stored.firstAdjustment = static_cast<qint32>(m_rangeAdjustments->nextAdjustment());
        else if (!bound)
            stored.firstAdjustment = 0;
    }

    // A number no other document of this process has: stored ranges name their document by
    // it. 0 is none.
    quint32 serial() const { return m_serial; }
    static quint32 serialOf(const QVXMLDocument* document) { return document ? document->m_serial : 0; }
    // The live document of that serial; null for 0 and for a document that went.
    static QVXMLDocument* documentWithSerial(quint32 serial);
    quint64 adjustedLocationForLocationMergeOnOverlapAtStartMergeOnOverlapAtEnd(quint64 location, bool atStart,
                                                                                bool atEnd) const;
    quint64 unadjustedLocationForLocationMergeOnOverlapAtStartMergeOnOverlapAtEnd(quint64 location, bool atStart,
                                                                                  bool atEnd) const;
    // The document's own range merges at both ends.
    bool mergeOnOverlapAtStart() const override { return true; }
    bool mergeOnOverlapAtEnd() const override { return true; }
    void dumpRangeAdjustments() const;

    // --- Outline children: the XML declaration, the DTD, then the children ---------------
    quint64 allChildCount() const override;
    QVXMLNodeArray allChildren() const override;
    QVXMLNodePtr objectInAllChildrenAtIndex(quint64 index) const override;
    // Removes the outline child at `index`: the XML declaration, the DTD or a child.
    void removeObjectFromAllChildrenAtIndex(quint64 index);

    // The base operation, then an element is bound to this document (documentDidChangeTo).
    void addChild(const QVXMLNodePtr& child) override;
    void setRootElement(const QVXMLRef<QVXMLElement>& root) override;

    // --- Grammar and schema locations ---------------------------------------------------
    // Namespace name to schema URL from the root element's schemaLocation and
    // noNamespaceSchemaLocation attributes ("" for no namespace).
    QMap<QString, platform::URL> schemaURLs() const;
    // The entry for the root element's namespace, else for "".
    platform::URL schemaURL() const;
    // The stored specification while it still applies, else a new one (stored).
    std::shared_ptr<QVXMLSpecification> XMLSpecification();
    // The stored specification while it still applies, else none (a stale one is dropped).
    std::shared_ptr<QVXMLSpecification> XMLSpecificationIfAvailable();
    std::shared_ptr<QVXMLSpecification> XMLSpecificationWithUpdatedDocumentXMLString(const QString& text);
    void setXMLSpecification(const std::shared_ptr<QVXMLSpecification>& specification);
    // Validation against the document's specification.
    bool validateAndReturnError(platform::Error* error) override;
    // A parsed DTD text: a DTD, no XML declaration, no root element.
    bool isDTD() const;
    bool isSchema() const;
    bool hasDTD() const { return m_DTD != nullptr; }
    bool hasSchema() const;
    bool autoGeneratesSpecification() const { return !hasDTD() && !hasSchema(); }

    // --- Size measures and interning ----------------------------------------------------
    // The document and every node after it in document order (attributes and namespaces
    // not counted); cached until invalidated.
    qint64 nodeCount(bool useCached);
    void setNodeCount(qint64 count) { m_nodeCount = static_cast<qint32>(count); }
    void invalidateCachedNodeCount() { m_nodeCount = -1; }
    // 500, or less for a large document (many nodes, a long text, a wide root element).
    quint64 displayNameMaxLength(bool useStored) const override;
    // One shared copy per distinct name; values longer than 128 characters are not kept.
    QString internedStringForString(const QString& string);
    QString internedStringForValue(const QString& value);

    const char* className() const override { return "QVXMLDocument"; }
    using QVXMLAbstractNode::asDocument;
    QVXMLDocument* asDocument() override { return this; }
    // The document itself (what QVXMLNode finds with a cast, without one).
    QVXMLDocument* rootDocumentPointer() const override { return const_cast<QVXMLDocument*>(this); }

protected:
    QVXMLRef<QVXMLNode> makeEmptyCopy() const override { return QVXMLMakeNode<QVXMLDocument>(); }
    void copyFieldsTo(QVXMLNode& copy) const override;
    void copyChildrenTo(QVXMLNode& copy) const override;

private:
    QVRange boundToThisDocument(QVRange range) const
    {
        if (range.document != this) {
            range.document = this;
            range.firstAdjustment = m_rangeAdjustments ? -1 : 0;
        }
        return range;
    }

    const quint32 m_serial;
    QVXMLDocumentKind m_documentKind = QVXMLDocumentKindXML;
    platform::URL m_originalURL;
    QString m_originalXMLString;
    QVXMLNodePtr m_XMLProcessingInstruction;
    std::shared_ptr<QVXMLSpecification> m_XMLSpecification;
    QVXMLStringAttributeLink m_link;
    std::unique_ptr<QVRangeAdjustments> m_rangeAdjustments;  // none until the first edit
    std::optional<QVariantMap> m_includes;
    qint32 m_nodeCount = -1;
    mutable quint64 m_nodeDisplayNameMaxLength = 0;  // 0: not computed (or the user's 0)
    QHash<QString, QString> m_internedStrings;
    QHash<QString, QString> m_internedValues;
};
