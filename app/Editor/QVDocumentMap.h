// A miniature of the whole coloured document text, for a narrow map pane beside the text, and
// the same miniature with the parts of the document above and below the visible part darkened.
//
// The window keeps its map pane switched off, so nothing makes a map; the markup messages carry
// one all the same (QVMessage's map request and response).
//
// The text is laid out at the document frame's width, drawn at full size and scaled down once,
// on the first request for the image. A full-size drawing of more than MaximumPixelBytes (four
// bytes a pixel) is refused, before and after the text is fitted: a very long document has no
// map rather than a drawing of gigabytes.
//
// Frames are in the text view's coordinates (y down); the map frame's origin is not used.
//
// Threads: one map on one thread at a time (QTextDocument and QPainter on QImage need no GUI
// thread).
#pragma once

#include "platform/AttributedString.h"
#include "platform/Rect.h"

#include <QImage>
#include <QRectF>

#include <memory>

class QVDocumentMap {
public:
    // 100 MiB of 32-bit pixels.
    static constexpr double MaximumPixelBytes = 104857600;
    // The height added above and below the text when it is laid out.
    static constexpr double TextContainerInsetHeight = 2.0;

    QVDocumentMap(const platform::AttributedString& XMLString, const platform::Rect& documentFrame,
                  const platform::Rect& mapFrame);

    static std::shared_ptr<QVDocumentMap>
    documentMapForXMLStringDocumentFrameMapFrame(const platform::AttributedString& XMLString,
                                                 const platform::Rect& documentFrame, const platform::Rect& mapFrame);
    // The miniature of a map made for the call (a null image for none).
    static QImage documentMapImageForXMLStringDocumentFrameMapFrame(const platform::AttributedString& XMLString,
                                                                    const platform::Rect& documentFrame,
                                                                    const platform::Rect& mapFrame);

    // The miniature, made on the first call and kept; a null image for an empty text or a
    // drawing over the limit (the refusal is kept too).
    QImage image();
    // An image of the map frame's size: the text background, the miniature centred at the top,
    // and black at a quarter's opacity over everything above and below `highlight` (the
    // visible rectangle, in the document's coordinates). Null for a map frame without area.
    QImage imageWithHighlight(const QRectF& highlight);

    const platform::AttributedString& XMLString() const { return m_XMLString; }
    // The fitted frame once the image was made, the given one before.
    const platform::Rect& documentFrame() const { return m_documentFrame; }
    const platform::Rect& mapFrame() const { return m_mapFrame; }
    // The miniature's size (zero until it is made).
    const platform::Rect& mapRect() const { return m_mapRect; }

    static bool exceedsPixelLimit(double width, double height) { return width * height * 4 > MaximumPixelBytes; }

private:
    QImage makeImage();

    platform::AttributedString m_XMLString;
    platform::Rect m_documentFrame;
    platform::Rect m_mapFrame;
    platform::Rect m_mapRect;
    QImage m_image;
    bool m_refused = false;
};
