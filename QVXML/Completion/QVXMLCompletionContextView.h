// Everything the completion engine reads and sets on the text view it completes in: the node
// finders (QVXMLTextView), the completion ranges (QVXMLCompletionsTextView), and the view's
// text, selection and the range of an attribute's value. The text view implements it.
//
// Locations count UTF-16 code units of the view's text; {NotFound, 0} means none.
// Threads: the main thread.
#pragma once

#include "QVXML/Completion/QVXMLCompletionsTextView.h"
#include "QVXML/Completion/QVXMLTextView.h"
#include "QVXML/Model/QVXMLModelTypes.h"

#include "platform/AttributedString.h"

#include <QString>

#include <memory>

class QVXMLCompletionContextView : public QVXMLTextView, public QVXMLCompletionsTextView {
public:
    ~QVXMLCompletionContextView() override = default;

    virtual QString string() const = 0;
    virtual platform::Range selectedRange() const = 0;
    // For an attribute or namespace node with a range: the characters between the quotes of
    // its value (from just after the first quote after its "=" up to, not including, the
    // node's last character); {NotFound, 0} for any other node or none.
    virtual platform::Range rangeForAttributeOrNamespaceValue(const QVXMLNodePtr& node) const = 0;
    // The text as the view shows it: every character carries the "XML" attribute of its node.
    // Schema completions read it; null when the view has none (then schema items are none).
    virtual std::shared_ptr<const platform::AttributedString> attributedString() const { return nullptr; }
    // Whether the nodes the view reports are the parse of its current text and that text is
    // well-formed: schema completions then read the model instead of parsing the text again.
    virtual bool nodeTreeMatchesText() const { return false; }
};
