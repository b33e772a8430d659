// Brute-force references for the text layer's tests: the folded view text and the position
// map computed character by character from a plain QString.
#pragma once

#include <QString>
#include <QTextDocument>
#include <QtGlobal>

#include <random>

namespace TextTestSupport {

// The view text of a model text, written out independently of ViewText.cpp.
inline QString folded(const QString& model)
{
    QString out;
    for (qsizetype i = 0; i < model.size(); ++i) {
        const QChar c = model[i];
        if (c == u'\r' && i + 1 < model.size() && model[i + 1] == u'\n') {
            out += QChar(0x2029);
            ++i;
        } else if (c == u'\r' || c == u'\n') {
            out += QChar(0x2029);
        } else if (c == QChar(0xFDD0) || c == QChar(0xFDD1)) {
            out += QChar(0xFFFD);
        } else if (c == QChar(0xFEFF)) {
            out += QChar(0x2060);
        } else {
            out += c;
        }
    }
    return out;
}

// view(p) = p minus the CR LF pairs whose CR lies before p.
inline quint64 viewPosition(const QString& model, quint64 position)
{
    quint64 pairs = 0;
    for (qsizetype i = 0; i + 1 < model.size() && quint64(i) < position; ++i) {
        if (model[i] == u'\r' && model[i + 1] == u'\n')
            ++pairs;
    }
    return position - pairs;
}

// The characters of a document without its final paragraph separator.
inline QString documentText(const QTextDocument& document)
{
    QString text;
    for (int i = 0; i + 1 < document.characterCount(); ++i)
        text += document.characterAt(i);
    return text;
}

// A random piece of text rich in line ends, with an accented and an astral character.
inline QString randomPiece(std::mt19937& random, int maxLength)
{
    static const QString alphabet = QStringView(u"ab\r\n\r\n\r\n\u00e9\U0001F600 <>").toString();
    QString piece;
    const int length = int(random() % quint32(maxLength + 1));
    for (int i = 0; i < length; ++i)
        piece += alphabet[qsizetype(random() % quint32(alphabet.size()))];
    return piece;
}

}  // namespace TextTestSupport
