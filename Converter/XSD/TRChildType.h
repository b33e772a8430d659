// Which kinds of content a grammar pattern can produce: a set of bits (empty, element,
// attribute, data, text; none at all means "not allowed"). An immutable value held as
// TRChildTypePtr; equal when the flags are equal, and the hash is the flags.
//
// Some rules test for the shared not-allowed object itself (TRChildTypeNotAllowed()), not for
// flags 0: choiceAnd always makes a new object, so a choice of two not-allowed types is not
// the shared instance and behaves differently in list and attribute rules.
//
// The six shared instances are immortal and safe to read from any thread.
#pragma once

#include <QtGlobal>

#include <memory>

class TRChildType;
using TRChildTypePtr = std::shared_ptr<const TRChildType>;

class TRChildType {
public:
    enum : quint64 { Empty = 1, Element = 2, Attribute = 4, Data = 8, Text = 16 };

    explicit TRChildType(quint64 flags) : m_flags(flags) {}
    TRChildType(const TRChildType&) = delete;
    TRChildType& operator=(const TRChildType&) = delete;

    // A new child type with the union of both flags (never a shared instance).
    static TRChildTypePtr choiceAnd(const TRChildType& a, const TRChildType& b);
    // The shared not-allowed instance when either has flags 0; otherwise a new child type with
    // both unions' bits but Empty, plus Empty when both have it.
    static TRChildTypePtr groupAnd(const TRChildType& a, const TRChildType& b);

    quint64 flags() const { return m_flags; }
    bool isEqual(const TRChildType& other) const { return m_flags == other.m_flags; }
    quint64 hash() const { return m_flags; }
    // Whether every bit of `other` is set here (true for flags 0).
    bool containsChildType(const TRChildType& other) const { return (other.m_flags & ~m_flags) == 0; }

private:
    quint64 m_flags;
};

const TRChildTypePtr& TRChildTypeNotAllowed();
const TRChildTypePtr& TRChildTypeEmpty();
const TRChildTypePtr& TRChildTypeElement();
const TRChildTypePtr& TRChildTypeAttribute();
const TRChildTypePtr& TRChildTypeData();
const TRChildTypePtr& TRChildTypeText();
