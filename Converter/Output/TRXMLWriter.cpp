/*
 * Turns a sequence of element, attribute, text and comment calls into XML bytes on a stream. A
 * start tag stays open after its name is written, so that attributes can still follow; the next
 * child, comment, non-empty text or end call finishes it. Two flags and a depth counter decide the
 * layout: whether a start tag is open, whether text was just written, and how far to indent. Text
 * and values pass through an escaping step, while names and comments go straight to the encoding
 * step that all output shares.
 */
#include "Converter/Output/TRXMLWriter.h"

#include "Converter/Base/TRUTF16.h"
#include "QVServices/QVErrorRecoveryAttempter.h"
#include "QVServices/QVException.h"
#include "platform/StringEncoder.h"

namespace {

const QString characterSetErrorName = QStringLiteral("Character set error");

}  // namespace

std::unique_ptr<TRXMLWriter>
TRXMLWriter::writerWithOutputStreamEncodingCharacterRepertoireLineSeparatorIndentTopLevelAttributes(
    std::shared_ptr<TROutputStream> outputStream, platform::StringEncoding encoding,
    std::shared_ptr<TRCharacterRepertoire> repertoire, const QString& lineSeparator, qint64 indent,
    const QStringList& topLevelAttributes)
{
    return std::unique_ptr<TRXMLWriter>(new TRXMLWriter(std::move(outputStream), encoding, std::move(repertoire),
                                                        lineSeparator, indent, topLevelAttributes));
}

// A negative indent counts as 0, which makes the indent string empty. The declaration goes out
// during construction, so an encoding or stream error can already be thrown here, before the
// caller has a writer.
TRXMLWriter::TRXMLWriter(std::shared_ptr<TROutputStream> outputStream, platform::StringEncoding encoding,
                         std::shared_ptr<TRCharacterRepertoire> repertoire, const QString& lineSeparator,
                         qint64 indent, const QStringList& topLevelAttributes)
    : m_lineSeparator(lineSeparator),
      m_indentString(int(std::max<qint64>(indent, 0)), QLatin1Char(' ')),
      m_outputStream(std::move(outputStream)),
      m_encoding(encoding),
      m_characterRepertoire(std::move(repertoire)),
      m_topLevelAttributes(topLevelAttributes)
{
    writeString(QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>")
                    .arg(platform::IANACharSetNameForStringEncoding(encoding)));
    newline();
}

void TRXMLWriter::startElementWithName(const QString& name)
{
    // The parent's tag must be finished before the level is raised below, because the top-level
    // attributes are written only at level 1.
    if (m_inStartTag) {
        closePendingStartTag();
        newline();
    }
    // Directly after text no indent is written, since added spaces would become part of the
    // parent's content. Otherwise the level still counts only the ancestors: a child of the root
    // is indented once.
    if (m_inText)
        m_inText = false;
    else
        indent();
    writeString(QLatin1Char('<') + name);
    m_tagStack.append(name);
    m_inStartTag = true;
    ++m_level;
}

void TRXMLWriter::attributeWithNameValue(const QString& name, const QString& value)
{
    if (!m_inStartTag)
        QVReportInternalError("Invoked outside of start tag with attribute %@='%@'", name, value);
    writeAttribute(name, value);
}

void TRXMLWriter::textWithString(const QString& text)
{
    // Empty text leaves the start tag open, so an element given only "" still ends as "/>" and
    // still accepts attributes.
    if (text.isEmpty())
        return;
    if (m_inStartTag)
        closePendingStartTag();
    dataWithString(text, DataKind::Text);
    m_inText = true;
}

void TRXMLWriter::commentWithString(const QString& text)
{
    if (m_inStartTag) {
        closePendingStartTag();
        newline();
    }
    // Next to text, the comment gets no indent before it and no line end after it. The text flag
    // is left as it was, so what follows is laid out as if the comment were not there.
    if (!m_inText)
        indent();
    writeString(QStringLiteral("<!--"));
    // Raised for the comment's lines only, which stand one step deeper than its delimiters. It
    // must be lowered again before the closing delimiter, or later elements would be indented too
    // far.
    ++m_level;
    qsizetype start = 0;
    for (qsizetype lineEnd = text.indexOf(QLatin1Char('\n')); lineEnd >= 0;
         lineEnd = text.indexOf(QLatin1Char('\n'), start)) {
        newline();
        indent();
        writeString(text.mid(start, lineEnd - start));
        start = lineEnd + 1;
    }
    // Writes what follows the last LF, or the whole text if there is none. "a\nb" gives "a" in the
    // loop and "b" here; an empty comment still gets one line of its own.
    newline();
    indent();
    writeString(text.mid(start));
    --m_level;
    newline();
    indent();
    writeString(QStringLiteral("-->"));
    if (!m_inText)
        newline();
}

