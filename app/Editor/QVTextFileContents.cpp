/*
 * Splits a file's bytes into text, encoding and byte-order mark, and joins them again. Reading
 * lets the decoder settle the encoding first and only then looks for a mark that fits it. Both
 * ways of writing use the stored mark and encoding: one builds the bytes in memory, the other
 * passes them to a device in slices.
 */
#include "app/Editor/QVTextFileContents.h"

#include "QVServices/QVSEncodingUtils.h"
#include "platform/StringEncoder.h"

namespace {

struct Mark {
    const char* bytes;
    // Kept beside the bytes because some marks hold zero bytes, at which a C string would end.
    int length;
    platform::StringEncoding encoding;  // the byte order the mark announces
};

// Longest first: a UTF-32 little-endian mark begins like a UTF-16 one.
constexpr Mark Marks[] = {
    {"\xFF\xFE\x00\x00", 4, platform::UTF32LittleEndianStringEncoding},
    {"\x00\x00\xFE\xFF", 4, platform::UTF32BigEndianStringEncoding},
    {"\xEF\xBB\xBF", 3, platform::UTF8StringEncoding},
    {"\xFF\xFE", 2, platform::UTF16LittleEndianStringEncoding},
    {"\xFE\xFF", 2, platform::UTF16BigEndianStringEncoding},
};

// The width of a Unicode encoding's code unit in bytes; 0 for other encodings.
int unitWidth(platform::StringEncoding encoding)
{
    switch (encoding) {
    case platform::UTF8StringEncoding:
        return 1;
    case platform::UnicodeStringEncoding:
    case platform::UTF16BigEndianStringEncoding:
    case platform::UTF16LittleEndianStringEncoding:
        return 2;
    case platform::UTF32StringEncoding:
    case platform::UTF32BigEndianStringEncoding:
    case platform::UTF32LittleEndianStringEncoding:
        return 4;
    default:
        return 0;
    }
}

}  // namespace

std::optional<QVTextFileContents> QVTextFileContents::contentsWithData(const QByteArray& data, platform::Error* error)
{
    QVTextFileContents contents;
    platform::StringEncoding encoding = platform::UTF8StringEncoding;
    contents.text = QVSEncodingUtils::stringFromDataEncodingError(data, &encoding, error);
    // Only a null string means failure; one that is empty but not null passes as the text of the
    // file.
    if (contents.text.isNull())
        return std::nullopt;
    contents.encoding = encoding;
    for (const Mark& mark : Marks) {
        // The mark must fit the code unit the text was decoded with. If FF FE 00 00 was decoded as
        // UTF-16, the four-byte mark is passed over and FF FE is taken, leaving the zero unit to
        // the text.
        if (unitWidth(mark.encoding) == unitWidth(encoding) && unitWidth(encoding) > 0
            && data.startsWith(QByteArray::fromRawData(mark.bytes, mark.length))) {
            contents.byteOrderMark = data.left(mark.length);
            // Written back in the byte order the mark announces.
            contents.encoding = mark.encoding;
            break;
        }
    }
    return contents;
}

bool QVTextFileContents::writeTextToDevice(const QString& text, QIODevice& device, platform::Error* error) const
{
    // Without a mark this writes nothing and 0 == 0 lets the encoding go ahead.
    bool written = device.write(byteOrderMark) == byteOrderMark.size();
    const bool encoded =
        written && platform::encodeStrictlyInSlices(text, encoding, [&](const char* data, qsizetype size) {
            written = device.write(data, size) == size;
            return written;
        });
    // Tested before `encoded`, which is also false when the mark could not be written; the other
    // order would report a device failure as an encoding error.
    if (!written)
        return platform::setError(error,
                                  platform::Error(platform::CocoaErrorDomain, 512,
                                                  {{platform::LocalizedFailureReasonKey, device.errorString()}}));
    if (!encoded)
        return platform::setError(error,
                                  platform::Error(platform::CocoaErrorDomain, 517,
                                                  {{platform::StringEncodingErrorKey, QVariant::fromValue(encoding)}}));
    return true;
}

QByteArray QVTextFileContents::dataWithText(const QString& text, platform::Error* error) const
{
    QByteArray bytes;
    if (!platform::encodeStrictly(text, encoding, &bytes)) {
        platform::setError(error, platform::Error(platform::CocoaErrorDomain, 517,
                                                  {{platform::StringEncodingErrorKey, QVariant::fromValue(encoding)}}));
        return QByteArray();
    }
    return byteOrderMark + bytes;
}
