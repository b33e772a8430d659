#include "QVXML/Formatter/QVHTMLDocumentEndTags.h"

namespace {

bool isHTMLSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

bool isNameCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == u'-' || c == u'_' || c == u':' || c == u'.';
}

// The name of the tag whose name starts at `i`, and in `end` the index past it.
QStringView tagName(QStringView html, qsizetype i, qsizetype* end)
{
    qsizetype j = i;
    while (j < html.size() && isNameCharacter(html[j]))
        ++j;
    *end = j;
    return html.mid(i, j - i);
}

bool isNamed(QStringView name, QStringView expected)
{
    return name.compare(expected, Qt::CaseInsensitive) == 0;
}

// The index past the ">" that ends the start tag whose attributes start at `i`, skipping
// quoted attribute values; the text's length when it does not end.
qsizetype pastStartTag(QStringView html, qsizetype i)
{
    const qsizetype size = html.size();
    while (i < size && html[i] != u'>') {
        if (html[i] != u'=') {
            ++i;
            continue;
        }
        for (++i; i < size && isHTMLSpace(html[i]);)
            ++i;
        if (i < size && (html[i] == u'"' || html[i] == u'\'')) {
            const qsizetype close = html.indexOf(html[i], i + 1);
            i = close < 0 ? size : close + 1;
        }
    }
    return qMin(i + 1, size);
}

}  // namespace

QString QVHTMLDocumentEndTags::removedFrom(const QString& html)
{
    const QStringView text(html);
    const qsizetype size = text.size();
    QString result;
    qsizetype copied = 0;  // html[0, copied) is in result, when anything was removed
    qsizetype i = 0;
    while ((i = text.indexOf(u'<', i)) >= 0) {
        const QStringView rest = text.mid(i);
        if (rest.startsWith(u"<!--")) {
            const qsizetype close = text.indexOf(u"-->", i + 4);
            if (close < 0)
                break;
            i = close + 3;
        } else if (rest.startsWith(u"</")) {
            qsizetype j = 0;
            const QStringView name = tagName(text, i + 2, &j);
            while (j < size && isHTMLSpace(text[j]))
                ++j;
            if (j < size && text[j] == u'>' && (isNamed(name, u"body") || isNamed(name, u"html"))) {
                result += text.mid(copied, i - copied);
                copied = j + 1;
            }
            i = j;
        } else if (i + 1 < size && text[i + 1].isLetter()) {
            qsizetype j = 0;
            const QStringView name = tagName(text, i + 1, &j);
            i = pastStartTag(text, j);
            // Raw content runs to the element's own end tag, whatever stands in it.
            if (isNamed(name, u"script") || isNamed(name, u"style")) {
                const qsizetype end = text.indexOf(QStringLiteral("</") + name.toString(), i, Qt::CaseInsensitive);
                if (end < 0)
                    break;
                i = end;
            }
        } else {
            ++i;
        }
    }
    if (copied == 0)
        return html;
    result += text.mid(copied);
    return result;
}
