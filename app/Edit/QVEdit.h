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
//
// Threads: the main thread, while the text storage is processing the change; nothing here
// changes the storage.
#pragma once

#include "platform/Range.h"

#include <QString>

#include <memory>

class QVEditDelegate;
class QVEditSource;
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
    const std::shared_ptr<QVXMLNode>& existingNode() const { return m_existingNode; }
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

protected:
    bool m_fragmentIsClosingTag = false;
    bool m_handledEdit = false;

private:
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
    std::shared_ptr<QVXMLNode> m_existingNode;
    QString m_dummyOpeningTag = QStringLiteral("<dummy>");
    QString m_dummyClosingTag = QStringLiteral("</dummy>");
};
