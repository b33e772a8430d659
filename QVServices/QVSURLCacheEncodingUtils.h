// The resource cache's decoder: turns the bytes of a loaded resource into text.
//
// Thread contract: called from any thread (loading threads included); implementations keep
// no state that calls share.
#pragma once

#include "platform/Error.h"
#include "platform/StringEncoding.h"

#include <QByteArray>
#include <QString>

class QVSURLCacheEncodingUtils {
public:
    virtual ~QVSURLCacheEncodingUtils() = default;

    // The decoded text, with the encoding used in `encoding`; a null string when the bytes
    // cannot be decoded, with the reason in `error`. Either out-argument may be null.
    QString stringFromDataEncodingError(const QByteArray& data, platform::StringEncoding* encoding,
                                        platform::Error* error) const
    {
        return decodeData(data, encoding, error);
    }

protected:
    // What stringFromDataEncodingError does; a class may answer the same operation as a
    // class-level function of the same name, which this one leaves free.
    virtual QString decodeData(const QByteArray& data, platform::StringEncoding* encoding,
                               platform::Error* error) const = 0;
};
