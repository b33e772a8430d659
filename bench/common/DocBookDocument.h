// A generated DocBook 5 book for the benchmarks that work on real DocBook: about `bytes` bytes
// of UTF-8, built from real text (the license texts in /usr/share/common-licenses and the
// language and country names of iso-codes) in chapters, sections, paragraphs, lists and
// tables; valid against the DocBook 5 XSD. Deterministic on one machine.
#pragma once

#include <QByteArray>

namespace QuorvelBench {

QByteArray generatedDocBook(qint64 bytes);

// A DocBook 4.5 book (with its public DTD) of about `bytes` bytes: chapters of sections with
// paragraphs (accented text, character entities, emphasis, cross references), lists and
// tables. The XSLT benchmarks share it so that their figures compare.
QByteArray generatedDocBook45Book(qint64 bytes);

}  // namespace QuorvelBench
