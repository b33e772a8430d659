#include "app/Editor/QVDocumentMap.h"

#include "QVXML/QVXMLConstants.h"
#include "platform/text/TextHighlighter.h"

#include <QFontDatabase>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>

#include <cmath>

namespace {

// The background a plain text view draws under its text.
const QColor TextBackgroundColour = Qt::white;
// Black at a quarter's opacity.
const QColor DarkenedBandColour = QColor::fromRgbF(0, 0, 0, 0.25f);

// Every line end becomes one line feed, which the layout document takes as a block end (a CR
// or a NEL would show as a glyph). `afterCR` carries a CR ending the previous run, so a CR LF
// split over two runs is still one line end.
QString withLineFeeds(QString piece, bool& afterCR)
{
    if (afterCR && piece.startsWith(QLatin1Char('\n')))
        piece.remove(0, 1);
    afterCR = piece.endsWith(QLatin1Char('\r'));
    piece.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    for (QChar& c : piece)
        if (c == QLatin1Char('\r') || c == QChar(0x85) || c == QChar(0x2028) || c == QChar(0x2029))
            c = QLatin1Char('\n');
    return piece;
}

QFont defaultFont()
{
    if (const std::optional<platform::Font> font = QVXMLConstants::editorFont())
        return font->toQFont();
    return QFontDatabase::systemFont(QFontDatabase::FixedFont);
}

}  // namespace

QVDocumentMap::QVDocumentMap(const platform::AttributedString& XMLString, const platform::Rect& documentFrame,
                             const platform::Rect& mapFrame)
    : m_XMLString(XMLString), m_documentFrame(documentFrame), m_mapFrame(mapFrame)
{}

std::shared_ptr<QVDocumentMap> QVDocumentMap::documentMapForXMLStringDocumentFrameMapFrame(
    const platform::AttributedString& XMLString, const platform::Rect& documentFrame, const platform::Rect& mapFrame)
{
    return std::make_shared<QVDocumentMap>(XMLString, documentFrame, mapFrame);
}

QImage QVDocumentMap::documentMapImageForXMLStringDocumentFrameMapFrame(const platform::AttributedString& XMLString,
                                                                        const platform::Rect& documentFrame,
                                                                        const platform::Rect& mapFrame)
{
    QVDocumentMap map(XMLString, documentFrame, mapFrame);
    return map.image();
}

QImage QVDocumentMap::image()
{
    if (m_image.isNull() && !m_refused && !m_XMLString.isEmpty()) {
        m_image = makeImage();
        m_refused = m_image.isNull();
    }
    return m_image;
}

QImage QVDocumentMap::makeImage()
{
    if (exceedsPixelLimit(m_documentFrame.width, m_documentFrame.height) || m_documentFrame.width < 1)
        return QImage();

    // Laid out at the frame's width, as a plain text view without background layout would.
    QTextDocument layout;
    layout.setDocumentMargin(0);
    layout.setDefaultFont(defaultFont());
    QTextOption option = layout.defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setDefaultTextOption(option);
    layout.setTextWidth(m_documentFrame.width);
    {
        QTextCursor cursor(&layout);
        cursor.beginEditBlock();
        const QString& text = m_XMLString.string();
        bool afterCR = false;
        m_XMLString.enumerateAttributesInRange(
            platform::Range{0, m_XMLString.length()}, [&](platform::Range run, const platform::TextAttributes& a) {
                cursor.insertText(withLineFeeds(text.mid(qsizetype(run.location), qsizetype(run.length)), afterCR),
                                  platform::TextHighlighter::formatForAttributes(a));
            });
        cursor.endEditBlock();
    }
    // Fitted to the text: the frame's width, the text's height with the inset above and below.
    m_documentFrame.height = std::ceil(layout.size().height()) + 2 * TextContainerInsetHeight;
    if (exceedsPixelLimit(m_documentFrame.width, m_documentFrame.height))
        return QImage();

    QImage full(int(std::ceil(m_documentFrame.width)), int(m_documentFrame.height),
                QImage::Format_ARGB32_Premultiplied);
    if (full.isNull())
        return QImage();
    full.fill(TextBackgroundColour);
    {
        QPainter painter(&full);
        painter.translate(0, TextContainerInsetHeight);
        layout.drawContents(&painter);
    }

    // The map frame with the document's proportions.
    m_mapRect = platform::Rect{0, 0, m_mapFrame.width, m_mapFrame.height};
    const double rx = m_mapFrame.width / m_documentFrame.width;
    const double ry = m_mapFrame.height / m_documentFrame.height;
    if (rx > ry)
        m_mapRect.width = m_documentFrame.width * ry;
    else
        m_mapRect.height = m_documentFrame.height * rx;
    if (m_mapRect.width < 1.0)
        m_mapRect.width = 10.0;
    if (m_mapRect.height < 1.0)
        m_mapRect.height = 10.0;
    const QSize size(int(std::lround(m_mapRect.width)), int(std::lround(m_mapRect.height)));
    return full.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage QVDocumentMap::imageWithHighlight(const QRectF& highlight)
{
    const int width = int(std::lround(m_mapFrame.width));
    const int height = int(std::lround(m_mapFrame.height));
    if (m_mapFrame.width <= 0 || m_mapFrame.height <= 0 || width <= 0 || height <= 0)
        return QImage();
    QImage result(width, height, QImage::Format_ARGB32_Premultiplied);
    result.fill(TextBackgroundColour);
    QPainter painter(&result);
    const QImage miniature = image();
    if (!miniature.isNull())
        painter.drawImage(QPointF((m_mapFrame.width - miniature.width()) / 2, 0), miniature);

    // Without a miniature (refused) the scale is 0 and everything is darkened.
    const double scale = m_documentFrame.height > 0 ? m_mapRect.height / m_documentFrame.height : 0;
    const double top = highlight.y() * scale;
    const double band = highlight.height() * scale;
    painter.fillRect(QRectF(0, 0, m_mapFrame.width, top), DarkenedBandColour);
    painter.fillRect(QRectF(0, top + band, m_mapFrame.width, m_mapFrame.height - band - top), DarkenedBandColour);
    return result;
}
