// Writes one XML document as indented text onto an opened output stream: one element per
// line, `indent` spaces per open ancestor, empty elements closed with "/>", an element with
// only text on one line. Text and attribute values are escaped; characters the document's
// encoding cannot carry become character references (upper-case hex, "&#xE9;").
//
// Contract for callers: attributes only directly after startElementWithName, one endElement
// per startElementWithName, close() once at the end. Comment texts are written unescaped.
//
// Errors end the conversion by exception (QVException):
// - "Character set error": a lone surrogate in a text or value ("Surrogate pair integrity
//   failure"), or a name or comment the encoding cannot carry. What was written before it
//   stays in the stream.
// - "Output stream error": the stream refused bytes or failed to close (its reason).
//
// Inside attribute values LF, TAB and CR are written as character references so that a value
// read back keeps them (a reader turns raw ones into spaces); in text LF is a line end.
//
// No buffer of its own: each call's bytes go to the stream at once.
// Threads: one conversion, one thread.
#pragma once

#include "Converter/Output/TRCharacterRepertoire.h"
#include "Converter/Output/TROutputStream.h"
#include "platform/StringEncoding.h"

#include <QString>
#include <QStringList>

#include <memory>

class TRXMLWriter {
public:
    // Makes the writer and writes the XML declaration with the encoding's IANA name.
    // `repertoire` may be null: every character is then taken as encodable.
    // `topLevelAttributes` alternates names and values; they are written into the start tag of
    // the outermost element, after the attributes added to it.
    static std::unique_ptr<TRXMLWriter> writerWithOutputStreamEncodingCharacterRepertoireLineSeparatorIndentTopLevelAttributes(
        std::shared_ptr<TROutputStream> outputStream, platform::StringEncoding encoding,
        std::shared_ptr<TRCharacterRepertoire> repertoire, const QString& lineSeparator, qint64 indent,
        const QStringList& topLevelAttributes);

    void startElementWithName(const QString& name);
    void attributeWithNameValue(const QString& name, const QString& value);
    void textWithString(const QString& text);
    void commentWithString(const QString& text);
    void endElement();
    void close();

private:
    TRXMLWriter(std::shared_ptr<TROutputStream> outputStream, platform::StringEncoding encoding,
                std::shared_ptr<TRCharacterRepertoire> repertoire, const QString& lineSeparator, qint64 indent,
                const QStringList& topLevelAttributes);

    enum class DataKind { Text, AttributeValue };

    void dataWithString(const QString& text, DataKind kind);
    static void appendCharacterReference(QString& out, qint64 codePoint);
    bool canEncode(char16_t unit);
    bool canEncodePair(char16_t high, char16_t low);
    void closePendingStartTag();
    void indent();
    void newline();
    void maybeWriteTopLevelAttributes();
    void writeAttribute(const QString& name, const QString& value);
    void writeString(const QString& text);

    QString m_lineSeparator;
    QString m_indentString;
    std::shared_ptr<TROutputStream> m_outputStream;
    platform::StringEncoding m_encoding;
    std::shared_ptr<TRCharacterRepertoire> m_characterRepertoire;
    QStringList m_tagStack;
    bool m_inStartTag = false;
    bool m_inText = false;
    // Open elements, plus one while a comment's lines are written.
    qint64 m_level = 0;
    QStringList m_topLevelAttributes;
};
