#include "platform/libxml/FormatLayoutScan.h"

#include <cstring>
#include <string_view>

namespace platform::libxml {

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isBlank(const char* from, const char* to)
{
    for (; from < to; ++from) {
        if (!isSpace(*from))
            return false;
    }
    return true;
}

}  // namespace

FormatLayoutScan::FormatLayoutScan(const QByteArray& utf8) : m_data(utf8.constData()), m_size(utf8.size())
{
    m_elements.reserve(size_t(m_size / 64));
    qsizetype at = 0;
    while (m_usable && at < m_size) {
        const void* found = std::memchr(m_data + at, '<', size_t(m_size - at));
        const qsizetype open = found ? static_cast<const char*>(found) - m_data : m_size;
        if (!m_open.empty() && !isBlank(m_data + at, m_data + open))
            m_elements[m_open.back()] |= HoldsText;
        if (open + 1 >= m_size)
            break;
        const std::string_view rest(m_data + open, size_t(m_size - open));
        const uint8_t parentFlag = rest.starts_with("<![CDATA[") ? HoldsText : HoldsMarkup;
        qsizetype next = -1;
        if (rest[1] == '/') {
            next = find(">", open + 2);
            if (m_open.empty())
                next = -1;
            else
                m_open.pop_back();
        } else if (rest[1] == '?') {
            next = find("?>", open + 2);
        } else if (rest.starts_with("<!--")) {
            next = find("-->", open + 4);
        } else if (rest.starts_with("<![CDATA[")) {
            next = find("]]>", open + 9);
        } else if (rest.starts_with("<!DOCTYPE")) {
            next = m_open.empty() ? skipDoctype(open + 9) : -1;
        } else if (rest[1] != '!') {
            if (!m_open.empty())
                m_elements[m_open.back()] |= HoldsMarkup;
            next = readStartTag(open + 1);
            at = next;
            if (next < 0)
                m_usable = false;
            continue;
        }
        if (next < 0) {
            m_usable = false;
            break;
        }
        if (rest[1] != '/' && !m_open.empty())
            m_elements[m_open.back()] |= parentFlag;
        at = next;
    }
    if (!m_open.empty())
        m_usable = false;
}

qsizetype FormatLayoutScan::find(const char* what, qsizetype from) const
{
    const std::string_view text(m_data, size_t(m_size));
    const size_t at = text.find(what, size_t(from));
    return at == std::string_view::npos ? -1 : qsizetype(at + std::strlen(what));
}

// The declaration ends at the first ">" outside quoted strings and outside its internal
// subset; in the subset, comments and processing instructions may hold anything.
qsizetype FormatLayoutScan::skipDoctype(qsizetype at) const
{
    bool inSubset = false;
    while (at < m_size) {
        const char c = m_data[at];
        const std::string_view rest(m_data + at, size_t(m_size - at));
        if (inSubset && rest.starts_with("<!--")) {
            at = find("-->", at + 4);
        } else if (inSubset && rest.starts_with("<?")) {
            at = find("?>", at + 2);
        } else if (c == '"' || c == '\'') {
            const void* close = std::memchr(m_data + at + 1, c, size_t(m_size - at - 1));
            at = close ? static_cast<const char*>(close) - m_data + 1 : -1;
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
        if (at < 0)
            return -1;
    }
    return -1;
}

// `at`: after the "<". Records the element with its xml:space and opens it unless the tag
// closes itself.
qsizetype FormatLayoutScan::readStartTag(qsizetype at)
{
    const auto index = uint32_t(m_elements.size());
    m_elements.push_back(0);
    while (at < m_size && !isSpace(m_data[at]) && m_data[at] != '>' && m_data[at] != '/')
        ++at;
    for (;;) {
        while (at < m_size && isSpace(m_data[at]))
            ++at;
        if (at >= m_size)
            return -1;
        if (m_data[at] == '>') {
            m_open.push_back(index);
            return at + 1;
        }
        if (m_data[at] == '/')
            return at + 1 < m_size && m_data[at + 1] == '>' ? at + 2 : -1;
        const qsizetype name = at;
        while (at < m_size && !isSpace(m_data[at]) && m_data[at] != '=' && m_data[at] != '>' && m_data[at] != '/')
            ++at;
        const std::string_view attribute(m_data + name, size_t(at - name));
        while (at < m_size && isSpace(m_data[at]))
            ++at;
        if (at >= m_size || m_data[at] != '=')
            return -1;
        ++at;
        while (at < m_size && isSpace(m_data[at]))
            ++at;
        if (at >= m_size || (m_data[at] != '"' && m_data[at] != '\''))
            return -1;
        const void* close = std::memchr(m_data + at + 1, m_data[at], size_t(m_size - at - 1));
        if (!close)
            return -1;
        const qsizetype end = static_cast<const char*>(close) - m_data;
        const std::string_view value(m_data + at + 1, size_t(end - at - 1));
        at = end + 1;
        if (attribute == "xml:id")
            return -1;
        // The first xml:space decides, as it does for the tree (FormatRules::preserves).
        if (attribute == "xml:space" && !(m_elements[index] & (Preserves | Defaults))) {
            if (value == "preserve")
                m_elements[index] |= Preserves;
            else if (value == "default")
                m_elements[index] |= Defaults;
        }
    }
}

}  // namespace platform::libxml
