// One change of a document's text, classified by the markup around it. The document window's
// edit hook asks editForEditSourceDelegate for an edit while the text storage processes the
// change (characters changed, nothing laid out yet); the edit's class says what kind of change
// it is, and its fragment is the range of the new text to re-parse on its own and splice back
// into the node tree. An edit without a fragment ({NotFound, 0}) cannot be applied
// incrementally: the window asks for a full markup (except during completion).
//
// Class tree (base first):
//   QVEdit                          needs a full markup (no fragment)
//     QVEditCompletion              any change while the completion pop-up is open
//     QVEditDTD                     inside a markup declaration ("<!" not opening a comment or CDATA)
//     QVEditGeneric                 inside a tag, or a fragment that runs to the end of the text
//       QVEditText                  character data between markup
//         QVEditWhitespace          a pure insertion into white space
//       QVEditClosingTag            a closing tag edited or newly typed
//       QVEditComment               inside a comment
//       QVEditCDATA                 the opening of a CDATA section
//       QVEditNewComment            a newly inserted complete comment
//       QVEditElement               (abstract) element edits
//         QVEditNewElementWithClosingTag, QVEditNewSelfClosingElement,
//         QVEditExistingElement, QVEditNewElementOpeningTag
//
// Every location, range and length counts UTF-16 code units of the text as written (CR LF is
// two). The factory's scans reach from the change to the nearest bracket or entity character
// on either side, never further, unless the text has none (then to its start or end).
//
// Where the members are defined:
//   QVEdit.cpp             the initializer and the fields
//   QVEditFactory.cpp      editForEditSourceDelegate and its rules, in their order
//   QVEditPredicates.cpp   the eight predicates and the element matching rule
//   QVEditProcess.cpp      process: mirror, fragment parse, merge or splice, re-tagging
//   QVEditMerge.cpp        shifting parsed ranges, in-place updates, partner-tag renaming
//   QVEditSplice.cpp       splicing a parsed node into the tree (text splits, moved children)
//   QVEditKinds.cpp        the overrides of the edit classes
//
// Threads: the main thread, while the text storage is processing the change; nothing here
// changes the storage.
#pragma once

#include "QVXML/Model/QVXMLModelTypes.h"
#include "QVXML/Model/QVXMLNodeRef.h"
#include "platform/AttributedString.h"
#include "platform/Range.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QVEditDelegate;
class QVEditSource;
class QVMarkupMirror;
class QVTextView;
class QVXML;
class QVXMLElement;
class QVXMLNode;

namespace platform {
class TextBuffer;
class TextStorage;
}  // namespace platform

class QVEdit {
public:
    // The designated initializer of every edit class. Reports a fragment location or length
    // that appears to have overflowed (at or above NotFound - 100000000), and makes the edit
    // all the same. `source` and `delegate` (may be null) are not owned and outlive the edit.
    QVEdit(platform::Range fragmentRange, QVEditSource* source, QVEditDelegate* delegate);
    virtual ~QVEdit();
    QVEdit(const QVEdit&) = delete;
    QVEdit& operator=(const QVEdit&) = delete;

    // The edit for the change the source's text storage is processing; null when the storage
    // reports no edited range. An internal check that fails is reported and answers an edit
    // without a fragment.
    static std::unique_ptr<QVEdit> editForEditSourceDelegate(QVEditSource* source, QVEditDelegate* delegate);

    // The class's name, as the log and the tests give it.
    virtual const char* className() const { return "QVEdit"; }

    platform::Range range() const { return m_fragmentRange; }
    platform::Range editedRange() const { return m_editedRange; }
    qint64 changeInLength() const { return m_changeInLength; }
    platform::Range originalSelection() const { return m_originalSelection; }
    platform::Range fragmentOpeningTagRange() const { return m_fragmentOpeningTagRange; }
    platform::Range fragmentClosingTagRange() const { return m_fragmentClosingTagRange; }
    // The live node at the edited location (an attribute's or namespace's element instead).
    const QVXMLRef<QVXMLNode>& existingNode() const { return m_existingNode; }
    bool fragmentIsClosingTag() const { return m_fragmentIsClosingTag; }
    const QString& dummyOpeningTag() const { return m_dummyOpeningTag; }
    const QString& dummyClosingTag() const { return m_dummyClosingTag; }
    bool handledEdit() const { return m_handledEdit; }
    // Whether the window must mark the whole document up after this edit.
    virtual bool shouldMarkupDocument() const { return !m_handledEdit; }

    QVEditSource* editSource() const { return m_editSource; }
    QVTextView* text() const { return m_text; }
    platform::TextStorage* textStorage() const { return m_textStorage; }
    QVXML* XML() const { return m_XML; }
    QVEditDelegate* delegate() const { return m_delegate; }

