// How several defines of one name join: by choice or by interleave.
//
// There are exactly two combine methods, TRCombineChoice() and TRCombineInterleave(), made
// once per process on first use (safe when two conversions start together on two threads),
// immutable, and alive until the process ends. They are compared by identity (pointer equality); a define
// without combine method holds null.
#pragma once

#include <QString>

class TRCombine {
public:
    TRCombine(const TRCombine&) = delete;
    TRCombine& operator=(const TRCombine&) = delete;

    // "choice" or "interleave".
    const QString& value() const { return m_value; }
    // The value itself.
    QString description() const { return m_value; }

private:
    explicit TRCombine(const QString& value) : m_value(value) {}
    friend const TRCombine* TRCombineChoice();
    friend const TRCombine* TRCombineInterleave();

    const QString m_value;
};

const TRCombine* TRCombineChoice();
const TRCombine* TRCombineInterleave();
