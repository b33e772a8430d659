// A callback table that writes every event as one line with its positions, for tests.
//
//   start-document #r @c         doctype NAME #r @c        doctype-end #r @c
//   entity NAME #r @c            attlist ELEMENT NAME #r @c element NAME #r @c
//   notation NAME #r @c          <NAME #tag ATTR#r... @c  </NAME #tag @c
//   text 'T' #r @c               cdata 'T' #r @c           comment 'T' #r @c
//   pi TARGET 'DATA' #r @c       begin #r @c               ref NAME #r @c
//   end #r @c                    error CODE                end-document
// #r is the event's range ("{location,length}" or "{-}"), @c the consumed position at the
// event. For tags and comments #r is the range passed in the arguments; a line ends in
// " !range{...}" when the context's event range differs from it. Consecutive character
// events whose ranges touch are merged into one text line (range and text joined).
#pragma once

#include "platform/libxml/CallbackTable.h"
#include "platform/libxml/ParserContext.h"

#include <QStringList>

#include <functional>
#include <memory>

namespace LibxmlTest {

struct EventRecorder {
    QStringList lines;
    platform::libxml::ParserContext* context = nullptr;
    // Called after each line is written (tests throw or stop the parse from here).
    std::function<void(const QString& line)> onEvent;

    // Every slot filled, SAX1 element events (xmlns as plain attributes).
    static platform::libxml::CallbackTable table();

    // Parses `text` as a whole document (or, with `dtd`, as a DTD) and answers the lines.
    QStringList parse(const QString& text, int options = 0);
    QStringList parseDTD(const QString& text);

    std::unique_ptr<platform::libxml::ParserContext> owned;

    void add(QString line);
    QString positions(qint64 location, qint64 length) const;
};

// Shows a libxml2 text with line ends made visible.
QString visible(const unsigned char* text, int length = -1);

}  // namespace LibxmlTest
