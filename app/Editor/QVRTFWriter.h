// The clipboard's rich text: a small RTF writer, because Qt reads and writes no RTF. It keeps
// what the editor's texts carry: the foreground colour, the font's family, size and weight.
// Every other attribute is dropped.
//
// The output is 7-bit: characters beyond ASCII are written as {\uN?} (N the UTF-16 unit as a
// signed 16-bit number, "?" the fall-back for readers without Unicode, in a group of its own
// for readers that would skip past it); each line end (CR, LF, CR LF, NEL, LS, PS) is one
// \par.
//
// Any thread (pure function).
#pragma once

#include "platform/AttributedString.h"
#include "platform/Font.h"

#include <QByteArray>

class QVRTFWriter {
public:
    // The RTF document of `text` (no document attributes). Runs without a font use
    // `defaultFont`, runs without a colour the default text colour.
    static QByteArray RTFFromAttributedString(const platform::AttributedString& text,
                                              const platform::Font& defaultFont);
    // `text` escaped for an RTF body (\, {, } escaped, tabs and line ends as control words).
    static QByteArray escapedText(QStringView text);
};