    // --- Predicates: E the edited range in the new text T, C the change in length --------
    // A pure insertion has C equal to E's length; S is T[E] trimmed of white space and
    // newlines at both ends.
    static bool editWithChangeInLengthAddsNewSelfClosingElementToString(platform::Range E, qint64 C,
                                                                       const platform::TextBuffer& T);
    static bool editWithChangeInLengthAddsNewElementToString(platform::Range E, qint64 C, const platform::TextBuffer& T);
    static bool editWithChangeInLengthAddsNewElementClosingTagToString(platform::Range E, qint64 C,
                                                                      const platform::TextBuffer& T);
    static bool editWithChangeInLengthChangesElementToSelfClosingInAttributedString(platform::Range E, qint64 C,
                                                                                   const platform::TextStorage& T);
    static bool editWithChangeInLengthChangesSelfClosingElementToHaveClosingTagInAttributedString(
        platform::Range E, qint64 C, const platform::TextStorage& T);
    static bool editWithChangeInLengthAddsNewCommentToString(platform::Range E, qint64 C, const platform::TextBuffer& T);
    static bool editWithChangeInLengthAddsNewElementOpeningTagToString(platform::Range E, qint64 C,
                                                                      const platform::TextBuffer& T);
    static bool editWithChangeInLengthIsWithinCommentNodeInAttributedString(platform::Range E, qint64 C,
                                                                           const platform::TextStorage& T);

    // Whether `S` (one element's markup) parses, inside a wrapper that declares `X`'s own
    // prefix and its attributes' prefixes, into an element equivalent to `X`.
    static bool elementWithXMLStringMatchesElement(const QString& S, const QVXMLElement& X);

    // --- Processing (QVEditProcess.cpp) -----------------------------------------------------
    // Applies the change: mirrors it into the markup result (the edit log, and the source's
    // mirror of the result's text), re-parses the fragment inside its dummy root, merges the
    // parsed node in place or splices it in, and answers the fragment's text coloured and
    // tagged with live nodes: exactly the characters of range() (one longer than the fragment
    // found for a text node), or none when nothing can be handed back. A fragment over
    // MaxFragmentLength, or one that runs to the end of a text longer than that, is not parsed
    // here (a full markup in the background is cheaper than blocking the keystroke); nor is
    // one whose parse reports any problem merged as handled.
    std::optional<platform::AttributedString> process();
    static constexpr quint64 MaxFragmentLength = 256 * 1024;

    // The same attribute change in the text storage and in the markup result's mirror.
    void addTextAttributeValueRange(const QString& name, const QVariant& value, platform::Range range);
    void removeTextAttributeRange(const QString& name, platform::Range range);
    // A range of the "XML" attribute that ends one past the end of the text is cut by one.
    platform::Range sanitiseTextAttributeRange(const QString& name, platform::Range range) const;
    // Replaces text of the storage through the text view (with its undo when `registerUndo`),
    // and records the change in the markup result's edit log and mirror.
    bool changeTextInRangeReplacementStringRegisterUndoAction(platform::Range range, const QString& string,
                                                              bool registerUndo);

protected:
    // --- Operations the edit classes override ------------------------------------------------
    // The text to parse; null when the fragment cannot be parsed.
    virtual QString parsableDocument(bool preservesSpaces);
    virtual void fixExistingAttributesPriorToProcessing() {}
    virtual QVXMLNodePtr existingNodeAtLocation(quint64 location);
    virtual QVXMLNodePtr parentForExistingNodeAtLocation(const QVXMLNodePtr& node, quint64 location);
    virtual void checkFragmentRangeAgainstExistingNode() {}
    virtual bool fragmentIsNode(const QVXMLNodePtr& node);
    // The text of `node` that an in-place update rewrites (an element's: its opening tag).
    virtual platform::Range spanOfNode(const QVXMLNodePtr& node);
    // Whether `replaced` (text before the change) lies inside `span` (read before the change).
    bool spanHolds(platform::Range span, platform::Range replaced, const QVXMLNodePtr& node) const;
    // Removes the wrapper's characters from the parsed text; false when the text is too short
    // to hold them (the edit is then left to a full markup).
    virtual bool deleteDummyTags(platform::AttributedString& F);
    void applyAttributesForElementToAttributedString(const QVXMLRef<QVXMLElement>& X, platform::AttributedString& F);
    bool undoManagerIsUndoingOrRedoing() const;

    // --- Merge (QVEditMerge.cpp) -------------------------------------------------------------
    virtual void shiftNodeRanges(const QVXMLNodePtr& M);
    virtual void shiftElementRangesByOffsetForElement(qint64 offset, QVXMLElement& M);
    static void shiftAttributeRangesByOffsetForElement(qint64 offset, QVXMLElement& M);
    static void shiftNamespaceRangesByOffsetForElement(qint64 offset, QVXMLElement& M);
    bool updateDocumentNodeWithNode(const QVXMLNodePtr& X, const QVXMLNodePtr& M);
    bool updateElementWithElement(const QVXMLRef<QVXMLElement>& X, const QVXMLRef<QVXMLElement>& M);
    static void updateNodeWithNode(QVXMLNode& X, const QVXMLNode& M);
    static void trimChildTextNodesOfAdjacentTo(QVXMLElement& X, const QVXMLElement& M);
    void synchroniseClosingTagForExistingElementWithNewElement(QVXMLElement& X, QVXMLElement& M);
    void synchroniseOpeningTagForExistingElementWithNewElement(QVXMLElement& X, QVXMLElement& M);
    static bool attributeIsEqualTo(const QVXMLNodePtr& a, const QVXMLNodePtr& b);
    static bool isNamespacePrefixSchemaRelated(const QString& prefix);
    void replaceRootElement(QVXMLDocument& document, const QVXMLRef<QVXMLElement>& M);

