// Printing: a document of three pages printed to PDF and read back with pdftotext; the
// line-number column of every page must stand beside the lines it numbers.
#include "DocumentTestSupport.h"

#include "app/Document/QVDocumentPrinter.h"
#include "QVXML/Markup/QVMarkedUpText.h"
#include "QVXML/Markup/QVXML.h"
#include "QVXML/Parser/QVParser.h"

#include <QImage>
#include <QTextCursor>

#include <QPrinter>
#include <QRegularExpression>

using namespace DocumentTest;

namespace {

// Line n reads "line n" and, every seventh line, words "wn.k" enough to wrap several times;
// line ends vary (LF, CR LF, CR), as the printed numbers must count each as one.
QString textOfLines(int count)
{
    QString text;
    const char* ends[] = {"\n", "\r\n", "\r"};
    for (int n = 1; n <= count; ++n) {
        text += QStringLiteral("line %1").arg(n);
        if (n % 7 == 0)
            for (int k = 1; k <= 40; ++k)
                text += QStringLiteral(" w%1.%2").arg(n).arg(k);
        if (n < count)
            text += QLatin1String(ends[n % 3]);
    }
    return text;
}

void setUpPrinter(QPrinter& printer, const QString& path)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::A4));
}

}  // namespace

TEST(DocumentPrinting, EveryPageNumbersTheLinesBesideIt)
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));

    // As many lines as make three pages.
    int count = 70;
    {
        QPrinter printer(QPrinter::HighResolution);
        setUpPrinter(printer, pdf);
        const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
        for (count = 70;; count += 10) {
            QVDocumentPrinter sizing(textOfLines(count), nullptr);
            sizing.layOut(&printer, page.width() / 10, page.width() * 0.9, page.height());
            if (sizing.pageCount() >= 3)
                break;
        }
        count += 20;  // well inside the third page
    }

    QVDocument document;
    document.setXMLText(textOfLines(count));
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer, pdf);
    ASSERT_TRUE(document.printToPrinter(printer));
    QVDocumentPrinter expected(textOfLines(count), nullptr);
    expected.layOut(&printer, 0, printer.pageLayout().paintRectPixels(printer.resolution()).width() * 0.9,
                    printer.pageLayout().paintRectPixels(printer.resolution()).height());

    QProcess p;
    p.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 3);

    static const QRegularExpression row(QStringLiteral("^\\s*(\\d+|•)\\s+(\\S.*)$"));
    QStringList labels;
    int current = 0;
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page + 1);
        int rowsOnPage = 0;
        for (const QString& line : pages[page].split(QLatin1Char('\n'))) {
            if (line.trimmed().isEmpty())
                continue;
            const QRegularExpressionMatch m = row.match(line);
            ASSERT_TRUE(m.hasMatch()) << line.toStdString() << "\n" << pages[page].left(3000).toStdString();
            labels << m.captured(1);
            ++rowsOnPage;
            const QString words = m.captured(2);
            if (m.captured(1) == QStringLiteral("•")) {
                // A continuation holds only words of the line numbered last.
                for (const QString& word : words.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                    EXPECT_TRUE(word.startsWith(QStringLiteral("w%1.").arg(current))) << line.toStdString();
            } else {
                current = m.captured(1).toInt();
                EXPECT_TRUE(words.startsWith(QStringLiteral("line %1").arg(current))) << line.toStdString();
            }
        }
        EXPECT_GT(rowsOnPage, 0);
    }
    EXPECT_EQ(current, count);
    EXPECT_EQ(labels.join(QLatin1Char('\n')), expected.lineNumberDocument());
    EXPECT_GT(labels.count(QStringLiteral("•")), 0);
}

// The printed text carries the markup result's colours on the right characters, also after
// CR LF pairs (one position in the laid-out text, two in the document's).
TEST(DocumentPrinting, ColoursComeFromTheMarkupResult)
{
    QVParser::initialize();
    const QString text = QStringLiteral("<a>\r\n<b x='1'/><!-- c -->\r\n\ntext\r</a>");
    auto markup = std::make_shared<QVXML>();
    markup->markupURLSupplementalDTDVersionVersionCheck(text, platform::URL(), nullptr, 0, nullptr);
    ASSERT_TRUE(markup->attributedString());
    QVDocumentPrinter printer(text, markup);
    QImage page(600, 800, QImage::Format_ARGB32);
    printer.layOut(&page, 60, 540, 800);
    QTextCursor cursor(const_cast<QTextDocument*>(&printer.laidOutText()));
    int position = 0;
    QSet<QRgb> colours;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
            continue;  // the pair is one separator, counted at its LF
        if (text[i] != QLatin1Char('\r') && text[i] != QLatin1Char('\n')) {
            cursor.setPosition(position + 1);
            const QColor expected = markup->attributedString()->foregroundColourAtIndex(quint64(i)).toQColor();
            EXPECT_EQ(cursor.charFormat().foreground().color().rgba(), expected.rgba()) << i;
            colours.insert(expected.rgba());
        }
        ++position;
    }
    EXPECT_GE(colours.size(), 4);  // tags, attribute name and value, comment, text
    EXPECT_EQ(printer.lineNumberDocument(), QStringLiteral("1\n2\n3\n4\n5"));
}
