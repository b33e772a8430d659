// Keeps the internal subset of a document type declaration exactly as written through the
// formatter. libxml2 writes a subset back from the declarations it built: parameter entity
// references ("%name;") are gone (an external one with everything it declares, an internal
// one replaced by what it declared), a subset holding only comments and processing
// instructions is dropped, and the rest is re-spelled. So the formatted text gets the
// subset of the source text back, brackets included, in place of the one libxml2 wrote.
//
// Positions count UTF-16 units of the text given.
#pragma once

#include <QString>

#include <optional>

class QVFormatterInternalSubset {
public:
    // Where a text's document type declaration keeps its subset.
    struct Location {
        qsizetype open = -1;   // the subset's "["; -1 when the declaration has none
        qsizetype close = -1;  // its "]"
        qsizetype end = -1;    // the declaration's closing ">"
    };

    // Finds the document type declaration after the XML declaration, comments, processing
    // instructions and white space at the start of `text`; none when there is no such
    // declaration or it does not end.
    static std::optional<Location> locate(QStringView text);

    // Remembers the subset of `source`, when its declaration has one.
    explicit QVFormatterInternalSubset(QStringView source);

    // The remembered subset as the parser reads it: with its references protected by `guard`,
    // so that they are counted back with the rest.
    void protectReferences(const class QVFormatterReferenceGuard& guard);

    // Puts the remembered subset into the declaration of `formatted`, in place of the one
    // written there or, when none was, before its ">". False when `formatted` has no
    // declaration to take it (it is then left as it is).
    bool restore(QString& formatted) const;

private:
    QString m_subset;  // "[" ... "]" as written; null when there is none
};
