// Strict encoding of text into the encodings of StringEncoding.h: every character must have
// a form in the target encoding (no substitution), so a text that cannot be written without
// losing data is told apart from one that can.
//
// Every function is thread-safe.
#pragma once

#include "platform/StringEncoding.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace platform {

// Whether every character of `text` can be written in `encoding`. The Unicode encodings
// (UTF-8, -16, -32 in every byte order) hold every character but a lone surrogate; false for
// an unknown encoding. Large texts are converted in slices, never as a whole.
bool canEncodeStrictly(const QString& text, StringEncoding encoding);

// `text` in `encoding`, without a byte-order mark; false (and `bytes` emptied) when a
// character has no form in it or the encoding is unknown.
bool encodeStrictly(const QString& text, StringEncoding encoding, QByteArray* bytes);

// The same bytes handed to `sink` slice by slice (each at most a few hundred kilobytes), so a
// large text is written out without ever being held whole in its encoded form. False when a
// character has no form in the encoding (the slices before it have been handed on already),
// the encoding is unknown, or `sink` answers false (then it is not called again).
bool encodeStrictlyInSlices(const QString& text, StringEncoding encoding,
                            const std::function<bool(const char* data, qsizetype size)>& sink);

}  // namespace platform
