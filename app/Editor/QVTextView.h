// The XML-aware text view of a document window: a QPlainTextEdit over the text layer of
// platform/text. The view owns
//   - the text storage (the model text exactly as written, attribute runs, position map);
//   - the change point, which keeps the QTextDocument a folded copy of the storage and is the
//     one path of every change, typed or programmatic (the view is its gate);
//   - the highlighter, which shows the runs' colours in the visible blocks only.
//
// Every location, range and length of this class counts UTF-16 code units of the model text
// (CR LF is two); the QTextDocument's positions never leave the class. {NotFound, 0} is "no
// range". Lines and columns are 1-based; lines end as platform/text/LineEnds.h says (CR, LF,
// CR LF, NEL, LS, PS), and each line is one block of the view's document.
//
// Typed keys, input-method commits, pastes and drops are turned into model changes before Qt
// sees them, so they keep their exact line ends and can be refused; other changes Qt makes
// to its document are caught by the change point.
//
// This file holds the view's set-up, its fields, line geometry, the gutter text, node
// lookups, the periodic refresh and go-to; the source files QVTextView*.cpp are its parts:
// QVTextViewTyping.cpp the key handler and typing aids, QVTextViewIndentation.cpp the indent
// and wrap settings and re-indenting, QVTextViewSelection*.cpp the selection and node
// navigation, value stops, insertions and commenting.
//
// Threads: the main thread only.
#pragma once

#include "QVXML/Completion/QVXMLCompletionsTextView.h"
#include "QVXML/Completion/QVXMLTextView.h"
#include "QVXML/Model/QVRangeAdjustments.h"
#include "QVXML/Model/QVXMLNodeRef.h"
#include "app/Editor/QVTextViewUndoManager.h"
#include "platform/AttributedString.h"
#include "platform/Colour.h"
#include "platform/Range.h"
#include "platform/TextAttributes.h"
#include "platform/text/TextChangeGate.h"
#include "platform/text/LineEnds.h"
#include "platform/text/TextChangePoint.h"
#include "platform/text/TextHighlighter.h"
#include "platform/text/TextStorage.h"
#include "platform/text/TextStorageObserver.h"

#include <QPlainTextEdit>
#include <QCursor>
#include <QPointer>
#include <QUrl>
#include <QRectF>
#include <QTextOption>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QCompleter;
class QMenu;
class QMimeData;
class QVCompletionsController;
class QVFindReplacePanel;
class QVCompletionsWindowController;
class QVTextViewWindowController;
struct QVHighlight;
class QVXMLCompletion;

