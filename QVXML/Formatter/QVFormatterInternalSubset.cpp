#include "QVXML/Formatter/QVFormatterInternalSubset.h"

#include "QVXML/Formatter/QVFormatterReferenceGuard.h"

#include <libxml/chvalid.h>

namespace {

// The index just past `terminator` searched from `from`; -1 when it does not occur.
qsizetype pastNext(QStringView text, qsizetype from, QStringView terminator)
{
    const qsizetype at = text.indexOf(terminator, from);
    return at < 0 ? -1 : at + terminator.size();
}

// The index just past the comment, processing instruction or quoted literal starting at
// `i`; `i` itself when none starts there; -1 when it does not end.
qsizetype pastConstruct(QStringView text, qsizetype i)
{
    const QStringView rest = text.mid(i);
    if (rest.startsWith(u"<!--"))
        return pastNext(text, i + 4, u"-->");
    if (rest.startsWith(u"<?"))
        return pastNext(text, i + 2, u"?>");
    if (rest.startsWith(u'"') || rest.startsWith(u'\'')) {
        const qsizetype close = text.indexOf(rest.front(), i + 1);
        return close < 0 ? -1 : close + 1;
    }
    return i;
}

}  // namespace

std::optional<QVFormatterInternalSubset::Location> QVFormatterInternalSubset::locate(QStringView text)
{
    const qsizetype size = text.size();
    qsizetype i = text.startsWith(QChar(0xFEFF)) ? 1 : 0;
    // The prolog before the declaration: white space, comments and instructions (the XML
    // declaration among them).
    for (;;) {
        while (i < size && xmlIsBlank_ch(text[i].unicode()))
            ++i;
        const QStringView rest = text.mid(i);
        if (!rest.startsWith(u"<!--") && !rest.startsWith(u"<?"))
            break;
        i = pastConstruct(text, i);
        if (i < 0)
            return std::nullopt;
    }
    if (!text.mid(i).startsWith(u"<!DOCTYPE"))
        return std::nullopt;
    Location location;
    // Its name and external identifier, up to "[" or ">".
    for (i += 9; i < size; ++i) {
        if (text[i] == u'>') {
            location.end = i;
            return location;
        }
        if (text[i] == u'[')
            break;
        if (text[i] == u'"' || text[i] == u'\'') {
            const qsizetype past = pastConstruct(text, i);
            if (past < 0)
                return std::nullopt;
            i = past - 1;
        }
    }
    if (i >= size)
        return std::nullopt;
    location.open = i;
    // The subset: "]" outside its comments, instructions and literals ends it.
    for (++i; i < size; ++i) {
        if (text[i] == u']')
            break;
        const qsizetype past = pastConstruct(text, i);
        if (past < 0)
            return std::nullopt;
        if (past > i)
            i = past - 1;
    }
    if (i >= size)
        return std::nullopt;
    location.close = i;
    for (++i; i < size && xmlIsBlank_ch(text[i].unicode());)
        ++i;
    if (i >= size || text[i] != u'>')
        return std::nullopt;
    location.end = i;
    return location;
}

QVFormatterInternalSubset::QVFormatterInternalSubset(QStringView source)
{
    const std::optional<Location> location = locate(source);
    if (location && location->open >= 0)
        m_subset = source.mid(location->open, location->close + 1 - location->open).toString();
}

bool QVFormatterInternalSubset::restore(QString& formatted) const
{
    if (m_subset.isNull())
        return true;
    const std::optional<Location> location = locate(formatted);
    if (!location)
        return false;
    if (location->open >= 0)
        formatted.replace(location->open, location->close + 1 - location->open, m_subset);
    else
        formatted.insert(location->end, u' ' + m_subset);
    return true;
}

void QVFormatterInternalSubset::protectReferences(const QVFormatterReferenceGuard& guard)
{
    if (!m_subset.isNull())
        m_subset = guard.protectedPart(m_subset);
}
