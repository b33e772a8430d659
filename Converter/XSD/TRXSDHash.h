// Hashes of the XML Schema model's values.
//
// Every value computes its hash once, at construction, from a seed fixed per class and the
// hashes of its fields, combined by exclusive or (lists: order-sensitive; sets: order-free).
// Hashes are deterministic (no per-process seed), consistent with equality and nothing more:
// the model's output never depends on them (ordered maps and sets fix every order).
#pragma once

#include <QHashFunctions>
#include <QString>

#include <cstdint>

// FNV-1a of a class name: the seed of that class's hashes.
constexpr quint64 TRXSDClassHash(const char* className)
{
    quint64 hash = 0xcbf29ce484222325ull;
    for (const char* c = className; *c; ++c)
        hash = (hash ^ quint64(static_cast<unsigned char>(*c))) * 0x100000001b3ull;
    return hash;
}

// A null string hashes as the empty one (equality still tells them apart where it must).
inline quint64 TRXSDStringHash(const QString& text)
{
    return quint64(qHash(text, 0));
}

// Spreads the bits of a member's hash before it enters an order-free sum.
constexpr quint64 TRXSDMixHash(quint64 hash)
{
    hash ^= hash >> 30;
    hash *= 0xbf58476d1ce4e5b9ull;
    hash ^= hash >> 27;
    hash *= 0x94d049bb133111ebull;
    return hash ^ (hash >> 31);
}

// Order-sensitive: equal lists (same length, equal members position by position) hash
// alike. Members are pointers to values with hash(); a null member counts 0.
template <typename List>
quint64 TRXSDListHash(const List& list)
{
    quint64 hash = 0x84222325cbf29ce4ull;
    for (const auto& member : list)
        hash = (hash * 0x100000001b3ull) ^ (member ? member->hash() : 0);
    return hash;
}
