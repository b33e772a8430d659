/*
 * Builds two synthetic books in memory by appending whole chapters to a byte array until it
 * reaches the requested size. The DocBook 5 book takes its prose from license files and its tables
 * from iso-codes XML files, read afresh on each call; one running index, passed by reference from
 * chapter to chapter, lets each continue in the text where the last stopped. The DocBook 4.5 book
 * reads no files and picks words from a fixed list with a small fixed-seed number generator, so
 * its content depends on the requested size alone.
 */
#include "DocBookDocument.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QPair>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace QuorvelBench {

namespace {

QByteArray escaped(const QString& text)
{
    // Quotes are escaped along with the markup characters, so the result fits both element content
    // and double-quoted attributes.
    return text.toHtmlEscaped().toUtf8();
}

// Paragraphs of the license texts: runs of non-blank lines.
QStringList licenseParagraphs()
{
    QStringList paragraphs;
    const QDir folder(QStringLiteral("/usr/share/common-licenses"));
    // Sorting by name fixes the order of the paragraphs, which the generated text depends on. A
    // missing folder gives an empty list, which generatedDocBook() handles.
    for (const QString& name : folder.entryList(QDir::Files, QDir::Name)) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        // The inner \s* also matches newlines, so several blank lines in a row make one separator.
        // simplified() then joins a block's lines with single spaces, which paragraph() relies on
        // when it splits at each space.
        for (const QString& block : text.split(QRegularExpression(QStringLiteral("\\n\\s*\\n")), Qt::SkipEmptyParts)) {
            const QString simplified = block.simplified();
            if (!simplified.isEmpty())
                paragraphs.append(simplified);
        }
    }
    return paragraphs;
}

// (code, name) pairs of an iso-codes table.
QList<QPair<QString, QString>> isoNames(const QString& path, const QString& element, const QString& codeAttribute)
{
    QList<QPair<QString, QString>> names;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return names;
    QXmlStreamReader reader(&file);
    // atEnd() also turns true on a parse error, so a malformed table yields the pairs read before
    // the error.
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == element) {
            const QString code = reader.attributes().value(codeAttribute).toString();
            const QString name = reader.attributes().value(QStringLiteral("name")).toString();
            if (!code.isEmpty() && !name.isEmpty())
                names.append({code, name});
        }
    }
    return names;
}

// A paragraph with its capitalised words emphasised, as real prose marks terms.
QByteArray paragraph(const QString& text)
{
    QByteArray out = "<para>";
    const QStringList words = text.split(u' ');
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (i)
            out += ' ';
        const QString& word = words[i];
        // Only words entirely in upper case qualify: "WARRANTY," is emphasised, "GNU" is too short
        // and "(INCLUDING" does not start with a letter.
        if (word.size() > 3 && word == word.toUpper() && word.front().isLetter())
            out += "<emphasis role=\"strong\">" + escaped(word) + "</emphasis>";
        else
            out += escaped(word);
    }
    return out + "</para>\n";
}

// Needs a non-empty `paragraphs`, because each index is taken modulo its size. `next` advances by
// 12 per section (8 paragraphs and 4 list items), so by 72 per chapter, and wraps round the list
// when the texts run out.
QByteArray chapter(int number, const QStringList& paragraphs, qsizetype& next,
                   const QList<QPair<QString, QString>>& languages, const QList<QPair<QString, QString>>& countries)
{
    const QByteArray id = QByteArray::number(number);
    QByteArray out = "  <chapter xml:id=\"c" + id + "\">\n    <title>Chapter " + id + "</title>\n";
    for (int s = 1; s <= 6; ++s) {
        const QByteArray sid = id + '.' + QByteArray::number(s);
        // The title reads `next` without advancing it, so it repeats the start of the section's
        // first paragraph. The cut to 60 characters comes before escaping, so it can't split an
        // entity.
        out += "    <section xml:id=\"s" + sid + "\">\n      <title>" + escaped(paragraphs[next % paragraphs.size()].left(60))
             + "</title>\n";
        for (int p = 0; p < 8; ++p)
            out += "      " + paragraph(paragraphs[next++ % paragraphs.size()]);
        out += "      <itemizedlist>\n";
        for (int l = 0; l < 4; ++l)
            out += "        <listitem>" + paragraph(paragraphs[next++ % paragraphs.size()].left(120)) + "        </listitem>\n";
        out += "      </itemizedlist>\n";
        // An empty table is left out altogether: the modulo below would divide by zero, and the
        // list would have no entries.
        if (!languages.isEmpty()) {
            out += "      <variablelist>\n";
            for (int l = 0; l < 10; ++l) {
                // `next` is only an offset here and stays unchanged. As it moves by 12 between
                // sections and 10 entries are shown, consecutive sections show different stretches
                // of a long table.
                const auto& language = languages[(next + l) % languages.size()];
                out += "        <varlistentry><term><literal>" + escaped(language.first) + "</literal></term><listitem><para>"
                     + escaped(language.second) + "</para></listitem></varlistentry>\n";
            }
            out += "      </variablelist>\n";
        }
        if (!countries.isEmpty()) {
            out += "      <informaltable><tgroup cols=\"2\"><tbody>\n";
            for (int r = 0; r < 8; ++r) {
                const auto& country = countries[(next + r) % countries.size()];
                out += "        <row><entry>" + escaped(country.first) + "</entry><entry>" + escaped(country.second)
                     + "</entry></row>\n";
            }
            out += "      </tbody></tgroup></informaltable>\n";
        }
        out += "      <para>See <xref linkend=\"c" + id + "\"/> and <link xlink:href=\"https://example.org/" + sid
             + "\">the source</link>.</para>\n    </section>\n";
    }
    return out + "  </chapter>\n";
}

}  // namespace

