// The end tags of "body" and "html" in a page. libxml2's HTML push parser closes the
// document at "</html>" (and at a "</body>" that closes it) and drops everything after it
// without a word: a page with content after its end tags (a script appended by a server, a
// stray "</html>" at the top) would lose that content. With these end tags taken out,
// libxml2 closes both elements at the end of the text, and what followed them ends up in
// the body, much as a browser shows it.
//
// Only end tags that stand in markup count: not inside comments, tags (attribute values) or
// the raw content of "script" and "style", which libxml2 reads up to their own end tag.
#pragma once

#include <QString>

class QVHTMLDocumentEndTags {
public:
    // `html` without the end tags of its "body" and "html" elements.
    static QString removedFrom(const QString& html);
};
