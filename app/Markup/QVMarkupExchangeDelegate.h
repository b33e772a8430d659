// What the markup exchange (QVMarkupExchange) needs of its document window: the live text and
// the document's state to make requests from, and the places where results and progress are
// installed. The document window controller implements it; tests implement it with a fake
// window. Every call is made on the main thread.
#pragma once

#include "QVXML/Model/QVXMLNodeRef.h"
#include "platform/Error.h"
#include "platform/Rect.h"
#include "platform/URL.h"
#include "platform/text/TextBuffer.h"

#include <QString>

#include <memory>
#include <optional>

class QVNodeXPathCache;
class QVXML;
class QVXMLDocument;
class QVXMLSpecification;

class QVMarkupExchangeDelegate {
public:
    virtual ~QVMarkupExchangeDelegate() = default;

    // --- What requests are made from ---------------------------------------------------------
    // The live text of the text view, exactly as held (CR LF kept). The exchange keeps the
    // returned value as the request's private copy, so an implicitly shared QString is enough.
    virtual QString markupText() const = 0;
    // The same text as a snapshot of the text layer's buffer (a cheap copy of shared chunks),
    // which the markup thread puts together: a window over a platform::TextBuffer answers it,
    // so that no whole-text copy is made on the main thread (25 MB of text take tens of
    // milliseconds). Without one, markupText() is the request's text.
    virtual std::optional<platform::TextBuffer> markupTextSnapshot() const { return std::nullopt; }
    // The live text's length in UTF-16 code units (the debounce delay depends on it).
    virtual qint64 markupTextLength() const { return markupText().size(); }
    // The document's file URL; null for an untitled document, which then has no base URL
    // (relative references in it fail with an error, never resolve against a folder).
    virtual platform::URL documentFileURL() const = 0;
    // Whether the text view's completion pop-up is open.
    virtual bool isCompleting() const = 0;
    // Whether the text view holds uncommitted input-method text.
    virtual bool hasMarkedText() const = 0;
    // The text view's frame; the zero rectangle without a view.
    virtual platform::Rect textViewFrame() const = 0;
    // The document map's frame: the map is switched off, so the zero rectangle.
    virtual platform::Rect documentMapFrame() const { return {}; }
    // The current node tree (of the installed markup result, or the window's empty one).
    virtual QVXMLRef<QVXMLDocument> XMLDocument() const = 0;
    // Whether the current node tree has a DTD or names a schema (hasDTD / hasSchema).
    virtual bool documentHasDTDOrSchema() const = 0;
    // Whether the installed markup result had parse errors (documentParseErrors not null).
    virtual bool hasDocumentParseErrors() const = 0;

    // --- Installing results -----------------------------------------------------------------
    // A current markup result, in this order: setXML (node tree, outline, parse errors); when
    // it has a parse error, its document keeps the window's previous specification; then
    // resetAndMarkup with restore-selection (colours of the visible text from the new result).
    // The replaced result is best handed to QVDocumentCloser: freeing a large tree here
    // would stall the main thread.
    virtual void installMarkupResult(const std::shared_ptr<QVXML>& xml) = 0;
    // The same with the node positions the markup thread filled ahead for the result's tree
    // (may be null); a delegate without an outline ignores them.
    virtual void installMarkupResultWithNodePositions(const std::shared_ptr<QVXML>& xml,
                                                      std::shared_ptr<QVNodeXPathCache> positions)
    {
        (void)positions;
        installMarkupResult(xml);
    }
    // A specification from a validation or a schema derivation (never null here).
    virtual void setXMLSpecification(const std::shared_ptr<QVXMLSpecification>& specification) = 0;
    // The validation problems (one accumulated record), or none (a null record).
    virtual void setDocumentValidationErrors(const platform::Error& errors) = 0;
    // Reloads the web preview with the live text, when a preview is open.
    virtual void reloadWebPreview() = 0;
    // Forgets which ranges of the text are coloured (they are coloured again when seen).
    virtual void emptyMarkedUpRangesCache() = 0;

    // --- Progress -------------------------------------------------------------------------------
    // Stages above 0: determinate, below 0: indeterminate, 0: hidden. Each call is a change
    // (the exchange filters repeats of the asynchronous display) and must be drawn at once,
    // not at the next display cycle: the main thread may stay busy.
    virtual void displayAsynchronousActivity(double stage, double stages) = 0;
    virtual void displaySynchronousActivity(double stage, double stages) = 0;
    virtual void displaySynchronousActivityLabel(const QString& label) = 0;

    // --- Teardown (QVMarkupExchange::shutdown) --------------------------------------------------
    // After "starting...": the text view forgets the controller and its undo managers.
    virtual void markupExchangeWillShutDown() {}
    // After the thread is asked to end and the ports are released, before "done.": the
    // window releases its markup result, node tree, specification and the rest.
    virtual void markupExchangeDidShutDown() {}
};
