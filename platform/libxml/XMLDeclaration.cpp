/*
 * Reads the XML declaration by hand from the start of a text. After finding the closing mark, one
 * loop collects name and value pairs up to that point; a malformed pair ends the loop but keeps
 * what was read before it.
 */
#include "platform/libxml/XMLDeclaration.h"

namespace platform::libxml {

namespace {

bool isSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

}  // namespace

XMLDeclaration XMLDeclaration::scan(const QString& text)
{
    XMLDeclaration declaration;
    // White space must follow the five characters, so "<?xml-stylesheet" is not taken for a
    // declaration.
    if (!text.startsWith(QLatin1String("<?xml")) || text.size() < 6 || !isSpace(text[5]))
        return declaration;
    const qsizetype close = text.indexOf(QLatin1String("?>"), 5);
    if (close < 0)
        return declaration;
    declaration.present = true;
    declaration.end = close + 2;

    qsizetype i = 5;
    auto skipSpace = [&] {
        while (i < close && isSpace(text[i]))
            ++i;
    };
    // For <?xml version="1.0"?> close is 19 and end 21; the first round stores 1.0, the second
    // finds an empty name and stops.
    for (;;) {
        skipSpace();
        const qsizetype nameStart = i;
        while (i < close && !isSpace(text[i]) && text[i] != u'=')
            ++i;
        const QString name = text.mid(nameStart, i - nameStart);
        skipSpace();
        if (name.isEmpty() || i >= close || text[i] != u'=')
            break;
        ++i;
        skipSpace();
        if (i >= close || (text[i] != u'"' && text[i] != u'\''))
            break;
        const qsizetype valueEnd = text.indexOf(text[i], i + 1);
        if (valueEnd < 0 || valueEnd > close)
            break;
        const QString value = text.mid(i + 1, valueEnd - i - 1);
        i = valueEnd + 1;
        if (name == u"version")
            declaration.version = value;
        else if (name == u"encoding")
            declaration.encoding = value;
        else if (name == u"standalone")
            declaration.standalone = value;
    }
    return declaration;
}

}  // namespace platform::libxml
