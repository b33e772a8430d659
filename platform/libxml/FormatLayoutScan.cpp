/*
 * Scans XML text once, front to back, and records one byte of flags per element in the order of
 * the start tags: whether it holds text, whether it holds markup, and what its xml:space says.
 * Both constructors run the same Scanner, over UTF-8 bytes or UTF-16 units. The scan jumps from
 * one "<" to the next and keeps the open elements on a stack, so that what it meets is credited to
 * the innermost one. When it gives up, m_usable is false and m_elements keeps the flags gathered
 * so far, which are then incomplete.
 */
#include "platform/libxml/FormatLayoutScan.h"

#include <QStringView>

#include <string_view>

namespace platform::libxml {

namespace {

template <typename Unit>
bool isSpace(Unit c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The scan over code units of either width (UTF-8 bytes or UTF-16 units: the markup it reads
// is ASCII either way).
template <typename Unit>
class Scanner {
public:
    using View = std::basic_string_view<Unit>;

    Scanner(View text, std::vector<uint8_t>& elements) : m_text(text), m_elements(elements) {}

    bool run();

private:
    // Takes both spellings because the type of a string literal cannot follow Unit; the branch for
    // the other width is discarded at compile time.
    static constexpr View literal(const char16_t* s, const char* narrow)
    {
        if constexpr (sizeof(Unit) == 1)
            return View(narrow);
        else
            return View(s);
    }
    bool startsWith(size_t at, View what) const { return m_text.substr(at, what.size()) == what; }
    // The next `c` from `from`, or npos: by Qt's vectorised search in UTF-16 (the standard
    // library's is a plain loop there), by memchr in UTF-8.
    size_t findUnit(Unit c, size_t from) const
    {
        if constexpr (sizeof(Unit) == 1) {
            return m_text.find(c, from);
        } else {
            const qsizetype at =
                QStringView(m_text.data(), qsizetype(m_text.size())).indexOf(QChar(c), qsizetype(from));
            return at < 0 ? View::npos : size_t(at);
        }
    }
    // The offset after the next `what` from `from`, or npos.
    size_t after(View what, size_t from) const
    {
        const size_t at = m_text.find(what, from);
        return at == View::npos ? View::npos : at + what.size();
    }
    size_t skipDoctype(size_t at) const;
    size_t readStartTag(size_t at);

    View m_text;
    std::vector<uint8_t>& m_elements;
    // Indices stay valid when m_elements grows and reallocates, which pointers to its entries
    // would not.
    std::vector<uint32_t> m_open;  // indices of the open elements
};

template <typename Unit>
bool Scanner<Unit>::run()
{
    const View commentOpen = literal(u"<!--", "<!--");
    const View cdataOpen = literal(u"<![CDATA[", "<![CDATA[");
    const View doctypeOpen = literal(u"<!DOCTYPE", "<!DOCTYPE");
    const size_t size = m_text.size();
    size_t at = 0;
    while (at < size) {
        size_t open = findUnit(Unit('<'), at);
        if (open == View::npos)
            open = size;
        // Outside the root there is no element to mark, so text there is passed over. In "<a>
        // x<b/></a>" the "x" gives a HoldsText, and b then adds HoldsMarkup.
        if (!m_open.empty()) {
            for (size_t i = at; i < open; ++i) {
                if (!isSpace(m_text[i])) {
                    m_elements[m_open.back()] |= FormatLayoutScan::HoldsText;
                    break;
                }
            }
        }
        // Without a further "<", open equals size and the scan ends here.
        if (open + 1 >= size)
            break;
        const Unit second = m_text[open + 1];
        uint8_t parentFlag = FormatLayoutScan::HoldsMarkup;
        size_t next = View::npos;
        if (second == '/') {
            if (m_open.empty())
                return false;
            m_open.pop_back();
            parentFlag = 0;
            // Closing an element marks nothing: its parent got HoldsMarkup when the start tag was
            // read.
            next = after(literal(u">", ">"), open + 2);
        } else if (second == '?') {
            next = after(literal(u"?>", "?>"), open + 2);
        } else if (startsWith(open, commentOpen)) {
            // Searching from behind the four opening units keeps the dashes of "<!--" from being
            // taken for part of the end.
            next = after(literal(u"-->", "-->"), open + 4);
        } else if (startsWith(open, cdataOpen)) {
            // CDATA counts as text even when it is empty or blank, unlike plain white space.
            parentFlag = FormatLayoutScan::HoldsText;
            next = after(literal(u"]]>", "]]>"), open + 9);
        } else if (startsWith(open, doctypeOpen)) {
            if (!m_open.empty())
                return false;
            next = skipDoctype(open + 9);
        } else if (second != '!') {
            // Any other "<!" construct matches no branch, leaves next at npos and ends the scan as
            // unusable.
            parentFlag = 0;  // marked by readStartTag, before the element opens
            next = readStartTag(open + 1);
        }
        if (next == View::npos)
            return false;
        if (parentFlag && !m_open.empty())
            m_elements[m_open.back()] |= parentFlag;
        at = next;
    }
    // Elements still open at the end mean that the text stopped before their end tags.
    return m_open.empty();
}

// The declaration ends at the first ">" outside quoted strings and outside its internal
// subset; in the subset, comments and processing instructions may hold anything.
template <typename Unit>
size_t Scanner<Unit>::skipDoctype(size_t at) const
{
    bool inSubset = false;
    while (at < m_text.size()) {
        const Unit c = m_text[at];
        // Comments and processing instructions are tested before quotes, since an apostrophe
        // inside one would otherwise open a string and swallow the markup after it.
        if (inSubset && startsWith(at, literal(u"<!--", "<!--"))) {
            at = after(literal(u"-->", "-->"), at + 4);
        } else if (inSubset && startsWith(at, literal(u"<?", "<?"))) {
            at = after(literal(u"?>", "?>"), at + 2);
        } else if (c == '"' || c == '\'') {
            // A quoted string is skipped whole. In "<!DOCTYPE a [<!ENTITY b ']>'>]>" the quoted
            // "]>" is ignored, the later "]" closes the subset and the last ">" ends the
            // declaration.
            const size_t close = findUnit(c, at + 1);
            at = close == View::npos ? View::npos : close + 1;
        } else if (c == '[' && !inSubset) {
            inSubset = true;
            ++at;
        } else if (c == ']' && inSubset) {
            inSubset = false;
            ++at;
        } else if (c == '>' && !inSubset) {
            return at + 1;
        } else {
            ++at;
        }
        if (at == View::npos)
            return View::npos;
    }
    return View::npos;
}

// `at`: after the "<". Records the element with its xml:space, marks its parent as holding
// markup and opens it unless the tag closes itself.
template <typename Unit>
size_t Scanner<Unit>::readStartTag(size_t at)
{
    if (!m_open.empty())
        m_elements[m_open.back()] |= FormatLayoutScan::HoldsMarkup;
    // The entry is added before the attributes are read, so xml:space can be stored through index
    // while the element is not yet on the stack.
    const auto index = uint32_t(m_elements.size());
    m_elements.push_back(0);
    const size_t size = m_text.size();
    // Serves both the element name and the attribute names.
    auto endsName = [](Unit c) { return isSpace(c) || c == '=' || c == '>' || c == '/'; };
    while (at < size && !endsName(m_text[at]))
        ++at;
    for (;;) {
        while (at < size && isSpace(m_text[at]))
            ++at;
        if (at >= size)
            return View::npos;
        if (m_text[at] == '>') {
            // From here on text and markup belong to this element, until its end tag pops it.
            m_open.push_back(index);
            return at + 1;
        }
        // A self-closing tag is never pushed, because no end tag will follow to pop it; its entry
        // in m_elements remains.
        if (m_text[at] == '/')
            return at + 1 < size && m_text[at + 1] == '>' ? at + 2 : View::npos;
        const size_t name = at;
        while (at < size && !endsName(m_text[at]))
            ++at;
        const View attribute = m_text.substr(name, at - name);
        while (at < size && isSpace(m_text[at]))
            ++at;
        // An attribute needs "=" and a quoted value; "<a b>" or "<a b=c>" makes the whole scan
        // unusable.
        if (at >= size || m_text[at] != '=')
            return View::npos;
        ++at;
        while (at < size && isSpace(m_text[at]))
            ++at;
        if (at >= size || (m_text[at] != '"' && m_text[at] != '\''))
            return View::npos;
        // The search is for the same quote that opened the value, so the other kind, or a ">", may
        // stand inside it.
        const size_t close = findUnit(m_text[at], at + 1);
        if (close == View::npos)
            return View::npos;
        const View value = m_text.substr(at + 1, close - at - 1);
        at = close + 1;
        // An xml:id on any element gives up the whole scan, whatever its value.
        if (attribute == literal(u"xml:id", "xml:id"))
            return View::npos;
        // The first xml:space decides, as it does for the tree (FormatRules::preserves).
        if (attribute == literal(u"xml:space", "xml:space")
            && !(m_elements[index] & (FormatLayoutScan::Preserves | FormatLayoutScan::Defaults))) {
            // The value has to match exactly; anything else sets neither flag.
            if (value == literal(u"preserve", "preserve"))
                m_elements[index] |= FormatLayoutScan::Preserves;
            else if (value == literal(u"default", "default"))
                m_elements[index] |= FormatLayoutScan::Defaults;
        }
    }
}

}  // namespace

FormatLayoutScan::FormatLayoutScan(QByteArrayView utf8)
{
    // Only a first guess at one element per 64 units, so 6400 bytes reserve 100 entries; the
    // vector still grows when there are more.
    m_elements.reserve(size_t(utf8.size() / 64));
    m_usable = Scanner<char>({utf8.data(), size_t(utf8.size())}, m_elements).run();
}

FormatLayoutScan::FormatLayoutScan(QStringView text)
{
    m_elements.reserve(size_t(text.size() / 64));
    m_usable = Scanner<char16_t>({text.utf16(), size_t(text.size())}, m_elements).run();
}

}  // namespace platform::libxml
