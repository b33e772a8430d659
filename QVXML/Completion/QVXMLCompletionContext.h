// Where the caret stands when the user asks for completion: inside an attribute value, in an
// element's opening tag (on its name, among its attributes, or right after a complete name),
// in another tag (end tag, comment, processing instruction, a tag not yet an element), in
// element content or at document level. The classification also decides which grammar is
// asked (the document's DTD, else its schema specification), the filter text the completion
// window narrows the list with, and the view's filter and replacement ranges.
//
// positionAtCursor resets and sets the view's ranges as the position needs them;
// finishAfterAssembly sets the replacement that depends on whether any item was produced,
// and must be called once the list is assembled.
//
// Locations count UTF-16 code units of the view's text. Threads: the main thread.
#pragma once

#include "QVXML/Completion/QVXMLCompletionContextView.h"
#include "QVXML/Model/QVXMLModelTypes.h"
#include "QVXML/Model/QVXMLNodeRef.h"

#include <optional>

enum class QVXMLCompletionPositionKind {
    Nothing,
    EmptyDocument,
    AttributeValue,
    OpeningTag,
    OtherTag,
    ElementContent,
    DocumentLevel,
};

// Which grammar the items come from: none asked, the root document's DTD, or the document's
// schema specification (fetched by the assembly with the view's current text).
enum class QVXMLCompletionGrammar { None, DTD, Schema };

enum class QVXMLOpeningTagMode { Name, Attributes, NameAndAttributes };

struct QVXMLCompletionRequest {
    bool includeAttributeValues = false;
    bool insertLeadingWhitespaceIfNecessary = false;
    bool elementsAreSelfClosing = false;
};

struct QVXMLCompletionPosition {
    QVXMLCompletionPositionKind kind = QVXMLCompletionPositionKind::Nothing;
    // Attribute value: the attribute; opening tag: the element of the tag; other tag: the
    // element at the caret (may be null); element content: the element; document level: the
    // document.
    QVXMLNodePtr node;
    // Attribute value: the attribute's element's parent; opening tag: the element's parent.
    // Null when there is none (then nothing is asked of a grammar).
    QVXMLNodePtr parent;
    QVXMLCompletionGrammar grammar = QVXMLCompletionGrammar::None;
    QVXMLRef<QVXMLDTD> DTD;  // set when grammar is DTD
    QVXMLOpeningTagMode mode = QVXMLOpeningTagMode::Name;
    // Opening and other tags: from '<' to just after '>'.
    platform::Range tagRange{platform::NotFound, 0};
    // The request's flag, or true in an opening tag that ends with "/>".
    bool elementsAreSelfClosing = false;
    // The caret: the selection's start.
    quint64 caretLocation = 0;
    // The engine's filter: none when no filter applies.
    std::optional<QString> filter;
};

class QVXMLCompletionContext {
public:
    QVXMLCompletionContext() = delete;

    // Classifies the caret of `view`: resets the replacement and filter ranges, then sets the
    // ranges the position fixes now.
    static QVXMLCompletionPosition positionAtCursor(QVXMLCompletionContextView& view,
                                                    const QVXMLCompletionRequest& request);
    // After assembly: in an opening tag, when any item was produced, the replacement becomes
    // the interior of the tag (on the name) or the filter range (among the attributes); then,
    // in an opening or other tag, a replacement still unset becomes the whole tag.
    static void finishAfterAssembly(QVXMLCompletionContextView& view, const QVXMLCompletionPosition& position,
                                    bool producedAny);
};
