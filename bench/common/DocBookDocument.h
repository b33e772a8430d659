// A generated DocBook 5 book for the benchmarks that work on real DocBook: about `bytes` bytes
// of UTF-8, built from real text (the license texts in /usr/share/common-licenses and the
// language and country names of iso-codes) in chapters, sections, paragraphs, lists and
// tables; valid against the DocBook 5 XSD. Deterministic on one machine.
#pragma once

#include <QByteArray>

namespace QuorvelBench {

QByteArray generatedDocBook(qint64 bytes);

}  // namespace QuorvelBench
