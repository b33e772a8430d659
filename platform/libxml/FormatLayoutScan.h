// What the layout rules (FormatRules) need to know of each element before its children are
// written, read from a document's UTF-8 or UTF-16 in one quick pass ahead of the parse: whether it holds
// markup, whether it holds text (anything but white space in character data, or a CDATA
// section), and its own xml:space. The elements are counted in the order of their start tags,
// which is the order in which the parser reports them.
//
// The scan trusts the text to be well formed: it is only used for a parse that reports no
// error, whose elements it then matches one for one (FormatStreamWriter checks the count).
// It gives up (usable() false) on what it does not read (an unterminated construct, markup
// it does not know) and on an xml:id attribute, for which the tree builder reports problems
// of its own.
#pragma once

#include <QByteArrayView>
#include <QStringView>

#include <cstdint>
#include <vector>

namespace platform::libxml {

class FormatLayoutScan {
public:
    enum Flag : uint8_t {
        HoldsMarkup = 1,  // an element, comment or processing instruction
        HoldsText = 2,
        Preserves = 4,  // xml:space="preserve"
        Defaults = 8,  // xml:space="default"
    };

    explicit FormatLayoutScan(QByteArrayView utf8);
    explicit FormatLayoutScan(QStringView text);

    bool usable() const { return m_usable; }
    // One set of Flag bits per element, in document order.
    const std::vector<uint8_t>& elements() const { return m_elements; }

private:
    bool m_usable = false;
    std::vector<uint8_t> m_elements;
};

}  // namespace platform::libxml