class QVTextView : public QPlainTextEdit,
                   public QVXMLTextView,
                   public QVXMLCompletionsTextView,
                   private platform::TextChangeGate,
                   private platform::TextStorageObserver {
    Q_OBJECT

public:
    // The last location asked for and its answer ({0, 0, 1, 1} when reset).
    struct LocationCache {
        quint64 location = 0;
        quint64 locationOfStartOfLine = 0;
        quint64 line = 1;
        quint64 column = 1;
    };

    // The view shows `text` (empty by default) exactly as given.
    explicit QVTextView(QWidget* parent = nullptr, const QString& text = QString());
    ~QVTextView() override;

    // Not owned (the controller owns the view); null for none.
    void setQVDocumentWindowController(QVTextViewWindowController* controller);

    // --- The text ---------------------------------------------------------------------------
    platform::TextStorage& textStorage() { return *m_textStorage; }
    const platform::TextStorage& textStorage() const { return *m_textStorage; }
    platform::TextChangePoint& changePoint() { return *m_changePoint; }
    platform::TextHighlighter& highlighter() { return *m_highlighter; }
    // The whole text (O(length)).
    QString string() const { return m_textStorage->string().toString(); }
    // Replaces the whole text, outside undo (as when a document is read in).
    void setString(const QString& text);
    // QPlainTextEdit's own setter would give the document Qt's line ends: the same as setString.
    void setPlainText(const QString& text) { setString(text); }
    // The one path of a change: asks shouldChange..., replaces, lets the storage process it,
    // then didChangeText. False when refused.
    bool changeTextInRangeReplacementString(platform::Range range, const QString& string);
    bool changeTextInRangesReplacementStrings(const std::vector<platform::Range>& ranges, const QStringList& strings);
    // The same, or without `registerUndo` a companion change whose undo only records its
    // shift (see shouldChange... below).
    bool changeTextInRangeReplacementStringRegisterUndoAction(platform::Range range, const QString& string,
                                                              bool registerUndo);

    // Bulk edits (QVTextViewBulkEdit.cpp): replaces each range (ascending, not overlapping) by
    // its string as one change and one undo step over the span from the first range to the
    // last, through the change point's bulk path (no document edit per range). False when
    // refused or the ranges break the rules.
    bool changeTextInRangesInBulk(const std::vector<platform::Range>& ranges, const QStringList& strings);

    // --- Selection (model units) ------------------------------------------------------------
    platform::Range selectedRange() const;
    void setSelectedRange(platform::Range range);
    // The primary selection (the caret's) first, then the further ranges of a multiple selection
    // (drawn as extra selections; any other change of the selection drops them).
    std::vector<platform::Range> selectedRanges() const;
    void setSelectedRanges(const std::vector<platform::Range>& ranges);
    const platform::TextAttributes& typingAttributes() const { return m_typingAttributes; }
    void setTypingAttributes(const platform::TextAttributes& attributes) { m_typingAttributes = attributes; }

    // --- Undoable edits ---------------------------------------------------------------------
    // Every change, typed or made by a command, goes: shouldChange... (the veto, and the
    // registration of its undo), the change, didChangeText. changeTextInRange... does all
    // three through the change point.
    //
    // With `registerUndo` each range's undo is two steps of the open undo group: the
    // selection as it was, then the old text back over the new (replayed in reverse: text
    // first, then selection). Ranges are handled from the last to the first, so undo restores
    // the first range first and every later step finds the text before its range unchanged.
    // Without it the change is a companion whose undo only records its shift in the view's
    // edit log (below), for a caller that makes the companion change again by itself.
    bool shouldChangeTextInRangeReplacementString(platform::Range range, const QString& string);
    bool shouldChangeTextInRangeReplacementStringRegisterUndoAction(platform::Range range, const QString& string,
                                                                   bool registerUndo);
    bool shouldChangeTextInRangesReplacementStringsRegisterUndoAction(const std::vector<platform::Range>& ranges,
                                                                      const QStringList& strings, bool registerUndo);
    void didChangeText() override;
    // The undo step of a registered change: `range` mapped through the view's edit log,
    // which is then cleared; nothing when the text it refers to is gone.
    void undoableReplaceCharactersInRangeWithString(platform::Range range, const QString& string);
    // The undo step of a companion change: records the shift (range's length minus the
    // string's) at range's location and changes no text.
    void undoableRegisterReplacementOfCharactersInRangeWithString(platform::Range range, const QString& string);
    // The edit log of companion shifts since the last undo or redo step (records of length 0
    // are ignored).
    void addRangeAdjustment(const QVRange& adjustment);
    void clearRangeAdjustments();
    QVRange adjustedRangeForRange(const QVRange& range) const;
    // Made on first use; also the document's undo manager.
    QVTextViewUndoManager* textViewUndoManager();
    void removeTextViewUndoManager();
    // Ends the open undo group: the next change starts a new undo step.
    void breakUndoCoalescing();

    // --- Line utilities (class operations over a text; locations as above) -------------------
    static quint64 skipLineBreakAtLocation(const platform::TextBuffer& string, quint64 location);
    static quint64 startOfCurrentLineFromLocation(const platform::TextBuffer& string, quint64 location);
    static quint64 endOfCurrentLineFromLocation(const platform::TextBuffer& string, quint64 location);
    static quint64 startOfNextLineFromLocation(const platform::TextBuffer& string, quint64 location);

    // --- Line and column --------------------------------------------------------------------
    quint64 lineNumberForLocationColumn(quint64 location, quint64* column);
    quint64 lineNumberEstimateForLocationColumn(quint64 location, quint64* column);
    // `ranges` sorted by location; empty (or one at NotFound) invalidates everything.
    void invalidateLineNumberCacheForSortedRanges(const std::vector<platform::Range>& ranges);
    void updateLineAndColumn();
    // Line and column from the view's blocks (QVTextViewBlockLines.cpp): the same answer as
    // lineNumberForLocationColumn without scanning the text before `location`; past the part
    // of a lazily loaded text that the view holds, that scan answers.
    quint64 lineNumberFromBlocksForLocationColumn(quint64 location, quint64* column);

    // --- Gutter text ------------------------------------------------------------------------
    // Line numbers of the line fragments in `rect` (viewport coordinates), "%lu" on the first
    // fragment of a line and U+2022 on each wrapped continuation, one per line feed; *yOffset
    // (when given) gets rect's top minus the first fragment's top, truncated to an integer.
    QString lineNumberDocumentForBoundingRectYOffset(const QRectF& rect, float* yOffset);
    // The same for the whole text (for printing).
    QString lineNumberDocument();

    // --- Geometry -----------------------------------------------------------------------
    platform::Range visibleRange() const;
    quint64 characterIndexAtPoint(const QPointF& point) const;

    // --- Node lookups (QVXMLTextView) -------------------------------------------------------
    QVXMLRef<QVXMLNode> nodeAt(quint64 location) const override;
    QVXMLRef<QVXMLNode> nodeForCharacterAt(quint64 location) const override;
    QVXMLRef<QVXMLNode> nodeAtCursor() const override;
    QVXMLRef<QVXMLNode> nodeAtCursor(platform::Range range) const;
    QVXMLRef<QVXMLElement> elementAt(quint64 location) const override;
    QVXMLRef<QVXMLElement> elementForCharacterAt(quint64 location) const override;
    QVXMLRef<QVXMLElement> elementAtCursor() const override;
    QVXMLRef<QVXMLNode> CDATANodeAt(quint64 location) const override;
    QVXMLRef<QVXMLNode> nodeAtPoint(const QPointF& point) const override;
    bool locationIsInCDATANodeAt(quint64 location) const { return CDATANodeAt(location) != nullptr; }
    bool cursorIsInCDATANode() const;
    bool cursorIsBetweenOpeningAndClosingTagsOfAnEmptyElement() const;

    // --- Refresh --------------------------------------------------------------------------
    using QPlainTextEdit::update;
    // Line and column, the selected node and the typing attributes (`sender` is ignored).
    void update(QObject* sender);
    void updateSelectedNode();
    void updateTypingAttributes();

    // --- Go to ------------------------------------------------------------------------------
    void gotoCharacter(quint64 location);
    void gotoLine(quint64 line);
    void gotoLineColumn(quint64 line, quint64 column);
    void gotoRange(platform::Range range);
    platform::Range sanitiseRange(platform::Range range) const;

    // --- Completion state (QVXMLCompletionsTextView) ----------------------------------------
    bool isCompleting() const { return m_isCompleting; }
    // The completion pop-up opened or closed.
    void setCompleting(bool completing) { m_isCompleting = completing; }
    platform::Range completionFilterRange() const override { return m_completionFilterRange; }
    void setCompletionFilterRange(platform::Range range) override { m_completionFilterRange = range; }
    platform::Range completionReplacementRange() const override { return m_completionReplacementRange; }
    void setCompletionReplacementRange(platform::Range range) override { m_completionReplacementRange = range; }
    platform::Range completionPreviousReplacementRange() const override { return m_completionPreviousReplacementRange; }
    void setCompletionPreviousReplacementRange(platform::Range range) override
    {
        m_completionPreviousReplacementRange = range;
    }
    const std::optional<platform::AttributedString>& completionOriginalAttributedString() const override
    {
        return m_completionOriginalAttributedString;
    }
    void setCompletionOriginalAttributedString(std::optional<platform::AttributedString> text) override
    {
        m_completionOriginalAttributedString = std::move(text);
    }

    // --- Typing aids (QVTextViewTyping.cpp) ---------------------------------------------------
    // The key handler: commands by key, then the typed character's aids (step-over, the slash
    // rule, "<" with automatic completion), the platform's own handling when no step took the
    // key, then the after-key aids (pairs, quotes, closing tags, flashes) and the caret
    // adjustment. Keys are read through QVKeyMapping (Command = Ctrl, Control = Meta, Option =
    // Alt); Control-Tab is Ctrl+I.
    void keyDown(QKeyEvent* event);
    // Bracket flashes at the location of the typed or passed bracket.
    void flashMatchingClosingBracketForOpeningBracketAtAutoInsertClosingBracket(quint64 location, bool autoInsert);
    void flashMatchingOpeningBracketForClosingBracketAt(quint64 location);
    void flashMatchingClosingParenthesisForOpeningParenthesisAtAutoInsertClosingParenthesis(quint64 location,
                                                                                            bool autoInsert);
    void flashMatchingOpeningParenthesisForClosingParenthesisAt(quint64 location);
    void flashMatchingClosingSquareBracketForOpeningSquareBracketAtAutoInsertClosingSquareBracket(quint64 location,
                                                                                                  bool autoInsert);
    void flashMatchingOpeningSquareBracketForClosingSquareBracketAt(quint64 location);
    void flashMatchingClosingCurlyBracketForOpeningCurlyBracketAtAutoInsertClosingCurlyBracket(quint64 location,
                                                                                               bool autoInsert);
    void flashMatchingOpeningCurlyBracketForClosingCurlyBracketAt(quint64 location);
    void flashMatchingSingleQuoteForSingleQuoteAt(quint64) {}
    void flashMatchingDoubleQuoteForDoubleQuoteAt(quint64) {}
    void flashMatchingAfterAtAutoInsertClosingCharacter(QChar open, QChar close, quint64 location, bool autoInsert);
    void flashMatchingAfterInsertingAt(QChar open, QChar close, quint64 location);
    void flashMatchingAfterAt(QChar open, QChar close, quint64 location);
    // The location of the open bracket matching the close bracket at `location`; NotFound.
    quint64 locationOfMatchingBeforeAt(QChar open, QChar close, quint64 location) const;
    void flashMatchingBeforeAt(QChar open, QChar close, quint64 location);
    // The timed highlight: 0.1 s of the selected-text background as an extra selection.
    void flashCharacterAt(quint64 location);
    void flashRange(platform::Range range);
    // The ranges flashing now (model units), oldest first.
    std::vector<platform::Range> flashedRanges() const;
    // Writes the closing tag of the element left open before `location` ("/" typed after
    // "<"); true when it took care of the slash, also when the change was refused.
    bool autoCloseNodeAt(quint64 location);
    // A line break that re-indents the line it leaves and the line it opens.
    void insertNewline();
    void qvInsertDoubleNewline();
    void qvInsertNewlineAtEndOfCurrentLine();
    // Whether an input method holds composing (preedit) text.
    bool hasMarkedText() const { return m_hasMarkedText; }

    // --- Loading (QVTextViewLoading.cpp) ------------------------------------------------------
    // A large text set at once is shown from its head: the rest reaches the view's document in
    // idle slices (platform::TextChangePoint). The storage holds the whole text throughout;
    // input, drops, context menus and selections that reach past the loaded part complete the
    // document first.
    bool isTextLoaded() const { return m_changePoint->isViewComplete(); }
    void finishLoadingText() { m_changePoint->completeView(); }
    // The number of lines: the document's blocks, extrapolated over the part not yet loaded
    // (so the gutter takes its width once, not digit by digit as the text arrives).
    quint64 lineCountEstimate() const;

    // The open completion pop-up's filter ("<" typed with automatic completion on).
    virtual void applyCompletionFilter(const QString& filter);

    // --- Selection, node navigation, insertion, commenting (QVTextViewSelection*.cpp) --------
    // Every finder answers {NotFound, 0} when it finds nothing; every command that finds
    // nothing to do keeps the selection (and beeps only where its comment says so).
    // Node predicates.
    bool selectedNode() const { return nodeAtCursor() != nullptr; }
    static bool nodeIsElement(const QVXMLNode* node);
    static bool nodeIsAttribute(const QVXMLNode* node);
    static bool nodeIsNamespace(const QVXMLNode* node);
    static bool nodeIsText(const QVXMLNode* node);
    bool selectedNodeIsElement() const { return nodeIsElement(nodeAtCursor().get()); }
    bool selectedNodeIsAttribute() const { return nodeIsAttribute(nodeAtCursor().get()); }
    bool selectedNodeIsNamespace() const { return nodeIsNamespace(nodeAtCursor().get()); }
    bool selectedNodeIsText() const { return nodeIsText(nodeAtCursor().get()); }
    // Name and value ranges (QVTextViewSelectionNodeNavigation.cpp). The name is always
    // read after the opening tag's "<"; `useClosestTag` only logs.
    platform::Range rangeForElementNameIncludePrefixUseClosestTag(const QVXMLNode* element, bool includePrefix,
                                                                  bool useClosestTag) const;
    platform::Range rangeForAttributeNameIncludePrefix(const QVXMLNode* attribute, bool includePrefix) const;
    platform::Range rangeForNamespaceNameIncludePrefix(const QVXMLNode* aNamespace, bool includePrefix) const;
    platform::Range rangeForAttributeOrNamespaceNameIncludePrefix(const QVXMLNode* node, bool includePrefix) const;
    // Between the first quote after the first "=" and the node's last character.
    platform::Range rangeForAttributeValue(const QVXMLNode* attribute) const;
    platform::Range rangeForNamespaceValue(const QVXMLNode* aNamespace) const;
    platform::Range rangeForAttributeOrNamespaceValue(const QVXMLNode* node) const;
    // The part of a node the user edits: an element's content, an attribute's value, a
    // comment's or CDATA section's inside, else the whole node.
    platform::Range rangeForValue(const QVXMLNode* node) const;
    platform::Range rangeForUserCompletion() const;
    // Selecting: each ends the undo group first, sets the selection and scrolls it into view.
    void selectRange(platform::Range range);
    // A multiple selection (the first range is the caret's); NotFound ranges are skipped.
    void selectRanges(const std::vector<platform::Range>& ranges);
    void selectElementNameUseClosestTag(const QVXMLNode* element, bool useClosestTag);
    void selectCurrentElementName();
    void selectCurrentAttribute();
    void selectValue(const QVXMLNode* node);
    void selectAttributeOrNamespaceName(const QVXMLNode* node);
    void selectAttributeOrNamespaceValue(const QVXMLNode* node);
    void selectCurrentAttributeOrNamespaceName();
    void selectCurrentAttributeOrNamespaceValue();
    // With `escalate` and the node's range selected already, its parent's range.
    void selectNodeEscalate(const QVXMLNode* node, bool escalate);
    void selectNodes(const std::vector<QVXMLRef<QVXMLNode>>& nodes);
    void selectCurrentNodeEscalate(bool escalate);
    // The document's DTD node (its whole declaration); nothing without one.
    void selectDocumentTypeDeclaration();
    // Going to nodes: an empty selection at the node's start (inside its "<" when inclusive).
    void gotoNodeInclusive(const QVXMLNode* node, bool inclusive);
    void gotoNode(const QVXMLNode* node) { gotoNodeInclusive(node, true); }
    void gotoStartOfCurrentNodeInclusive(bool inclusive);
    void gotoStartOfCurrentNode() { gotoStartOfCurrentNodeInclusive(true); }
    void gotoStartOfCurrentNodeExclusive() { gotoStartOfCurrentNodeInclusive(false); }
    void gotoEndOfCurrentNodeInclusive(bool inclusive);
    void gotoEndOfCurrentNode() { gotoEndOfCurrentNodeInclusive(true); }
    void gotoEndOfCurrentNodeExclusive() { gotoEndOfCurrentNodeInclusive(false); }
    void gotoParentNode();
    // Beeps when there is no next node, unless `ignoreError`.
    void gotoNextNodeIgnoreError(bool ignoreError);
    void gotoNextNode() { gotoNextNodeIgnoreError(false); }
    void gotoPreviousNode();
    // Where a new node of a kind may go from the selection's start; NotFound for nowhere.
    quint64 nextPotentialDTDLocation() const;
    quint64 nextPotentialNodeLocation() const;
    quint64 nextPotentialCommentLocation() const;
    quint64 nextPotentialAttributeLocation() const;
    quint64 nextPotentialDTDNodeLocation() const;
    quint64 nextPotentialDTDAttributeLocation() const { return nextPotentialDTDNodeLocation(); }
    // Value stops (QVTextViewSelectionValueNavigation.cpp): the keys and the window send them.
    virtual void selectNextValue();
    virtual void selectPreviousValue();
    virtual void selectNextAttributeOrNamespaceValue();
    virtual void selectPreviousAttributeOrNamespaceValue();
    // Insertions (QVTextViewSelectionInsertion.cpp). Each command is one undo step; a
    // construct with no place beeps and inserts nothing. The element insertion answers the
    // inserted range ({NotFound, 0} for none).
    platform::Range insertElementNamedAttributesInsertClosingTagSelfClosingAtRangeBreakUndoCoalescing(
        const QString& name, const QString& attributes, bool insertClosingTag, bool selfClosing, platform::Range range,
        bool breakUndo);
    void qvInsertElementUseTemplateElementNameSelfClosing(bool templateName, bool selfClosing);
    void qvInsertElement() { qvInsertElementUseTemplateElementNameSelfClosing(false, false); }
    void qvInsertTemplateElement() { qvInsertElementUseTemplateElementNameSelfClosing(true, false); }
    void qvInsertSelfClosingElement() { qvInsertElementUseTemplateElementNameSelfClosing(false, true); }
    void qvInsertTemplateSelfClosingElement() { qvInsertElementUseTemplateElementNameSelfClosing(true, true); }
    void qvCloseCurrentElement();
    void insertAttribute(bool templateName);
    void qvInsertAttribute() { insertAttribute(false); }
    void qvInsertTemplateAttribute() { insertAttribute(true); }
    void qvInsertNamespace();
    void insertAttributeNamedEnsureNameIsUnique(const QString& name, bool ensureUnique);
    void insertNamespaceNamedEnsureNameIsUnique(const QString& name, bool ensureUnique);
    void insertAttributeNamedWithValueAtLocation(const QString& name, const QString& value, quint64 location);
    void insertNamespaceNamedWithValueAtLocation(const QString& name, const QString& value, quint64 location);
    void insertAttributeNamedWithValueForElement(const QString& name, const QString& value, const QVXMLNode* element);
    void insertNamespaceNamedWithValueForElement(const QString& name, const QString& value, const QVXMLNode* element);
    void insertCDATA();
    void qvInsertCDATA() { insertCDATA(); }
    void insertProcessingInstructionNamed(const QString& name);
    void qvInsertProcessingInstruction();
    // An empty `identifier` writes a SYSTEM identifier.
    void insertDocumentTypeDeclarationRootElementNamedIDURI(const QString& rootName, const QString& identifier,
                                                            const QString& URI);
    void qvInsertDocumentTypeDeclaration();
    void insertElementDeclarationNamedContentModel(const QString& name, const QString& contentModel);
    void qvInsertElementDeclaration();
    void insertAttributeDeclarationNamedForElementDeclaredValueDefaultValue(const QString& name, const QString& element,
                                                                            const QString& declaredValue,
                                                                            const QString& defaultValue);
    void qvInsertAttributeDeclaration();
    // With an empty `value`, an unparsed entity: "<!ENTITY name externalID NDATA notation>".
    void insertEntityDeclarationNamedExternalIDNDATANameValue(const QString& name, const QString& externalID,
                                                              const QString& NDATAName, const QString& value);
    void qvInsertEntityDeclaration();
    void insertNotationDeclarationNamedExternalID(const QString& name, const QString& externalID);
    void qvInsertNotation();
    // Comments and line operations (QVTextViewSelectionCommenting.cpp).
    platform::Range commentRangeBreakUndoCoalescing(platform::Range range, bool breakUndo);
    void commentSelection();
    void insertCommentAtBreakUndoCoalescing(quint64 location, bool breakUndo);
    void insertComment();
    void insertCommentBasedOnSelection();
    void commentEachLineInSelection();
    void uncommentEachLineInSelection();
    void uncommentRangeBreakUndoCoalescing(platform::Range range, bool breakUndo);
    void uncommentAtBreakUndoCoalescing(quint64 location, bool breakUndo);
    void uncomment();
    void uncommentBasedOnSelection();
    platform::Range lineRangeWithoutEOLForRange(platform::Range range) const;
    void qvCommentSelection() { insertCommentBasedOnSelection(); }
    void qvInsertComment() { insertCommentBasedOnSelection(); }
    void qvCommentEachLineInSelection() { commentEachLineInSelection(); }
    void qvUncommentSelection() { uncommentBasedOnSelection(); }
    void qvUncommentEachLineInSelection() { uncommentEachLineInSelection(); }
    void joinLineRemovingWhitespace(bool removeWhitespace);
    void qvJoinLine() { joinLineRemovingWhitespace(false); }
    void qvJoinLineRemovingWhitespace() { joinLineRemovingWhitespace(true); }
    void qvSplitCurrentElement();
    void qvDuplicate();
    void qvInsertTab();

    // --- Indentation and wrap settings (QVTextViewIndentation.cpp) ----------------------------
    quint64 indentSize() const { return m_indentSize; }
    // A changed size re-applies the tab settings.
    void setIndentSize(quint64 size);
    bool usesSoftTabs() const { return m_softTabs; }
    void setSoftTabs(bool soft) { m_softTabs = soft; }
    // Setting the current value does nothing.
    void setLineWrap(bool wrap);
    void setWordWrap(bool wrap);
    // Makes the default text option carry the tab and wrap settings when it does not yet.
    void setTextTabs();
    // `option` (the view's default when null) with a tab distance of the indent size in
    // spaces of the view's font and wrapping by word (word wrap) or by character.
    QTextOption applyIndentAndWrapSettingsTo(const QTextOption* option) const;
    // The indentation string of a line whose first non-blank character is at `location`
    // (+ `documentOffset` in the document) and reports `node`: level x size spaces (soft
    // tabs) or level tabs, plus the alignment of start-tag, attribute and comment lines.
    QString indentForNodeInStringAtLocationDocumentOffsetIndentSpaces(const QVXMLNode& node, quint64 location,
                                                                      quint64 documentOffset,
                                                                      quint64 indentSpaces) const;
    // What re-indenting the line holding `location` of the view's text would do, without
    // doing it. False when no indentation is computed (no node, inside an earlier CDATA
    // section); the out-arguments may be null.
    bool indentLineAtLocationOldLineRangeChangeInLineLengthOldIndentRangeNewIndentString(
        quint64 location, platform::Range* oldLineRange, qint64* changeInLineLength, platform::Range* oldIndentRange,
        QString* newIndentString) const;
    // Re-indents that line through the one path of changes; true when the text changed.
    bool indentLineAtLocation(quint64 location);
    // Re-indents every line the ranges touch as one change with progress; true when an
    // indentation was computed for a line.
    bool indentRangesBreakUndoCoalescing(const std::vector<platform::Range>& ranges, bool breakUndo);
    void indentCurrentSelection();
    void indentAll() { indentAllBreakUndoCoalescing(true); }
    void indentAllBreakUndoCoalescing(bool breakUndo);
    // Whether the view's text in each range equals the string of the same index.
    bool textInRangesMatchesAttributedStrings(const std::vector<platform::Range>& ranges,
                                              const QStringList& strings) const;

    // --- Completion (QVTextViewCompletion.cpp) ---------------------------------------------
    // Asks the completion engine for the items at the caret and opens the pop-up (a beep
    // when there are none or a completion is open already).
    virtual void complete();
    void completeWithAttributeValues();
    void completionsIncludingAttributeValues(bool includeAttributeValues);
    // The general (true) or parameter (false) entities of the document's DTD, after "&" or "%".
    virtual void completeEntityReference(bool generalEntities);
    // One item per name: "name<tab>value" (the value on one line, cut at 75 characters),
    // inserting "name;".
    std::vector<std::shared_ptr<QVXMLCompletion>> completionsForEntityNames(const QStringList& names) const;
    // Opens the pop-up at the caret with `index` highlighted (NotFound or beyond the list:
    // the first row); the filter is written into the filter range.
    void showCompletionsSelectingIndexFilterCarryOverNamespacesAndAttributes(
        const std::vector<std::shared_ptr<QVXMLCompletion>>& completions, quint64 index,
        const std::optional<QString>& filter, const std::optional<QString>& carryOver);
    // Inserts a chosen item over the replacement range (the selection when none) and selects
    // the part of it the user is likely to type over next.
    void qvCompletion(const std::shared_ptr<QVXMLCompletion>& completion, bool alternative = false);
    void qvCompletion(const platform::AttributedString& text, const QVXMLRef<QVXMLNode>& node = nullptr);
    void qvCompletion(const QString& text);
    // What to select in the text just inserted at `range` (NotFound for nothing).
    platform::Range selectionRangeForInsertedStringRangeSelectElementName(platform::Range range,
                                                                          bool selectElementName) const;
    // The first match of the ICU regular expression in `string`; {NotFound, 0} for none or a
    // bad expression.
    static platform::Range rangeOfExpressionInString(const QString& expression, const QString& string);
    QVCompletionsController* completionsController() const;
    QVCompletionsWindowController* completionsWindowController() const;
    // Whether the node values are the parse of the current, well-formed text (the window
    // knows; false without one).
    bool nodeTreeMatchesText() const;
    bool autoCancelCompletionsWindow() const { return m_autoCancelCompletionsWindow; }
    void setAutoCancelCompletionsWindow(bool on) { m_autoCancelCompletionsWindow = on; }
    platform::Range completionOriginalSelectedRange() const { return m_completionOriginalSelectedRange; }
    // The "Browse..." item's chooser: the chosen file's or folder's URL text, none when
    // cancelled; starts in `folder`. A file dialog unless a test sets its own.
    std::function<std::optional<QString>(const QString& folder)> browseForFile;

    // --- Word completion (QVTextViewWordCompletion.cpp) -------------------------------------
    // The words the window offers for rangeForUserCompletion() (element names and templates,
    // file paths in attribute values) in a list pop-up under the caret; the chosen word
    // replaces that range (the selection when the window moved it, as it does to an attribute
    // value) as one undo step. Nothing opens when none are offered (the window beeps).
    void completeWord();
    // The open pop-up's completer (null when none was opened).
    QCompleter* wordCompleter() const;

    // --- Settings and state read by later parts ---------------------------------------------
    bool highlightCurrentLine() const { return m_highlightCurrentLine; }
    void setHighlightCurrentLine(bool on) { m_highlightCurrentLine = on; }
    bool commandKeyHighlightsLinks() const { return m_commandKeyHighlightsLinks; }
    bool lineWrap() const { return m_lineWrap; }
    bool wordWrap() const { return m_wordWrap; }
    const LocationCache& locationCache() const { return m_locationCache; }
    quint64 highestValidLocation() const { return m_highestValidLocation; }
    quint64 highestValidLocationEstimate() const { return m_highestValidLocationEstimate; }
    // The link terminators: a link ends at the first character for which this is true.
    static bool isLinkTerminator(char32_t character);
    // The characters that end a line (the pair CR LF ends one line).
    static constexpr QStringView LineBreakCharacters = platform::LineEndCharacters;

    // --- Clipboard, links, movement, find and drawing (QVTextViewClipboard.cpp,
    //     QVTextViewLinks.cpp, QVTextViewMovement.cpp, QVTextViewDrawing.cpp) ----------------
    // Copy and cut: rich (plain text and RTF in the document's colours) or plain. With an
    // empty selection the caret's whole line is copied (and cut). These hide QPlainTextEdit's
    // slots of the same names; the view's keys and context menu reach these.
    void copy();
    void cut();
    void copyPlainText();
    void cutPlainText();
    void copyRange(platform::Range range);
    void copyRanges(const std::vector<platform::Range>& ranges);
    // The ranges' texts with their attributes, one after the other.
    platform::AttributedString attributedSubstringFromRanges(const std::vector<platform::Range>& ranges) const;
    void copyAttributedString(const platform::AttributedString& text);
    void copyPlainTextRange(platform::Range range);
    void copyPlainTextRanges(const std::vector<platform::Range>& ranges);
    void copyPlainTextString(const QString& string);
    // The XPath of the node at the cursor as plain text; nothing without a node.
    void copyCurrentXPath();
    // What copyAttributedString puts on the clipboard: text/plain, text/rtf and
    // application/rtf (RTF in `font` where a run names none).
    static QMimeData* mimeDataForAttributedString(const platform::AttributedString& text, const QFont& font);

    // Links: Ctrl (Command) held turns element and attribute names into links to their
    // documentation ("element://name[/attribute]"), a DOCTYPE into its DTD, and http, https,
    // file and ftp addresses in text, comments and values into themselves.
    platform::Range identifierRangeForNode(const QVXMLRef<QVXMLNode>& node) const;
    std::optional<QString> linkWithNodeRange(const QVXMLRef<QVXMLNode>& node, platform::Range* range) const;
    // The URL with `scheme` that covers `location` of `text`, searched in `searchRange`.
    static std::optional<QString> linkWithSchemeAtInStringSearchRangeRange(const QString& scheme, quint64 location,
                                                                       const QString& text,
                                                                       platform::Range searchRange,
                                                                       platform::Range* range);
    std::optional<QString> linkAtRange(quint64 location, platform::Range* range) const;
    std::optional<QString> highlightLinkAt(quint64 location);
    void restoreHighlightedLink();
    // The highlighted link's range, {NotFound, 0} for none.
    platform::Range highlightedLinkRange() const;
    // Follows a link: an "element" link to the node's documentation, anything else through
    // QVLinkOpener (the window first, then only web addresses to the browser).
    void clickedOnLinkAtIndex(const QString& link, quint64 index);
    // The context menu's go-to item: its data is the link, its property "index" the location.
    void openURL(QObject* sender);
    void qvGotoURL();
    void saveCurrentlySelectedRanges();
    void restorePreviouslySelectedRanges();
    void cancelPreviouslySelectedRanges();
    bool hasPreviouslySelectedRanges() const { return !m_previousSelectedRanges.empty(); }
    void clearHighlighting();
    // Modifier keys pressed or released: Alt released ends the Alt-hover selection, Ctrl alone
    // shows the caret's link.
    void flagsChanged(Qt::KeyboardModifiers modifiers);
    // The pointer over the text: the white I-beam on dark backgrounds.
    static const QCursor& whiteIBeamCursor();
    QCursor textCursorShape() const;
    // The context menu at a view point; at the caret for `point` null.
    QMenu* menuForEventAt(const std::optional<QPoint>& point, Qt::KeyboardModifiers modifiers);

    // Movement: every caret move ends the undo group; passing a bracket flashes its partner;
    // Home/End act on logical lines; Backspace inside an empty pair removes both characters.
    void moveLeft();
    void moveRight();
    void moveToBeginningOfLine();
    void moveToEndOfLine();
    void moveToBeginningOfLineAndModifySelection();
    void moveToEndOfLineAndModifySelection();
    void selectLine();
    void deleteBackward();
    // (QVTextViewWordSelection.cpp) the word at the caret, or the words the selection
    // touches; nothing between words.
    void selectWord();
    // The find panel's actions: 1 show, 2 next, 3 previous, 4 replace all, 5 replace, 6 replace
    // and find, 7 use selection for find, 8 replace all in selection. Replacing all is one
    // undo step, made with automatic markup off and a "Replacing..." progress.
    void performFindPanelAction(int tag);
    QVFindReplacePanel* findPanel();

    // Drawing and menu validation: the caret's line rectangle (viewport coordinates), empty
    // for none or when the selection runs past its first line.
    QRectF currentLineRect() const { return m_currentLineRect; }
    void updateSelectedLine();
    platform::Colour lineHighlightColourWhenFirstResponder() const { return m_lineHighlightColourWhenFirstResponder; }
    void setLineHighlightColourWhenFirstResponder(const platform::Colour& c) { m_lineHighlightColourWhenFirstResponder = c; }
    platform::Colour lineHighlightColourWhenNotFirstResponder() const
    {
        return m_lineHighlightColourWhenNotFirstResponder;
    }
    void setLineHighlightColourWhenNotFirstResponder(const platform::Colour& c)
    {
        m_lineHighlightColourWhenNotFirstResponder = c;
    }
    // Whether the command (named after its action, "copyCurrentXPath") is enabled now.
    bool validateUserInterfaceItem(const QString& action) const;

    // Paint batching (QVTextViewGutter.cpp): while the visible blocks are coloured before a
    // paint, each block coloured asks for its own repaint; the gutter waits for the signal.
    bool isHighlightingVisibleBlocks() const { return m_highlightingVisibleBlocks; }

signals:
    // The visible blocks were coloured and at least one of them changed.
    void visibleBlocksHighlighted();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // The platform's own handling of a key (editing keys through the change point, the rest
    // to Qt), without the typing aids.
    void interpretKeyEvent(QKeyEvent* event);
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    void dropEvent(QDropEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // Clipboard, links, movement, drawing (see the parts above).
    QMimeData* createMimeDataFromSelection() const override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    // Alt- and Ctrl-clicks (node selection, links); true when the click was taken.
    bool mouseDownOnNodeOrLink(QMouseEvent* event);
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool performMovementKey(QKeyEvent* event);
    bool performClipboardKey(QKeyEvent* event);
    void drawBackgroundAndCurrentLine(QPaintEvent* event);
    // The modifiers that were last seen (Ctrl alone shows links).
    Qt::KeyboardModifiers m_lastModifiers = Qt::NoModifier;
    QVFindReplacePanel* m_findPanel = nullptr;  // a child of the view, made on first use

private:
    using LineNumberCache = std::map<quint64, quint64>;

    // platform::TextChangeGate
    bool shouldChangeTextInRangesReplacementStrings(const std::vector<platform::Range>& ranges,
                                                    const QStringList& strings) override;
    // The undo of a bulk change: the span's old text back over its new text, one step.
    bool shouldChangeTextInSpanToLength(platform::Range span, quint64 newLength) override;
    // platform::TextStorageObserver
    void textStorageDidReplaceCharacters(platform::TextStorage&, const platform::TextStorageReplacement&) override;
    void textStorageDidChangeAttributes(platform::TextStorage& storage, platform::Range range) override;

    // Line scans (QVTextViewLines.cpp).
    struct Scan {
        quint64 line;
        quint64 lineStart;
    };
    Scan scanLines(quint64 start, quint64 line, quint64 location, LineNumberCache& checkpoints,
                   quint64& highestValid) const;
    quint64 lineStartBefore(quint64 location) const;

    // Input (QVTextViewInput.cpp): view ranges of what Qt's editing keys would remove.
    bool handleEditingKey(QKeyEvent* event);
    bool isAcceptableTextInput(const QKeyEvent* event) const;
    static bool isModifierKey(int key);
    // Replaces the view range [from, to) by `text` (model text) through the change point,
    // then puts the caret after it. False when refused.
    bool replaceViewRange(int from, int to, const QString& text);
    bool deleteViewRange(int from, int to);
    platform::Range modelRangeForViewCursor(const QTextCursor& cursor) const;

    void highlightVisibleBlocks();
    // Keystroke repaints (QVTextViewRepaint.cpp): the viewport rectangle of the visible blocks
    // that `range` (model positions) touches; empty when none of them is visible.
    QRect visibleRectOfModelRange(const platform::TextStorage& storage, platform::Range range) const;
    // Draws the further selected ranges over the text.
    void showExtraSelectedRanges();

    // Typing aids (QVTextViewTyping.cpp).
    struct KeyState;
    bool performCommandKey(QKeyEvent* event, quint64 flags);
    bool handleTypedCharacter(QKeyEvent* event, quint64 flags, KeyState& state);
    void afterKey(QChar typed, quint64 flags, KeyState& state);
    void quoteRule(QChar quote, quint64 caret);
    void closingTagRule(quint64 caret);
    QChar characterAt(quint64 location) const;
    void unflash(const std::shared_ptr<QVHighlight>& highlight);
    void showFlashes();
    void applyTextOption(const QTextOption& option);

    // Insertion and commenting helpers (QVTextViewSelection*.cpp).
    void toggleSelfClosingOfElementAt(const QVXMLElement& element, bool selfClosing, quint64 caret);
    void insertAttributeOrNamespaceEnsureNameIsUnique(const QString& name, bool ensureUnique, bool aNamespace);
    void insertAttributeOrNamespaceAtLocation(const QString& qualifiedName, const QString& value, quint64 location);
    void insertTextAtLocationSelecting(quint64 location, const QString& text, platform::Range selectInText);
    void insertAttributeOrNamespaceOfferingNames(bool askGrammar, bool aNamespace);
    // One offered item is inserted, several open the pop-up (second row chosen); false for none.
    bool insertOfferedCompletions(const std::vector<std::shared_ptr<QVXMLCompletion>>& completions,
                                  const std::optional<QString>& filter, const std::optional<QString>& carryOver);
    qint64 forEachLineInSelectionBackwards(const std::function<quint64(platform::Range line)>& change);

    // Loading (QVTextViewLoading.cpp): completes the document before Qt edits it.
    void installLoadingGuard();
    // Completes it when the view range reaches past what it holds.
    void finishLoadingTextForViewEnd(quint64 viewEnd);

    // Completion (QVTextViewCompletion.cpp).
    void insertCompletionElement(const platform::AttributedString& text, const QVXMLRef<QVXMLNode>& node);

    // Fields in the order of the view's description; all touched on the main thread only.
    QVTextViewWindowController* m_documentWindowController = nullptr;  // not owned
    std::vector<platform::Range> m_extraSelectedRanges;  // model ranges after the primary one
    bool m_settingSelectedRanges = false;
    std::unique_ptr<QVTextViewUndoManager> m_undoManager;
    std::unique_ptr<QVRangeAdjustments> m_rangeAdjustments;
    std::shared_ptr<LineNumberCache> m_lineNumberCache;
    std::shared_ptr<LineNumberCache> m_lineNumberEstimatesCache;  // the same map, or its own copy
    quint64 m_highestValidLocation = 0;
    quint64 m_highestValidLocationEstimate = 0;
    LocationCache m_locationCache;
    bool m_locationCacheFilled = false;
    quint64 m_locationCacheHits = 0;
    quint64 m_locationCacheMisses = 0;
    quint64 m_locationCacheInvalidations = 0;
    quint64 m_indentSize = 0;
    bool m_softTabs = false;
    bool m_lineWrap = true;
    bool m_wordWrap = false;
    QRectF m_previousLineRect;
    QRectF m_currentLineRect;
    QRectF m_previousVisibleRect;
    bool m_highlightCurrentLine = true;
    // Clear until the window sets its colours: a bare view draws no line highlight.
    platform::Colour m_lineHighlightColourWhenFirstResponder{0, 0, 0, 0};
    platform::Colour m_lineHighlightColourWhenNotFirstResponder{0, 0, 0, 0};
    std::vector<platform::Range> m_previousSelectedRanges;
    bool m_highlightingRangesWithMouse = false;
    std::unique_ptr<platform::Range> m_highlightedLinkRange;
    bool m_highlightingLinksWithMouse = false;
    platform::Range m_highlighedNodeRange{platform::NotFound, 0};
    bool m_highlightingNodeRangesWithSelection = false;
    bool m_commandKeyHighlightsLinks = true;
    bool m_isCompleting = false;
    platform::Range m_completionFilterRange{platform::NotFound, 0};
    platform::Range m_completionReplacementRange{platform::NotFound, 0};
    platform::Range m_completionPreviousReplacementRange{platform::NotFound, 0};
    std::optional<platform::AttributedString> m_completionOriginalAttributedString;
    platform::Range m_completionOriginalSelectedRange{platform::NotFound, 0};
    bool m_autoCancelCompletionsWindow = false;
    std::vector<std::shared_ptr<QVHighlight>> m_flashes;
    bool m_hasMarkedText = false;
    QPointer<QVCompletionsController> m_completionsController;  // a child of the view

    bool m_highlightingVisibleBlocks = false;  // inside highlightVisibleBlocks

    // The text layer (declared after the fields above, destroyed before them).
    std::unique_ptr<platform::TextStorage> m_textStorage;
    std::unique_ptr<platform::TextChangePoint> m_changePoint;
    std::unique_ptr<platform::TextHighlighter> m_highlighter;
    platform::TextAttributes m_typingAttributes;
};