    // --- Splice (QVEditSplice.cpp) -----------------------------------------------------------
    void moveNewNodeToExistingNode(const QVXMLNodePtr& M, const QVXMLNodePtr& N);
    void moveNewNodeToExistingElement(const QVXMLNodePtr& M, const QVXMLRef<QVXMLElement>& X);
    void splitTextChildAroundNewNode(const QVXMLRef<QVXMLElement>& X, quint64 i, const QVXMLNodePtr& M);
    static void moveChildrenOfNodeEncompassedByNewNodeStartingAtIndex(QVXMLNode& P, QVXMLElement& M, quint64 i);
    void moveChildrenNoLongerEncompassedByNodeToNodeStartingAtIndex(const QVXMLRef<QVXMLElement>& X,
                                                                    const QVXMLNodePtr& Y, quint64 j);
    void insertChildAtIndexForParent(const QVXMLNodePtr& child, quint64 index, const QVXMLNodePtr& parent);
    void replaceChildAtIndexWithChildForParent(quint64 index, const QVXMLNodePtr& child, const QVXMLNodePtr& parent);
    void changeChildrenOfParent(const QVXMLNodePtr& child, const QVXMLNodePtr& parent, const std::function<void()>& change);
    // Tags `range` and the one character after it with `node` (none: the nearest node before
    // `before` in document order whose range meets `range`).
    void tagTextRange(const QVXMLNodePtr& node, platform::Range range);
    void tagWithNearestPreviousNode(const QVXMLNodePtr& before, platform::Range range);

    void setExistingNode(const QVXMLNodePtr& node) { m_existingNode = node; }
    void setFragmentRange(platform::Range range) { m_fragmentRange = range; }
    void setDummyOpeningTag(const QString& tag) { m_dummyOpeningTag = tag; }
    void moveFragmentOpeningTagRange(platform::Range range) { m_fragmentOpeningTagRange = range; }
    void moveFragmentClosingTagRange(platform::Range range) { m_fragmentClosingTagRange = range; }
    void setOriginalSelection(platform::Range range) { m_originalSelection = range; }
    // F when it holds exactly the fragment's characters; else none, and the edit unhandled.
    std::optional<platform::AttributedString> checkedFragment(platform::AttributedString F);
    // Whether the wrapped text parses without a problem once a lone opening tag of `name` is
    // closed (the wrapper leaves such a tag open; nothing else may be wrong).
    bool parsesCleanlyWhenClosed(const QString& parsable, const QString& name) const;
    static bool spliceAllowed(const QVXMLNodePtr& N, const QVXMLNodePtr& M);
    // Whether splicing into the live tree would first build its whole platform tree in a text
    // of `textLength` too large for that on a keystroke (the splice is then left out).
    bool spliceBuildsPlatformTree(quint64 textLength) const;
    // Whether `node` is a text node whose text ends at `location` (its tag then reaches it).
    bool textNodeEndingAt(const QVXMLNodePtr& node, quint64 location) const;
    // `node`, or when it is an element that does not hold the fragment the nearest ancestor
    // that does; the document for none.
    QVXMLNodePtr elementHoldingFragment(QVXMLNodePtr node) const;
    // `node`'s previous sibling and its index, found through the ranges of its parent's children.
    static QVXMLNodePtr previousSiblingByRange(const QVXMLNodePtr& node);
    static quint64 indexByRange(const QVXMLNodePtr& node);
    // What the "<" of `element`'s closing tag at `location` carries.
    QVXMLNodePtr closingBracketOwner(const QVXMLRef<QVXMLElement>& element, quint64 location) const;
    // The fragment's text as it stands in the storage.
    QString fragmentText() const;
    QVMarkupMirror* markupMirror() const;

    bool m_fragmentIsClosingTag = false;
    bool m_handledEdit = false;

protected:
    QVEditSource* m_editSource;   // not owned
    QVTextView* m_text;           // not owned: the source's
    platform::TextStorage* m_textStorage;
    QVXML* m_XML;                 // not owned: the source's
    QVEditDelegate* m_delegate;   // not owned
    platform::Range m_fragmentRange;
    platform::Range m_editedRange{platform::NotFound, 0};
    qint64 m_changeInLength = 0;
    platform::Range m_originalSelection{platform::NotFound, 0};
    platform::Range m_fragmentOpeningTagRange{platform::NotFound, 0};
    platform::Range m_fragmentClosingTagRange{platform::NotFound, 0};
    QVXMLRef<QVXMLNode> m_existingNode;
    QVXMLRef<QVXMLNode> m_initialExistingNode;  // as found when the edit was made (a splice clears the other)
    QString m_dummyOpeningTag = QStringLiteral("<dummy>");
    QString m_dummyClosingTag = QStringLiteral("</dummy>");
};