QByteArray generatedDocBook(qint64 bytes)
{
    QStringList paragraphs = licenseParagraphs();
    // Keeps the list non-empty for the modulo in chapter().
    if (paragraphs.isEmpty())
        paragraphs << QStringLiteral("No license texts were found on this machine.");
    const auto languages = isoNames(QStringLiteral("/usr/share/xml/iso-codes/iso_639-3.xml"), QStringLiteral("iso_639_3_entry"),
                                    QStringLiteral("id"));
    const auto countries = isoNames(QStringLiteral("/usr/share/xml/iso-codes/iso_3166-2.xml"),
                                    QStringLiteral("iso_3166_2_entry"), QStringLiteral("code"));
    QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<book xmlns=\"http://docbook.org/ns/docbook\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                     "version=\"5.0\" xml:lang=\"en\">\n  <title>Licenses and codes</title>\n";
    qsizetype next = 0;
    // The size is checked only between chapters, so the book overshoots `bytes` by up to a chapter
    // plus the closing tag; zero or less gives a book without chapters.
    for (int number = 1; out.size() < bytes; ++number)
        out += chapter(number, paragraphs, next, languages, countries);
    return out + "</book>\n";
}

QByteArray generatedDocBook45Book(qint64 bytes)
{
    static const char* const words[] = {"lorem", "ipsum",  "dolor",  "sit",       "amet",       "café",    "naïve",
                                        "über",  "résumé", "façade", "transform", "stylesheet", "element", "attribute"};
    // The named entities used below, such as &mdash; and &trade;, are not predefined in XML; a
    // parser needs this DTD to expand them.
    QByteArray out("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<!DOCTYPE book PUBLIC \"-//OASIS//DTD DocBook XML V4.5//EN\"\n"
                   "  \"http://www.oasis-open.org/docbook/xml/4.5/docbookx.dtd\">\n"
                   "<book id=\"book\" lang=\"en\"><title>A generated book &mdash; for timing</title>\n");
    quint32 seed = 1;
    // Unsigned arithmetic wraps at 32 bits by definition, and the shift keeps the upper half
    // because the low bits of such a generator repeat quickly. The first call makes the seed
    // 1103527590 and returns 16838; modulo the 14 words that is 10, "transform".
    const auto next = [&seed] { return (seed = seed * 1103515245 + 12345) >> 16; };
    for (int c = 1; out.size() < bytes; ++c) {
        const QByteArray chapter = QByteArray::number(c);
        out += "<chapter id=\"c" + chapter + "\"><title>Chapter " + chapter + "</title>\n";
        for (int s = 1; s <= 5; ++s) {
            const QByteArray section = chapter + "s" + QByteArray::number(s);
            out += "<section id=\"" + section + "\"><title>Section " + section + "</title>\n";
            for (int p = 0; p < 4; ++p) {
                out += "<para>";
                for (int w = 0; w < 40; ++w)
                    out += QByteArray(words[next() % (sizeof words / sizeof *words)]) + ' ';
                out += "&ldquo;<emphasis>quoted</emphasis>&rdquo; <xref linkend=\"c"
                    + QByteArray::number(c > 1 ? c - 1 : 1) + "s1\"/>.</para>\n";
            }
            out += "<itemizedlist><listitem><para>one &trade;</para></listitem>"
                   "<listitem><para>two</para></listitem></itemizedlist>\n"
                   "<informaltable><tgroup cols=\"2\"><tbody><row><entry>a</entry><entry>b</entry></row>"
                   "</tbody></tgroup></informaltable>\n</section>\n";
        }
        out += "</chapter>\n";
    }
    out += "</book>\n";
    return out;
}

}  // namespace QuorvelBench
