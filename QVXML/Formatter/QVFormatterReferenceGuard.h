// Keeps the references of a text through the formatter's recovery-mode parse. After the first
// error libxml2 silently drops every entity and predefined-entity reference that follows, and
// a clean parse turns character references into characters. So before the parse the "&" of
// every well-formed reference ("&name;", "&#n;", "&#xh;") is replaced by a private-use
// character that the text does not hold (the sentinel), which libxml2 keeps as a plain
// character; after the dump the sentinel is turned back into "&". Each reference thus comes
// out exactly as written, in content, attribute values, comments and the DOCTYPE alike.
//
// The dump (UTF-8) writes the sentinel as itself; restore() also accepts it as a character
// reference ("&#57344;", "&#xE000;"), as a dump in another encoding could write it.
//
// The parser reads the text's UTF-8: the references are found in the text and protected in
// its UTF-8 in place, so that the text is never copied whole to be protected.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <vector>

class QVFormatterReferenceGuard {
public:
    // Protects the references of `text` in `utf8`, the text's UTF-8 (as QString::toUtf8 makes
    // it), in place: the "&" of each becomes the sentinel's UTF-8. When the text already holds
    // every candidate sentinel, nothing is protected and isActive() is false.
    QVFormatterReferenceGuard(const QString& text, QByteArray& utf8);
    // The same guard without the bytes: the text's parts are protected as they are read
    // (protectedPart).
    explicit QVFormatterReferenceGuard(const QString& text);

    // `part` of the text (one that no reference crosses) with its references protected, as
    // the parser reads them.
    QString protectedPart(QStringView part) const;

    bool isActive() const { return m_sentinel != 0; }
    // The character that stands for the "&" of each protected reference (0 when inactive).
    char16_t sentinel() const { return m_sentinel; }
    // How many references were protected.
    qint64 protectedCount() const { return m_protectedCount; }
    // Turns every form of the sentinel in `text` back into "&"; answers how many were found
    // (fewer than protectedCount() means references were lost).
    qint64 restore(QString& text) const;

private:
    // Finds the sentinel and the references; `protects` (may be null) receives, for each "&"
    // of the text in order, whether it opens one.
    void find(const QString& text, std::vector<bool>* protects);

    char16_t m_sentinel = 0;
    qint64 m_protectedCount = 0;
};
