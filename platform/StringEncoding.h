// String encodings by the platform's numbers (stored values and callers rely on them), their
// IANA charset names, and strict decoding through ICU converters.
//
// Every function is thread-safe.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace platform {

using StringEncoding = quint64;

constexpr StringEncoding ASCIIStringEncoding = 1;
constexpr StringEncoding JapaneseEUCStringEncoding = 3;
constexpr StringEncoding UTF8StringEncoding = 4;
constexpr StringEncoding ISOLatin1StringEncoding = 5;
constexpr StringEncoding ShiftJISStringEncoding = 8;
constexpr StringEncoding ISOLatin2StringEncoding = 9;
// UTF-16 whose byte order comes from its byte-order mark (big-endian without one).
constexpr StringEncoding UnicodeStringEncoding = 10;
constexpr StringEncoding UTF16StringEncoding = UnicodeStringEncoding;
constexpr StringEncoding WindowsCP1251StringEncoding = 11;
constexpr StringEncoding WindowsCP1252StringEncoding = 12;
constexpr StringEncoding WindowsCP1253StringEncoding = 13;
constexpr StringEncoding WindowsCP1254StringEncoding = 14;
constexpr StringEncoding WindowsCP1250StringEncoding = 15;
constexpr StringEncoding ISO2022JPStringEncoding = 21;
constexpr StringEncoding MacOSRomanStringEncoding = 30;
constexpr StringEncoding UTF16BigEndianStringEncoding = 0x90000100;
constexpr StringEncoding UTF16LittleEndianStringEncoding = 0x94000100;
// UTF-32 whose byte order comes from its byte-order mark (big-endian without one).
constexpr StringEncoding UTF32StringEncoding = 0x8c000100;
constexpr StringEncoding UTF32BigEndianStringEncoding = 0x98000100;
constexpr StringEncoding UTF32LittleEndianStringEncoding = 0x9c000100;
constexpr StringEncoding EBCDICCP037StringEncoding = 0x80000C02;
// Decoding with it always fails.
constexpr StringEncoding InvalidStringEncoding = 0xFFFFFFFF;
// TIS-620 (Thai), read strictly: ICU's converter of that name is windows-874, a superset. Its
// number is made as for the encodings numbered from their converter's name (see below).
constexpr StringEncoding TIS620StringEncoding = 0xA228CE3A;

// The encodings this system knows: those above, the other encodings the platform numbers
// (ISO 8859 parts, windows-874 and 1255..1258, KOI8, Chinese, Korean, Mac and DOS code pages),
// TIS-620, and every other one that ICU converts, numbered from ICU's name of its converter (the bit
// 0xA0000000 over a hash, the same in every run). Every other number is unknown: it has no
// name and decodes nothing.
bool isKnownStringEncoding(StringEncoding encoding);

// Unicode-family encodings: those whose Core Foundation number carries the bit 0x100. Of the
// known encodings that is exactly: UTF-7, UTF-8, UTF-16 (with mark, big- and little-endian),
// UTF-32 (the same three), windows-1250 to windows-1258, EUC-JP, EUC-CN (GB2312), EUC-TW and
// EUC-KR. ASCII, ISO Latin 1, Mac OS Roman, EBCDIC 037 and every other encoding are not.
bool isUnicodeFamilyEncoding(StringEncoding encoding);

// The encoding of an IANA charset name or alias (any case, as ICU's alias table knows it;
// "CP949" is Microsoft's code page, as documents mean it); InvalidStringEncoding for a name
// no known encoding answers to.
StringEncoding stringEncodingForIANACharSetName(const QString& name);
// The preferred MIME name of the encoding, else its IANA name, else the name in common use
// (ICU's for a numbered one); null for an unknown encoding.
QString IANACharSetNameForStringEncoding(StringEncoding encoding);
// The name of the ICU converter that decodes (and encodes) the encoding; empty when unknown.
QByteArray converterNameForStringEncoding(StringEncoding encoding);

// Bytes `first` to `last`, inclusive; empty when `first` is above `last`.
struct ByteRange {
    int first;
    int last;
};
// The single bytes that `encoding` leaves undefined although the ICU converter that reads and
// writes it maps them, to the characters of the same numbers: 0x80 to 0xA0 for TIS-620 (read
// through ISO-8859-11's converter); empty for every other encoding.
ByteRange undefinedBytesOfStringEncoding(StringEncoding encoding);

// Decodes `data` in `encoding`, strictly: every byte sequence must be valid. A byte-order
// mark that opens the data in a UTF-8, UTF-16 or UTF-32 encoding is not part of the text.
// On failure answers false and sets `badOffset` to the index of the first byte that cannot
// be decoded (the data's length for a sequence cut off at its end; 0 for an unknown encoding).
bool decodeStrictly(const QByteArray& data, StringEncoding encoding, QString* text, qint64* badOffset = nullptr);
// The text of the longest prefix of the first `maxBytes` bytes that decodes in `encoding`
// (a sequence cut off by the limit is left out). Empty for an unknown encoding.
QString decodeLeadingBytes(const QByteArray& data, StringEncoding encoding, qsizetype maxBytes);

}  // namespace platform
