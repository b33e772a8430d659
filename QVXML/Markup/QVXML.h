// The markup object of the XML library: parses one text into a node tree with the parser and
// turns a copy of the text into the marked-up text the editor shows, coloured by node part,
// every character tagged with its node ("XML" values) and the innermost node the text leaves
// open recorded on its first character ("InnermostIncompleteXML"). The object itself is the
// markup result: the version it was made for, the tree, the parse error and the marked-up
// text, handed whole to the document window.
//
// A markup reports its progress to the delegate: stage 0 of 5 before the parse, 1 of 5
// after it, then (when the parse made a document) the stages of the colouring pass out of
// stages(), always ending with stages() of stages(). It stops early, keeping a consistent but
// partial result, once the live version counter differs from the version it was given; its
// callers compare the counter with version() and drop such a result.
//
// The colours and the editor font are taken from the markup constants when the object is
// made: a preference change reaches only objects made afterwards.
//
// Where the members are defined:
//   QVXML.cpp            construction, copies, parse and markup, node serialisations
//   QVXMLColouring.cpp   the colouring pass (markup() and the per-kind operations)
//
// Threads: an object is used by one thread at a time (the markup thread while it works, the
// main thread after the hand-over). The counter is written by another thread and only read
// here, without a lock. The delegate is called on the working thread.
#pragma once

#include "QVXML/Markup/QVMarkedUpText.h"
#include "QVXML/Model/QVXMLModelTypes.h"
#include "QVXML/Model/QVXMLNodeRef.h"
#include "platform/Colour.h"
#include "platform/Error.h"
#include "platform/Font.h"
#include "platform/Range.h"
#include "platform/URL.h"

#include <atomic>
#include <memory>
#include <optional>
#include <span>

class QVXML;
class QVXMLDTD;
class QVXMLDocument;
class QVXMLElement;
class QVXMLNode;
class QVXMLTextNode;

// Receives a markup's progress reports, on the thread that runs the markup.
class QVXMLDelegate {
public:
    virtual ~QVXMLDelegate() = default;
    // `stage` of `stages` reached (both whole numbers).
    virtual void XMLDidProgressToStageOf(QVXML* xml, double stage, double stages) = 0;
};

class QVXML {
public:
    // `delegate` (may be null) is not owned: it must outlive every markup of this object.
    explicit QVXML(QVXMLDelegate* delegate = nullptr, bool ignoreExternalResources = false);
    ~QVXML();
    QVXML(const QVXML&) = delete;
    QVXML& operator=(const QVXML&) = delete;

    // The text of `url` read through the shared resource cache (catalog used), marked up with
    // no URL, version 0 and no counter. None when the read fails (`error` set) or while a
    // non-blocking read is still loading.
    static std::unique_ptr<QVXML> XMLWithContentsOfURLBlockIfURLNotCachedError(const platform::URL& url, bool block,
                                                                              platform::Error* error);
    // A small well-formed document holding `node`'s serialisation, pretty-printed; a null
    // string (and a log line) when none can be made.
    static QString documentXMLStringForNode(const QVXMLNode& node);
    // `node`'s own text marked up: its serialisation wrapped in a small document, marked up,
    // and its part cut out. Its "XML" values point into the temporary document, which is gone
    // when this returns: only the colours are of use. None when it cannot be made (logged or
    // reported as an internal error).
    static std::optional<platform::AttributedString> markedUpXMLStringForNode(const QVXMLNode& node);

    // A new object with the same delegate, colours and font of the constants now, the same
    // version and counter, a copy of the marked-up text (values shared), a copy of the tree
    // and the same errors.
    std::unique_ptr<QVXML> copy() const;
    std::unique_ptr<QVXML> mutableCopy() const { return copy(); }

    // The number of stages of the colouring pass for the current document: 3 below 500
    // nodes, else the thousands of nodes rounded, at most 5.
    double stages() const;

    // Parses `text` (a document or, for a URL whose path ends in ".DTD" in any case, a DTD)
    // into document() and documentParseError(). The previous document, if any, is handed to
    // the parser.
    void parseURLSupplementalDTDVersionVersionCheck(const QString& text, const platform::URL& url,
                                                    const QVXMLRef<QVXMLDTD>& supplementalDTD, qint64 version,
                                                    const std::atomic<qint64>* versionCheck);
    // Parses, then marks up a fresh copy of `text` (attributedString()).
    void markupURLSupplementalDTDVersionVersionCheck(const QString& text, const platform::URL& url,
                                                     const QVXMLRef<QVXMLDTD>& supplementalDTD, qint64 version,
                                                     const std::atomic<qint64>* versionCheck);
    // A fresh marked-up text: `text` in the editor font and the invalid-XML colour. A null
    // text is an internal error and changes nothing.
    void initialiseAttributedStringWithString(const QString& text);
    // The colouring pass over attributedString() from document() (QVXMLColouring.cpp). It
    // first completes the tree for the whole text, and only then colours, reading the tree:
    // the document's range and node count are set, and a DOCTYPE or element left open gets
    // a range to the end of the text (an element also its incomplete flag).
    void markup(const std::atomic<qint64>* versionCheck);