// Needs an open element, since the name is taken from the tag stack. An empty element must get its
// top-level attributes before the level drops from 1 to 0. In the other branch the level drops
// first, so that the end tag lines up with its start tag.
void TRXMLWriter::endElement()
{
    if (m_inStartTag) {
        maybeWriteTopLevelAttributes();
        --m_level;
        m_inStartTag = false;
        m_tagStack.removeLast();
        writeString(QStringLiteral("/>"));
    } else {
        --m_level;
        if (m_inText)
            m_inText = false;
        else
            indent();
        writeString(QStringLiteral("</") + m_tagStack.takeLast() + QLatin1Char('>'));
    }
    newline();
}

// Writes no end tags: every element must have been ended before this call.
void TRXMLWriter::close()
{
    if (!m_outputStream->close())
        throw QVException(QStringLiteral("Output stream error"), m_outputStream->errorString());
}

void TRXMLWriter::dataWithString(const QString& text, DataKind kind)
{
    const bool inAttribute = kind == DataKind::AttributeValue;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        // The separator is added unescaped, so a separator containing CR reaches the output as a
        // raw line end, while a CR in the text itself becomes "&#xD;".
        if (unit == u'\n' && !inAttribute) {
            out += m_lineSeparator;
        } else if (unit == u'\r' || (inAttribute && (unit == u'\n' || unit == u'\t' || unit == u'"'))) {
            appendCharacterReference(out, unit);
        } else if (unit == u'&') {
            out += QStringLiteral("&amp;");
        } else if (unit == u'<') {
            out += QStringLiteral("&lt;");
        } else if (unit == u'>') {
            out += QStringLiteral("&gt;");
        } else if (!TRUTF16::isSurrogateCharacter(unit)) {
            if (canEncode(unit))
                out += QChar(unit);
            else
                appendCharacterReference(out, unit);
        } else if (TRUTF16::isSurrogate1Character(unit) && i + 1 < text.size()
                   && TRUTF16::isSurrogate2Character(text[i + 1].unicode())) {
            // Moves the index past the low half, so the pair is handled as one character. If the
            // repertoire lacks U+1F600, the units D83D and DE00 become the single reference
            // "&#x1F600;"; two references to surrogates would not be legal XML.
            const char16_t low = text[++i].unicode();
            if (canEncodePair(unit, low))
                out.append(QChar(unit)).append(QChar(low));
            else
                appendCharacterReference(out, TRUTF16::scalarValueForCharacterAnd(unit, low));
        } else {
            // What came before the broken pair still reaches the stream.
            writeString(out);
            throw QVException(characterSetErrorName, QStringLiteral("Surrogate pair integrity failure"));
        }
    }
    writeString(out);
}

void TRXMLWriter::appendCharacterReference(QString& out, qint64 codePoint)
{
    // Upper-casing covers the digits only, because XML requires the "x" in lower case. 233 becomes
    // "E9" and then "&#xE9;".
    out += QStringLiteral("&#x") + QString::number(codePoint, 16).toUpper() + QLatin1Char(';');
}

bool TRXMLWriter::canEncode(char16_t unit)
{
    return !m_characterRepertoire || m_characterRepertoire->containsCharacter(unit);
}

bool TRXMLWriter::canEncodePair(char16_t high, char16_t low)
{
    return !m_characterRepertoire || m_characterRepertoire->containsCharacterAnd(high, low);
}

void TRXMLWriter::closePendingStartTag()
{
    maybeWriteTopLevelAttributes();
    writeString(QStringLiteral(">"));
    m_inStartTag = false;
}

void TRXMLWriter::indent()
{
    for (qint64 i = 0; i < m_level; ++i)
        writeString(m_indentString);
}

void TRXMLWriter::newline()
{
    writeString(m_lineSeparator);
}

void TRXMLWriter::maybeWriteTopLevelAttributes()
{
    if (m_level != 1)
        return;
    // Steps by pairs and stops when no value is left: of three entries, the first two make one
    // attribute and the third is ignored.
    for (qsizetype i = 0; i + 1 < m_topLevelAttributes.size(); i += 2)
        writeAttribute(m_topLevelAttributes[i], m_topLevelAttributes[i + 1]);
}

void TRXMLWriter::writeAttribute(const QString& name, const QString& value)
{
    writeString(QLatin1Char(' ') + name + QStringLiteral("=\""));
    dataWithString(value, DataKind::AttributeValue);
    writeString(QStringLiteral("\""));
}

void TRXMLWriter::writeString(const QString& text)
{
    // An empty indent or line separator therefore causes no write on the stream.
    if (text.isEmpty())
        return;
    // toUtf8 would replace a lone surrogate without reporting it, so invalid text takes the strict
    // path even for UTF-8. The whole string is encoded before any of it is written.
    QByteArray bytes;
    // UTF-8 carries every valid UTF-16 text: no converter needed.
    if (m_encoding == platform::UTF8StringEncoding && text.isValidUtf16())
        bytes = text.toUtf8();
    else if (!platform::encodeStrictly(text, m_encoding, &bytes))
        throw QVException(characterSetErrorName,
                          QStringLiteral("Cannot write \"%1\" in the document's encoding").arg(text));
    if (!m_outputStream->write(bytes))
        throw QVException(QStringLiteral("Output stream error"), m_outputStream->errorString());
}
