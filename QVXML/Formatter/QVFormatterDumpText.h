// Collects the bytes of a formatted dump as text. The dump is written in UTF-8 whatever the
// document's encoding (its XML declaration still names that encoding), and is decoded piece
// by piece as it comes, into one buffer sized up front. Writing the document in its own
// encoding is left to whoever saves the text, through the converter that decoded it: libxml2's
// encoder may lack characters that converter has (Shift_JIS "～" U+FF5E, say) and would
// put character references even inside comments and CDATA sections.
#pragma once

#include <QString>
#include <QStringDecoder>

class QVFormatterDumpText {
public:
    // `expectedLength`: a guess at the text's length in UTF-16 units, 0 for none.
    explicit QVFormatterDumpText(qsizetype expectedLength);

    // Always true: the dump goes on, and take() tells a failure.
    bool append(const char* bytes, int length);
    // The text; null (and a log line) when the bytes do not decode, or there were none.
    QString take();

private:
    QStringDecoder m_decoder;
    QString m_text;
    qsizetype m_length = 0;  // UTF-16 units of m_text in use
};
