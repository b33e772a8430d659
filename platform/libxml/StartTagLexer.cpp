/*
 * Moves one cursor over the tag from left to right, byte by byte and without decoding: the
 * delimiters are all ASCII, so multi-byte UTF-8 characters pass through names and values intact.
 * lex() drives the Scanner helpers and gives up at the first byte that does not fit.
 */
#include "platform/libxml/StartTagLexer.h"

#include <libxml/chvalid.h>

namespace platform::libxml {

namespace {

bool endsName(char c)
{
    return xmlIsBlank_ch(c) || c == '=' || c == '>' || c == '/' || c == '<' || c == '"' || c == '\'';
}

struct Scanner {
    const char* data;
    qint64 size;
    qint64 at;

    bool atEnd() const { return at >= size; }
    // NUL past the end matches none of the characters lex() tests for, so a truncated tag ends in
    // -1.
    char peek() const { return atEnd() ? '\0' : data[at]; }
    void skipSpace()
    {
        while (!atEnd() && xmlIsBlank_ch(data[at]))
            ++at;
    }
    // Answers false when no name character stands at the current position.
    bool skipName()
    {
        const qint64 start = at;
        while (!atEnd() && !endsName(data[at]))
            ++at;
        return at > start;
    }
};

}  // namespace

qint64 StartTagLexer::lex(const char* utf8, qint64 size, qint64 tagStart, std::vector<Attribute>& attributes)
{
    attributes.clear();
    Scanner s{utf8, size, tagStart};
    if (s.peek() != '<')
        return -1;
    ++s.at;
    if (!s.skipName())
        return -1;
    for (;;) {
        const qint64 beforeSpace = s.at;
        s.skipSpace();
        if (s.peek() == '>')
            return s.at + 1;
        if (s.peek() == '/')
            return s.at + 1 < size && utf8[s.at + 1] == '>' ? s.at + 2 : -1;
        // In <a b="1"c="2"> this stops at c, with b already stored.
        if (s.at == beforeSpace)
            return -1;  // attributes must be separated by white space
        Attribute attribute;
        attribute.nameStart = s.at;
        if (!s.skipName())
            return -1;
        attribute.nameEnd = s.at;
        s.skipSpace();
        if (s.peek() != '=')
            return -1;
        ++s.at;
        s.skipSpace();
        const char quote = s.peek();
        if (quote != '"' && quote != '\'')
            return -1;
        ++s.at;
        while (!s.atEnd() && utf8[s.at] != quote)
            ++s.at;
        if (s.atEnd())
            return -1;
        // For <a b="c"> with tagStart 0: nameStart 3, nameEnd 4, end 8, and lex() then answers 9.
        attribute.end = ++s.at;
        attributes.push_back(attribute);
    }
}

}  // namespace platform::libxml
