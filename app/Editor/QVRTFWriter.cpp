/*
 * Turns an attributed string into one RTF document in two passes. The first collects the runs and
 * gathers their fonts and colours, because the tables in the RTF header must stand before the text
 * that refers to them by index. The second writes the header, then each run's formatting followed
 * by its escaped text. The default font and the default colour are put into the lists first, so
 * index 0 can stand for them wherever the text has no run.
 */
#include "app/Editor/QVRTFWriter.h"

#include "platform/Colour.h"
#include "platform/TextAttributes.h"
#include "platform/text/LineEnds.h"

#include <QList>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

int rtfColourComponent(double value)
{
    // The clamp keeps the result within 0 to 255: 1.2 gives 255, and 0.5 gives 127.5, which rounds
    // to 128.
    return int(std::lround(std::clamp(value, 0.0, 1.0) * 255));
}

// Font names end at ";" in the font table and may not hold groups.
QByteArray rtfFontName(const QString& name)
{
    QString cleaned = name;
    cleaned.remove(QRegularExpression(QStringLiteral("[;{}\\\\]")));
    // A name made only of removed characters, such as ";;", would leave a nameless table entry,
    // hence the fall-back.
    return QVRTFWriter::escapedText(cleaned.isEmpty() ? QStringLiteral("Courier") : cleaned);
}

}  // namespace

QByteArray QVRTFWriter::escapedText(QStringView text)
{
    QByteArray out;
    out.reserve(text.size() + text.size() / 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (platform::isLineEnd(c)) {
            // Steps over the LF of a pair, which would otherwise add a second paragraph.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            out += "\\par\n";
        } else if (c == u'\\' || c == u'{' || c == u'}') {
            out += '\\';
            out += char(c);
        } else if (c == u'\t') {
            // The space ends the control word and is swallowed by the reader; without it a
            // following "x" would make the word \tabx.
            out += "\\tab ";
        } else if (c >= 0x20 && c < 0x7F) {
            out += char(c);
        } else if (c < 0x20) {
            // Other controls have no meaning in text.
        } else {
            // In its own group, so that a reader that takes the fall-back for part of a word
            // cannot swallow the text after it.
            out += "{\\u" + QByteArray::number(int(qint16(c))) + "?}";
        }
    }
    return out;
}

QByteArray QVRTFWriter::RTFFromAttributedString(const platform::AttributedString& text,
                                                const platform::Font& defaultFont)
{
    QList<QString> fonts{defaultFont.name};
    QList<platform::Colour> colours{platform::Colour::textColour()};
    struct Run {
        platform::Range range;
        // Index into `fonts`, which is also the number written after \f.
        qsizetype font;
        qsizetype colour;
        double size;
        bool bold;
    };
    std::vector<Run> runs;
    text.enumerateAttributesInRange(platform::Range{0, text.length()},
                                    [&](platform::Range range, const platform::TextAttributes& attributes) {
                                        platform::Font font = defaultFont;
                                        const QVariant f = attributes.value(platform::FontAttributeName);
                                        // A missing attribute is an invalid QVariant, which
                                        // converts to nothing, so the default font stays.
                                        if (f.canConvert<platform::Font>())
                                            font = f.value<platform::Font>();
                                        platform::Colour colour = platform::Colour::textColour();
                                        const QVariant c = attributes.value(platform::ForegroundColourAttributeName);
                                        if (c.canConvert<platform::Colour>())
                                            colour = c.value<platform::Colour>();
                                        if (!fonts.contains(font.name))
                                            fonts.append(font.name);
                                        if (!colours.contains(colour))
                                            colours.append(colour);
                                        runs.push_back({range, fonts.indexOf(font.name), colours.indexOf(colour),
                                                        font.pointSize > 0 ? font.pointSize : 12, font.bold});
                                    });

    // Text outside every run (a text without attributes) is written in the defaults.
    std::vector<Run> all;
    // End of the text accounted for so far. In a text of 10 characters with runs {2,3} and {7,1},
    // the gaps filled in are {0,2}, {5,2} and {8,2}.
    quint64 covered = 0;
    for (const Run& run : runs) {
        if (run.range.location > covered)
            all.push_back({platform::Range{covered, run.range.location - covered}, 0, 0,
                           defaultFont.pointSize > 0 ? defaultFont.pointSize : 12, defaultFont.bold});
        all.push_back(run);
        covered = run.range.end();
    }
    if (covered < text.length())
        all.push_back({platform::Range{covered, text.length() - covered}, 0, 0,
                       defaultFont.pointSize > 0 ? defaultFont.pointSize : 12, defaultFont.bold});

    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\uc1\\deff0{\\fonttbl";
    for (qsizetype i = 0; i < fonts.size(); ++i)
        rtf += "{\\f" + QByteArray::number(i) + "\\fmodern\\fcharset0 " + rtfFontName(fonts[i]) + ";}";
    rtf += "}\n{\\colortbl;";
    for (const platform::Colour& colour : colours)
        rtf += "\\red" + QByteArray::number(rtfColourComponent(colour.red)) + "\\green"
               + QByteArray::number(rtfColourComponent(colour.green)) + "\\blue"
               + QByteArray::number(rtfColourComponent(colour.blue)) + ';';
    rtf += "}\n\\pard\\plain ";
    const QString& string = text.string();
    for (const Run& run : all) {
        // Colour 0 of the table is "auto": the first real entry is 1.
        rtf += "\\f" + QByteArray::number(run.font) + "\\fs" + QByteArray::number(int(std::lround(run.size * 2)))
               + (run.bold ? "\\b" : "\\b0") + "\\cf" + QByteArray::number(run.colour + 1) + ' ';
        rtf += escapedText(QStringView(string).mid(qsizetype(run.range.location), qsizetype(run.range.length)));
    }
    rtf += "}";
    return rtf;
}
