/*
 * Checks how reported problems become lines of text and gather in one platform::Error. The caller
 * passes the same record to each call; a call appends its line to the record's description and
 * adds a single error, with kind, place and URL as separate values, to the list under
 * QVValidationErrorKeyErrors. The transformer works the other way, turning one error into a single
 * line for display. Tests therefore look at both the joined text and the single errors, which do
 * not always carry the same details.
 */
#include "QVServices/QVErrorRecoveryAttempter.h"
#include "QVServices/QVException.h"
#include "QVXML/Model/QVTransformerValidationErrorToString.h"
#include "QVXML/Model/QVXMLError.h"

#include <gtest/gtest.h>

namespace {

QString description(const platform::Error& e) { return e.userInfo.value(platform::LocalizedDescriptionKey).toString(); }
QVariantList errors(const platform::Error& e) { return e.userInfo.value(QVValidationErrorKeyErrors).toList(); }
// The index must exist, so tests check the size of the list first.
platform::Error single(const platform::Error& record, int i) { return errors(record).at(i).value<platform::Error>(); }

}  // namespace

TEST(QVXMLError, DescriptionLines)
{
    struct Case {
        const char* kind;
        const char* file;
        qint64 line, col;
        const char* message;
        const char* text;
    } cases[] = {
        {"Parse Error", "/docs/book.xml", 12, 7, " tag mismatch\n", "Parse Error Line 12:7 in book.xml: tag mismatch\n"},
        {"Parse Error", "/docs/book.xml", 12, 0, "m", "Parse Error Line 12 in book.xml: m\n"},
        {" DTD Validity Error ", nullptr, 0, 0, "m", "DTD Validity Error: m\n"},
        {"Warning", "http://example.org/dtd/x.dtd", 0, 5, "m", "Warning x.dtd: m\n"},  // a column without a line
        {nullptr, nullptr, 3, 0, "m", " Line 3: m\n"},
        {nullptr, nullptr, 0, 0, "m", "m\n"},
        {"", "/folder/", 0, 0, "m", " folder: m\n"},  // trailing slashes ignored, as basename() does
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(QVXMLErrorLineText(c.kind, c.file, c.line, c.col, c.message), QString::fromUtf8(c.text));
    }
    EXPECT_EQ(xml_error_notification_line(nullptr, 0, 0, "loading"), QStringLiteral("Notification: loading\n"));
    EXPECT_EQ(xml_error_notification_line("/a/b.xml", 2, 3, "loading"),
              QStringLiteral("Notification Line 2:3 in b.xml: loading\n"));
}

// The first problem fills a null record with its domain and code; later ones extend that record
// and leave the earlier text and errors in place.
TEST(QVXMLError, AccumulatesOneRecordWithItsSingleErrors)
{
    platform::Error record;
    QVXMLError::XMLErrorWithKindFileLineColMessageError(" Parse Error ", nullptr, 0, 0, " bad ", &record);
    EXPECT_EQ(record.domain, QVErrorDomain);
    EXPECT_EQ(record.code, 0);
    EXPECT_EQ(description(record), QStringLiteral("Parse Error: bad\n"));
    ASSERT_EQ(errors(record).size(), 1);
    // Values that were not given leave no key behind, so file, line and column are missing here.
    // The map lists its keys in sorted order, whatever order they were stored in.
    EXPECT_EQ(single(record, 0).userInfo.keys(),
              (QStringList{platform::LocalizedDescriptionKey, QVValidationErrorKeyKind}));

    QVXMLError::XMLErrorWithKindFileLineColMessageError("Warning", "/tmp/a b.dtd", 0, 5, "second", &record);
    EXPECT_EQ(description(record), QStringLiteral("Parse Error: bad\nWarning a b.dtd: second\n"));
    ASSERT_EQ(errors(record).size(), 2);
    const platform::Error second = single(record, 1);
    EXPECT_FALSE(second.userInfo.contains(QVValidationErrorKeyLine));
    // The column is kept in the single error although the text line leaves it out for lack of a
    // line.
    EXPECT_EQ(second.userInfo.value(QVValidationErrorKeyColumn).toLongLong(), 5);
    EXPECT_EQ(second.userInfo.value(QVValidationErrorKeyURL).value<platform::URL>().path(), QStringLiteral("/tmp/a b.dtd"));

    // A problem without message, line and column is dropped; no place records nothing.
    QVXMLError::XMLErrorWithKindFileLineColMessageError("Warning", "/tmp/x", 0, 0, "  ", &record);
    EXPECT_EQ(errors(record).size(), 2);
    QVXMLError::XMLErrorWithKindFileLineColMessageError("Warning", nullptr, 1, 1, "m", nullptr);
    platform::Error none;
    // A dropped problem must not turn a null record into an error, since callers can test the
    // record with isNull.
    QVXMLError::XMLErrorWithKindFileLineColMessageError("Warning", nullptr, 0, 0, nullptr, &none);
    EXPECT_TRUE(none.isNull());
}

