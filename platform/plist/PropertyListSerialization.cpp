/*
 * Decides which stored form some bytes have and passes them to the reader or writer of that form.
 * propertyListWithData tests for the binary signature, then for XML through
 * startsLikePropertyList, and tries OpenStep text last, since that form has nothing to recognise
 * it by. The XML test decodes only leading bytes: sniffEncoding picks an encoding and skipProlog
 * steps over what precedes the root element. That decoded text is then dropped, and the XML reader
 * gets the original bytes.
 */
#include "platform/plist/PropertyListSerialization.h"

#include "platform/StringEncoding.h"
#include "platform/plist/BinaryPropertyListReader.h"
#include "platform/plist/BinaryPropertyListWriter.h"
#include "platform/plist/OpenStepPropertyListReader.h"
#include "platform/plist/XMLPropertyListReader.h"
#include "platform/plist/XMLPropertyListWriter.h"

namespace platform::plist {

namespace {

// How far the first element is looked for.
constexpr qsizetype SniffBytes = 4096;

StringEncoding sniffEncoding(const QByteArray& data, qsizetype* skip)
{
    *skip = 0;
    // Lengths are passed because several patterns hold zero bytes, at which a plain C string would
    // end.
    auto starts = [&](const char* bytes, qsizetype n) { return data.startsWith(QByteArray::fromRawData(bytes, n)); };
    // UTF-32 is tested first, as its little-endian mark FF FE 00 00 begins with the UTF-16 mark FF
    // FE.
    const bool mark32 = starts("\xFF\xFE\x00\x00", 4) || starts("\x00\x00\xFE\xFF", 4);
    const bool mark16 = !mark32 && (starts("\xFF\xFE", 2) || starts("\xFE\xFF", 2));
    *skip = mark32 ? 4 : mark16 ? 2 : 0;
    // Without a mark, the zero bytes around a leading "<" (3C) show the width and byte order; skip
    // stays 0 then, as the "<" belongs to the text. Four-byte patterns must again precede two-byte
    // ones: 3C 00 00 00 also starts with 3C 00.
    if (starts("\xFF\xFE\x00\x00", 4) || starts("\x3C\x00\x00\x00", 4))
        return UTF32LittleEndianStringEncoding;
    if (starts("\x00\x00\xFE\xFF", 4) || starts("\x00\x00\x00\x3C", 4))
        return UTF32BigEndianStringEncoding;
    if (starts("\xFF\xFE", 2) || starts("\x3C\x00", 2))
        return UTF16LittleEndianStringEncoding;
    if (starts("\xFE\xFF", 2) || starts("\x00\x3C", 2))
        return UTF16BigEndianStringEncoding;
    if (starts("\xEF\xBB\xBF", 3))
        *skip = 3;
    // Any ASCII-compatible encoding reads the markup before the root element alike.
    return ISOLatin1StringEncoding;
}

// Skips what may stand before the root element; false when the text ends first.
bool skipProlog(QStringView text, qsizetype& at)
{
    // Each round drops blanks and one construct. The first thing that is none of the three ends
    // the loop with true, whether or not it is markup; the caller judges what it is.
    while (true) {
        while (at < text.size() && text[at].isSpace())
            ++at;
        const QStringView rest = text.mid(at);
        // Counted from the start of rest, not of text; -1 stands for a construct that does not
        // close within the text.
        qsizetype end = -1;
        if (rest.startsWith(u"<?")) {
            end = rest.indexOf(u"?>");
            end = end < 0 ? -1 : end + 2;
        } else if (rest.startsWith(u"<!--")) {
            // Searching from 4 keeps the dashes of the opening from being taken for those of the
            // end.
            end = rest.indexOf(u"-->", 4);
            end = end < 0 ? -1 : end + 3;
        } else if (rest.startsWith(u"<!DOCTYPE")) {
            // The internal subset may hold '>' inside its brackets.
            bool inSubset = false;
            for (qsizetype i = 9; i < rest.size(); ++i) {
                if (rest[i] == u'[')
                    inSubset = true;
                else if (rest[i] == u']')
                    inSubset = false;
                else if (rest[i] == u'>' && !inSubset) {
                    end = i + 1;
                    break;
                }
            }
        } else {
            return at < text.size();
        }
        if (end < 0)
            return false;
        at += end;
    }
}

}  // namespace

Error readError(const QString& reason)
{
    return Error(
        CocoaErrorDomain, ReadCorruptErrorCode,
        {{LocalizedDescriptionKey, QStringLiteral("The data couldn’t be read because it isn’t in the correct format.")},
         {LocalizedFailureReasonKey, reason}});
}

Error writeError(const QString& reason)
{
    return Error(CocoaErrorDomain, WriteInvalidErrorCode,
                 {{LocalizedDescriptionKey, QStringLiteral("The property list could not be written.")},
                  {LocalizedFailureReasonKey, reason}});
}

bool startsLikePropertyList(const QByteArray& data)
{
    if (data.startsWith("bplist"))
        return true;
    qsizetype skip = 0;
    const StringEncoding encoding = sniffEncoding(data, &skip);
    // Only this many bytes after the mark are examined, so a prolog that runs past them gives
    // false.
    const QString text = decodeLeadingBytes(data.mid(skip, SniffBytes), encoding, SniffBytes);
    qsizetype at = 0;
    if (!skipProlog(text, at))
        return false;
    const QStringView rest = QStringView(text).mid(at);
    // The name must end after its six characters, so "<plists" is refused. The size test comes
    // first so that rest[6] is not read when the text stops right there.
    return rest.startsWith(u"<plist") && (rest.size() == 6 || rest[6].isSpace() || rest[6] == u'>' || rest[6] == u'/');
}

std::optional<Value> propertyListWithData(const QByteArray& data, Format* format, Error* error, bool allowOpenStep)
{
    if (data.startsWith("bplist")) {
        // Set before reading, so the caller learns the form even when reading fails. OpenStep is
        // reported only after success, because nothing else shows that the text has that form.
        if (format)
            *format = Format::Binary;
        return propertyListFromBinaryData(data, error);
    }
    // From here no other form is tried: a damaged XML list ends with the XML reader's error.
    if (startsLikePropertyList(data)) {
        if (format)
            *format = Format::XML;
        return propertyListFromXMLData(data, error);
    }
    if (!allowOpenStep) {
        setError(error, readError(QStringLiteral("The data is neither a binary nor an XML property list.")));
        return std::nullopt;
    }
    // Text that is no XML at all may still be an old-style list.
    Error openStepError;
    auto value = propertyListFromOpenStepData(data, &openStepError);
    if (value) {
        if (format)
            *format = Format::OpenStep;
        return value;
    }
    setError(error, openStepError);
    return std::nullopt;
}

std::optional<Value> propertyListFromXMLData(const QByteArray& data, Error* error)
{
    return XMLPropertyListReader::valueWithData(data, error);
}

std::optional<Value> propertyListFromBinaryData(const QByteArray& data, Error* error)
{
    return BinaryPropertyListReader::valueWithData(data, error);
}

std::optional<Value> propertyListFromOpenStepData(const QByteArray& data, Error* error)
{
    return OpenStepPropertyListReader::valueWithData(data, error);
}

QByteArray dataWithPropertyList(const Value& value, Format format, Error* error)
{
    switch (format) {
    case Format::XML: return XMLPropertyListWriter::dataWithValue(value, error);
    // The binary writer takes no error, so the caller's record stays untouched here.
    case Format::Binary: return BinaryPropertyListWriter::dataWithValue(value);
    case Format::OpenStep: break;
    }
    setError(error, writeError(QStringLiteral("Old-style property lists are not written.")));
    return QByteArray();
}

}  // namespace platform::plist
