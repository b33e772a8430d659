/*
 * Describes a paragraph style by using its line-break mode as an index into a table of names.
 */
#include "platform/ParagraphStyle.h"

namespace platform {

QString ParagraphStyle::description() const
{
    // Must keep the order of LineBreakMode's enumerators: TruncatingTail is 4 and picks the fifth
    // name.
    static const char* const names[] = {"WordWrapping", "CharWrapping", "Clipping",
                                        "TruncatingHead", "TruncatingTail", "TruncatingMiddle"};
    return QStringLiteral("LineBreakMode %1").arg(QLatin1String(names[static_cast<int>(lineBreakMode)]));
}

}  // namespace platform
