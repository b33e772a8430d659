// The range record a node stores: what a QVRange stored by a node holds, in 20 bytes of
// 4-byte fields instead of 32, so that every node (an element keeps three) packs it without
// padding.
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
    quint64 location() const { return quint64(m_locationHigh) << 32 | m_locationLow; }
    void setLocation(quint64 location)
    {
        m_locationLow = quint32(location);
        m_locationHigh = quint32(location >> 32);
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
    quint32 m_locationLow = quint32(platform::NotFound);
    quint32 m_locationHigh = quint32(platform::NotFound >> 32);
};
