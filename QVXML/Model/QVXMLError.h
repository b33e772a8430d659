// The one error record of a parse or a validation: an error of the application's domain,
// code 0, whose description holds one line per problem (kind, line and column, file name,
// message) and whose list (QVValidationErrorKeyErrors) holds one small error per problem.
// The parser and the validators report into a record the caller keeps (`platform::Error*`,
// which may be null: then nothing is recorded). Also the plain error with a description only.
//
// Pure functions apart from the record in the caller's place; a record is extended by one
// thread at a time.
#pragma once

#include "platform/Error.h"
#include "platform/URL.h"

#include <QString>

// Keys of a single error's details; each key's text is its own name.
inline const QString QVValidationErrorKeyErrors = QStringLiteral("QVValidationErrorKeyErrors");
inline const QString QVValidationErrorKeyKind = QStringLiteral("QVValidationErrorKeyKind");
inline const QString QVValidationErrorKeyURL = QStringLiteral("QVValidationErrorKeyURL");
inline const QString QVValidationErrorKeyDownloadURL = QStringLiteral("QVValidationErrorKeyDownloadURL");
inline const QString QVValidationErrorKeyLine = QStringLiteral("QVValidationErrorKeyLine");
inline const QString QVValidationErrorKeyColumn = QStringLiteral("QVValidationErrorKeyColumn");
// Declared for readers; nothing here sets it.
inline const QString QVValidationErrorKeyCharacter = QStringLiteral("QVValidationErrorKeyCharacter");

class QVXMLError {
public:
    // Reports one problem (kinds, files and messages as UTF-8 C strings, each may be null)
    // into the record in `error`. Without a place the record is made and logged instead.
    static void XMLErrorWithKindFileLineColMessageError(const char* kind, const char* file, qint64 line, qint64 col,
                                                        const char* message, platform::Error* error);
    // Reports a download notification ("Notification" as its kind) into the record.
    static void downloadingNotificationWithDocumentFileDownloadURLLineColMessageError(const char* documentFile,
                                                                                      const char* downloadURL,
                                                                                      qint64 line, qint64 col,
                                                                                      const char* message,
                                                                                      platform::Error* error);
    // A new record around one error: its one-line text and a list of that error.
    static platform::Error XMLErrorWithError(const platform::Error& error);
    // Adds an error and its one-line text to the record in `record` (making the record when
    // the place holds none); nothing without a place.
    static void addErrorToXMLError(const platform::Error& error, platform::Error* record);

    // An error of the application's domain with code -1 (or `code`) and only a description.
    static platform::Error NSErrorWithDescription(const QString& description);
    static platform::Error NSErrorWithDescriptionCode(const QString& description, qint64 code);
};

// The pieces of a record, one function each (C strings may be null).
QString xml_error_trimmed_string(const char* text);
// " Line l:c in name: ", " name: ", "" and the forms between (see the record's lines).
QString QVXMLErrorLocationText(const char* file, qint64 line, qint64 col);
QString QVXMLErrorLineText(const char* kind, const char* file, qint64 line, qint64 col, const char* message);
QString xml_error_notification_line(const char* documentFile, qint64 line, qint64 col, const char* message);
// The URL of a file name or URL text; null for none and (logged) for a text that makes none.
platform::URL url_for_file(const char* file);
// A single error; null when it would have no message, no line and no column.
platform::Error QVXMLErrorUserInfoError(const char* kind, const char* file, qint64 line, qint64 col,
                                        const char* message);
platform::Error xml_error_download_notification(const char* documentFile, const char* downloadURL, qint64 line,
                                                qint64 col, const char* message);
// A new record holding `single` and `line`; null when `single` is null.
platform::Error xml_error_accumulated(const platform::Error& single, const QString& line);
// Adds `single` and `line` to `record`; nothing when `single` is null.
void xml_error_append(const platform::Error& single, const QString& line, platform::Error& record);
void xml_error_report(platform::Error* place, const char* kind, const char* file, qint64 line, qint64 col,
                      const char* message);
void xml_error_report_notification(platform::Error* place, const char* documentFile, const char* downloadURL,
                                   qint64 line, qint64 col, const char* message);