    // --- The result ------------------------------------------------------------------------
    // None before the first markup.
    std::shared_ptr<QVMarkedUpText> attributedString() const { return m_string; }
    QVXMLRef<QVXMLDocument> document() const { return m_document; }
    void setDocument(const QVXMLRef<QVXMLDocument>& document) { m_document = document; }
    // Null (isNull()) when the parse had no problem.
    const platform::Error& documentParseError() const { return m_documentParseError; }
    void setDocumentParseError(const platform::Error& error) { m_documentParseError = error; }
    // Kept for callers; nothing sets it.
    const platform::Error& documentValidationError() const { return m_documentValidationError; }
    void setDocumentValidationError(const platform::Error& error) { m_documentValidationError = error; }
    qint64 version() const { return m_version; }
    void setVersion(qint64 version) { m_version = version; }
    const std::atomic<qint64>* versionCheck() const { return m_versionCheck; }
    void setVersionCheck(const std::atomic<qint64>* versionCheck) { m_versionCheck = versionCheck; }
    QVXMLDelegate* delegate() const { return m_delegate; }
    // A result handed to another thread forgets the delegate of the thread that made it.
    void setDelegate(QVXMLDelegate* delegate) { m_delegate = delegate; }
    bool ignoreExternalResources() const { return m_ignoreExternalResources; }

    // The node of the marked-up text's "InnermostIncompleteXML" value (none without a text).
    QVXMLRef<QVXMLNode> innermostIncompleteNode() const;
    void setInnermostIncompleteNode(const QVXMLRef<QVXMLNode>& node);

private:
    struct Palette {
        quint8 processingInstruction, directive, element, namespaceName, namespaceValue, attributeName,
            attributeValue, comment, text;
    };

    // --- The colouring pass (QVXMLColouring.cpp) -------------------------------------------
    bool versionIsCurrent(const std::atomic<qint64>* versionCheck) const;
    void markupDTDChildren(const QVXMLDTD& DTD, const std::atomic<qint64>* versionCheck);
    // The pass's writes into the tree, made before it colours: see QVXMLColouring.cpp.
    void completeTreeForText();
    // `range` stretched to the end of the text.
    platform::Range rangeToTheEnd(platform::Range range) const;
    void markupTree(const std::atomic<qint64>* versionCheck);
    void markupNode(const QVXMLRef<QVXMLNode>& node);
    void markupDocumentInRange(const QVXMLRef<QVXMLDocument>& document, platform::Range range);
    void markupDocumentTypeInRange(const QVXMLRef<QVXMLDTD>& DTD, platform::Range range);
    void markupDTDNodeInRange(const QVXMLRef<QVXMLNode>& declaration, platform::Range range);
    void markupElementInRange(const QVXMLRef<QVXMLElement>& element, platform::Range range);
    void markupCommentInRange(const QVXMLRef<QVXMLNode>& comment, platform::Range range);
    void markupProcessingInstructionInRange(const QVXMLRef<QVXMLNode>& instruction, platform::Range range);
    void markupTextInRange(const QVXMLRef<QVXMLTextNode>& text, platform::Range range);
    void markupTagRange(platform::Range tag, const char* name);
    void markupAttributesOf(std::span<const QVXMLNodePtr> nodes, quint8 nameColour, quint8 valueColour);
    // The length of an attribute's value part, quotes included, at the end of its range.
    quint64 valuePartLength(const QVXMLNode& attribute, platform::Range range) const;
    void markupReferences(platform::Range range);
    // Colours `range`; a range outside the text throws (a tree out of step with its text).
    void colour(quint8 paletteIndex, platform::Range range);
    // Lays `node`'s "XML" value over `range` with the link of `owner`.
    void tag(const QVXMLRef<QVXMLNode>& node, platform::Range range, const QVXMLNode* owner);
    void reportProgress(double stage, double stages);
    // After a parse of `textLength` characters: gives freed heap pages back to the system.
    static void releaseParseMemory(qsizetype textLength);
    void reportCaughtException();

    QVXMLDelegate* m_delegate;  // not owned
    bool m_ignoreExternalResources;
    qint64 m_version = 0;
    const std::atomic<qint64>* m_versionCheck = nullptr;  // the caller's; not owned
    std::shared_ptr<QVMarkedUpText> m_string;
    QVXMLRef<QVXMLDocument> m_document;
    platform::Error m_documentParseError;
    platform::Error m_documentValidationError;

    // Taken from the markup constants when the object is made.
    platform::Colour m_processingInstructionColour;
    platform::Colour m_directiveColour;
    platform::Colour m_elementColour;
    platform::Colour m_namespaceNameColour;
    platform::Colour m_namespaceValueColour;
    platform::Colour m_attributeNameColour;
    platform::Colour m_attributeValueColour;
    platform::Colour m_commentColour;
    platform::Colour m_textColour;
    platform::Colour m_invalidXMLColour;
    std::optional<platform::Font> m_font;

    Palette m_palette{};  // the colours' indexes in the current marked-up text
};
