// How a paragraph of attributed text is laid out; only the line-break mode is needed so far
// (names and display names truncate at their tail).
#pragma once

#include <QMetaType>
#include <QString>

namespace platform {

struct ParagraphStyle {
    enum class LineBreakMode { WordWrapping, CharWrapping, Clipping, TruncatingHead, TruncatingTail, TruncatingMiddle };

    LineBreakMode lineBreakMode = LineBreakMode::WordWrapping;

    // The system's default style: word wrapping.
    static ParagraphStyle defaultParagraphStyle() { return ParagraphStyle(); }
    QString description() const;

    friend bool operator==(const ParagraphStyle&, const ParagraphStyle&) = default;
};

}  // namespace platform

Q_DECLARE_METATYPE(platform::ParagraphStyle)
