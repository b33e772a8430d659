// The range record a node stores: what a QVRange stored by a node holds, in 16 bytes of
// 4-byte fields instead of 32, so that every node (an element keeps three) packs it without
// padding.
//
// The location takes 32 bits: locations below 2^31 as they are, and those within 2^31 below
// NotFound (NotFound itself, and the wrapped-around values the range checks report) as their
// distance from NotFound. A location between the two (a text of more than 2^31 UTF-16 units,
// whose lengths a record cannot hold either) is stored as NotFound.
//
// It names its document by serial number (QVXMLDocument::serial(), 0 for none) instead of by
// address, so a record of a document that went can never pass for a later document made at
// the same address. It has none of the flags of edit records: a stored range never carries
// any (every store clears them).
//
// Locations and lengths count UTF-16 code units, as in QVRange.
#pragma once

#include "QVXML/Model/QVRange.h"

class QVStoredRange {
public:
    quint64 location() const
    {
        return (m_location & FromNotFound) ? platform::NotFound - (m_location & ~FromNotFound) : m_location;
    }
    void setLocation(quint64 location)
    {
        if (location < FromNotFound)
            m_location = quint32(location);
        else if (location <= platform::NotFound && platform::NotFound - location < FromNotFound)
            m_location = FromNotFound | quint32(platform::NotFound - location);
        else
            m_location = FromNotFound;
    }
    // Replaces the location and length (the length cut as QVRangeFromNSRange cuts it); the
    // document and stamp stay.
    void store(const platform::Range& range)
    {
        setLocation(range.location);
        length = static_cast<qint32>(static_cast<quint32>(range.length));
    }

    // The record as a QVRange, its document the live document of its serial (null when
    // none, or when that document went).
    QVRange toQVRange() const;

    quint32 documentSerial = 0;
    qint32 length = 0;
    qint32 firstAdjustment = -1;  // the stamp; -1 unset

    friend bool operator==(const QVStoredRange&, const QVStoredRange&) = default;

private:
    static constexpr quint32 FromNotFound = 0x80000000u;
    quint32 m_location = FromNotFound;  // NotFound
};
