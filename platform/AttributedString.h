// A text with attributes over ranges of it: the stand-in for the platform's (mutable)
// attributed string. Positions and lengths count UTF-16 code units. Ranges that reach past
// the end of the text are cut to it; an index at or past the end has no attributes.
//
// Copies are independent, but share the attribute values themselves (a node value laid on
// a text is the same object in every copy and substring), as the platform's strings do.
#pragma once

#include "platform/AttributeRunTree.h"
#include "platform/Range.h"
#include "platform/TextAttributes.h"

#include <QString>
#include <functional>

namespace platform {

class AttributedString {
public:
    AttributedString() = default;
    explicit AttributedString(const QString& text, const TextAttributes& attributes = {});

    const QString& string() const { return m_text; }
    quint64 length() const { return static_cast<quint64>(m_text.size()); }
    bool isEmpty() const { return m_text.isEmpty(); }

    // The attributes at `index`; *effectiveRange gets the longest range around it with the
    // same attribute set ({NotFound, 0} past the end).
    TextAttributes attributesAtIndex(quint64 index, Range* effectiveRange = nullptr) const;
    // One attribute at `index` (invalid when absent); *effectiveRange as above.
    QVariant attributeAtIndex(const QString& name, quint64 index, Range* effectiveRange = nullptr) const;
    // One attribute at `index`, with the longest range inside `inRange` over which that
    // attribute alone keeps an equal value.
    QVariant attributeAtIndexLongestEffectiveRangeInRange(const QString& name, quint64 index, Range* longest,
                                                          Range inRange) const;
    // visit(run, attributes) for every run over `range`, in order, cut to the range.
    void enumerateAttributesInRange(Range range, const std::function<void(Range, const TextAttributes&)>& visit) const;
    qsizetype runCount() const { return m_runs.runCount(); }

    void setAttributes(const TextAttributes& attributes, Range range);
    void addAttribute(const QString& name, const QVariant& value, Range range);
    void addAttributes(const TextAttributes& attributes, Range range);
    void removeAttribute(const QString& name, Range range);

    // Replaces the characters of `range`; the new text takes the attributes of the first
    // replaced character, or of the character before when nothing is replaced (of the first
    // character at the start of the text).
    void replaceCharacters(Range range, const QString& text);
    // Replaces the characters of `range` with another attributed text, attributes included.
    void replaceCharacters(Range range, const AttributedString& text);
    void insert(const AttributedString& text, quint64 index);
    void append(const AttributedString& text);
    void deleteCharacters(Range range);

    AttributedString attributedSubstring(Range range) const;

    friend bool operator==(const AttributedString& a, const AttributedString& b);

private:
    Range clipped(Range range) const;

    QString m_text;
    AttributeRunTree m_runs;
};

}  // namespace platform
