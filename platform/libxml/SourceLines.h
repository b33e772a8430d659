// libxml2's line numbers on the editor's line rule (platform/text/LineEnds.h).
//
// libxml2 counts a line at each LF alone (CR LF through its LF; a lone CR, NEL, LS and PS not
// at all) and a column in characters (code points) from the line's start; the editor ends a
// line at any of the six line ends. A text is never rewritten to bridge the two (NEL, LS and
// PS are content in XML 1.0); instead there are two ways across:
//   - SourceLines: the (line, column) libxml2 reports for a text it read, mapped to the
//     location in that text and the editor's line there. For problems raised while the text
//     is read, which carry the reader's position.
//   - NodeLineScope: the elements libxml2 builds while it reads a text carry the editor's
//     line in place of libxml2's, so that every message libxml2 and libxslt build from a node
//     later (validity errors, stylesheet compile errors, xsl:message) names the editor's line.
//
// Threads: an object of either class is used on one thread.
#pragma once

#include <QByteArray>
#include <QString>

#include <libxml/parser.h>

#include <vector>

namespace platform::libxml {

class SourceLines {
public:
    // `text`: what libxml2 read, as UTF-16 (its UTF-8 decoded).
    explicit SourceLines(QString text) : m_text(std::move(text)) {}

    // The location (UTF-16 index) that libxml2's `line` and `column` name in the text: the
    // start of the line when `column` is not above 0, the line's end when the column lies
    // beyond it; -1 when the text has no such line (`line` not above 0 or past its last LF).
    qsizetype locationOfLibxmlLineColumn(qint64 line, qint64 column) const;
    // The editor's line of `location` (clamped to the text).
    qint64 lineOfLocation(qsizetype location) const;
    // The editor's line of what libxml2 names by `line` and `column`; `line` unchanged when it
    // names no place in the text.
    qint64 lineOfLibxmlLineColumn(qint64 line, qint64 column) const;

private:
    void index() const;

    QString m_text;
    // Built on first use (O(length)), then every answer is a binary search and a short walk.
    mutable bool m_indexed = false;
    mutable std::vector<qsizetype> m_afterLineFeeds;  // the location after each LF
    mutable std::vector<qsizetype> m_lineStarts;  // the location after each line end of the rule
};

// For its lifetime, the elements `context` builds while it reads `bytes` (the UTF-8 text handed
// to it) get the editor's line of the place libxml2 gives them a line (where it stands at the
// end of the start tag), capped at 65535 as libxml2 caps it; so do the problems libxml2 raises
// while it makes one (a duplicate ID). An element read from an entity's replacement text or an
// external entity gets the line of the reference. Scopes nest; the innermost of a thread is
// the active one.
class NodeLineScope {
public:
    NodeLineScope(xmlParserCtxtPtr context, const QByteArray& bytes);
    ~NodeLineScope();
    NodeLineScope(const NodeLineScope&) = delete;
    NodeLineScope& operator=(const NodeLineScope&) = delete;

    // Whether libxml2 is making an element under the thread's scope: a problem raised now
    // already carries the editor's line (SourceLines must not map it again).
    static bool isNumberingAnElement();

private:
    static void startElementNs(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar* URI,
                               int namespaceCount, const xmlChar** namespaces, int attributeCount, int defaultedCount,
                               const xmlChar** attributes);
    // The editor's line at byte `offset` of the text; offsets asked for mostly grow.
    qint64 lineAtByte(qint64 offset);

    xmlParserCtxtPtr m_context;  // not owned
    const QByteArray m_bytes;
    startElementNsSAX2Func m_previous = nullptr;
    NodeLineScope* m_outer = nullptr;
    qint64 m_cursor = 0;  // bytes before it counted into m_line
    qint64 m_line = 1;
    bool m_inElement = false;
};

}  // namespace platform::libxml