TEST(QVXMLError, DownloadNotifications)
{
    platform::Error record;
    // The two addresses have different uses: the document's file gives the place in the text,
    // while the download URL is kept only in the single error.
    QVXMLError::downloadingNotificationWithDocumentFileDownloadURLLineColMessageError(
        "/docs/a.xml", "http://example.org/x.dtd", 4, 0, "retrieving", &record);
    EXPECT_EQ(description(record), QStringLiteral("Notification Line 4 in a.xml: retrieving\n"));
    const platform::Error n = single(record, 0);
    EXPECT_EQ(n.userInfo.value(QVValidationErrorKeyKind).toString(), QStringLiteral("Notification"));
    EXPECT_EQ(n.userInfo.value(QVValidationErrorKeyDownloadURL).value<platform::URL>().absoluteString(),
              QStringLiteral("http://example.org/x.dtd"));
}

TEST(QVXMLError, OneLineTextAndRecordsAroundErrors)
{
    const auto error = [](QVariantMap info) { return platform::Error(QStringLiteral("D"), 1, info); };
    const QString desc = platform::LocalizedDescriptionKey;
    // "at" joins a kind to a line and goes away when either is missing; a recovery suggestion
    // follows the description after a full stop.
    struct Case {
        QVariantMap info;
        const char* text;
    } cases[] = {
        {{{desc, "bad"}, {QVValidationErrorKeyKind, "Parse Error"}, {QVValidationErrorKeyLine, 3}}, "Parse Error at Line 3: bad"},
        {{{desc, "bad"}, {QVValidationErrorKeyKind, "Parse Error"}}, "Parse Error: bad"},
        {{{desc, "bad"}, {QVValidationErrorKeyLine, 3}}, "Line 3: bad"},
        {{{desc, "bad"}, {platform::LocalizedRecoverySuggestionKey, "fix it"}}, "bad. fix it"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QVTransformerValidationErrorToString::transformedError(error(c.info)), QString::fromUtf8(c.text));
    EXPECT_FALSE(QVTransformerValidationErrorToString::transformedValue(QVariant()).isValid());
    // An invalid variant passes through as invalid, but a value of the wrong type is an error of
    // the caller and throws.
    EXPECT_THROW(QVTransformerValidationErrorToString::transformedValue(QVariant(3)), QVException);

    platform::Error record;
    QVXMLError::addErrorToXMLError(error({{desc, "one"}}), &record);
    QVXMLError::addErrorToXMLError(error({{desc, "two"}}), &record);
    EXPECT_EQ(description(record), QStringLiteral("onetwo"));  // no separator, as the lines are appended
    EXPECT_EQ(errors(record).size(), 2);

    const platform::Error plain = QVXMLError::NSErrorWithDescription(QStringLiteral("x"));
    EXPECT_EQ(plain.code, -1);
    EXPECT_EQ(plain.userInfo, (QVariantMap{{desc, "x"}}));
}

// A broken document can have tens of thousands of problems: the record keeps every one, in
// order, and a copy taken meanwhile keeps what it had.
TEST(QVXMLError, EveryProblemOfAManyProblemRecordIsKept)
{
    const int count = 20'000;
    platform::Error record;
    platform::Error early;
    for (int line = 1; line <= count; ++line) {
        QVXMLError::XMLErrorWithKindFileLineColMessageError("Parse Error", nullptr, line, 1, "m", &record);
        if (line == 2)
            early = record;
    }
    ASSERT_EQ(errors(record).size(), count);
    // The last index holds the last line number, which together with the size shows that nothing
    // was lost or reordered at the end.
    EXPECT_EQ(single(record, count - 1).userInfo.value(QVValidationErrorKeyLine).toLongLong(), count);
    const QString text = description(record);
    // A problem ends in one newline, so counting them counts the lines without comparing the whole
    // text.
    EXPECT_EQ(text.count(u'\n'), count);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Parse Error Line 1:1: m\nParse Error Line 2:1: m\n")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("Parse Error Line 20000:1: m\n")));
    EXPECT_EQ(errors(early).size(), 2);
    EXPECT_EQ(description(early), QStringLiteral("Parse Error Line 1:1: m\nParse Error Line 2:1: m\n"));
}
