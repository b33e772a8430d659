/*
 * Turns each reported problem into two things made from the same arguments, a small error with its
 * details and a line of text, and adds both to the record the caller keeps. The first problem
 * makes the record and later ones extend it in place. A null small error means there was nothing
 * to report: it adds neither entry nor line, so a null record stays null. Errors that come
 * ready-made take the same path, with their line made by the transformer.
 */
#include "QVXML/Model/QVXMLError.h"

#include "QVServices/NSURLExtensions.h"
#include "QVServices/QVErrorRecoveryAttempter.h"
#include "QVServices/QVSLog.h"
#include "QVXML/Model/QVTransformerValidationErrorToString.h"

namespace {

bool isEmpty(const char* text) { return !text || !*text; }

// The last path component, as the C library's basename() answers it (trailing slashes
// ignored, "/" for the root).
QString baseName(const QString& path)
{
    // `end` is one past the last character that counts. For "a/b/" it drops from 4 to 3, the slash
    // before it is found at 1, and mid(2, 1) gives "b".
    qsizetype end = path.size();
    while (end > 1 && path[end - 1] == QLatin1Char('/'))
        --end;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'), end - 1);
    // Without this case a root path would give an empty name, since its only slash is also its
    // last character. "//" ends up here too.
    if (end == 1 && path[0] == QLatin1Char('/'))
        return QStringLiteral("/");
    return path.mid(slash + 1, end - slash - 1);
}

// `hasKind` is separate from `kind` because a null kind and a blank one both trim to empty text;
// only the null one leaves the key out.
platform::Error singleError(const QString& kind, bool hasKind, const char* file, const char* downloadURL, qint64 line,
                            qint64 col, const char* message)
{
    const QString text = xml_error_trimmed_string(message);
    // A kind or a file name alone is not a problem: without text and position the result is null,
    // which callers take as nothing to add.
    if (text.isEmpty() && line <= 0 && col <= 0)
        return platform::Error();
    QVariantMap info;
    if (message)
        info.insert(platform::LocalizedDescriptionKey, text);
    if (hasKind)
        info.insert(QVValidationErrorKeyKind, kind);
    if (!isEmpty(file)) {
        // A name that makes no URL costs only this key; the error is still made.
        const platform::URL url = url_for_file(file);
        if (!url.isNull())
            info.insert(QVValidationErrorKeyURL, QVariant::fromValue(url));
    }
    if (!isEmpty(downloadURL)) {
        const platform::URL url = url_for_file(downloadURL);
        if (!url.isNull())
            info.insert(QVValidationErrorKeyDownloadURL, QVariant::fromValue(url));
    }
    if (line > 0)
        info.insert(QVValidationErrorKeyLine, line);
    if (col > 0)
        info.insert(QVValidationErrorKeyColumn, col);
    return platform::Error(QVErrorDomain, 0, info);
}

// Appends `item` to the `Container` that `slot` holds, without copying what it holds
// already (amortised constant time while nothing else shares the record). A slot that holds
// something else (a record not made here) is given the container.
template <typename Container, typename Item>
void appendInPlace(QVariant& slot, const Item& item)
{
    // A key that was missing arrives as an invalid variant and becomes an empty container here.
    if (slot.metaType() != QMetaType::fromType<Container>())
        slot = QVariant::fromValue(slot.value<Container>());
    // The cast depends on the exact type ensured above. data() detaches first, so copies of the
    // details held elsewhere keep their old contents.
    static_cast<Container*>(slot.data())->append(item);
}

void report(platform::Error* place, const platform::Error& single, const QString& line)
{
    if (!place)
        return;
    // When `single` is null the place stays null, so the next real problem still starts the
    // record.
    if (place->isNull())
        *place = xml_error_accumulated(single, line);
    else
        xml_error_append(single, line, *place);
}

}  // namespace

QString xml_error_trimmed_string(const char* text)
{
    return text ? QString::fromUtf8(text).trimmed() : QStringLiteral("");
}

QString QVXMLErrorLocationText(const char* file, qint64 line, qint64 col)
{
    QString text;
    if (line >= 1)
        text = col > 0 ? platform::format(" Line %ld:%ld", line, col) : platform::format(" Line %ld", line);
    if (!isEmpty(file)) {
        const QString name = baseName(QString::fromUtf8(file));
        if (!name.isEmpty()) {
            if (!text.isEmpty())
                text += QStringLiteral(" in");
            text += QLatin1Char(' ') + name;
        }
    }
    if (!text.isEmpty())
        text += QStringLiteral(": ");
    return text;
}

QString QVXMLErrorLineText(const char* kind, const char* file, qint64 line, qint64 col, const char* message)
{
    const QString kindText = xml_error_trimmed_string(kind);
    QString location = QVXMLErrorLocationText(file, line, col);
    // The location brings its own ": ", so a kind without a location needs one here. Without
    // either, the message stands alone.
    if (!kindText.isEmpty() && location.isEmpty())
        location = QStringLiteral(": ");
    return kindText + location + xml_error_trimmed_string(message) + QLatin1Char('\n');
}

QString xml_error_notification_line(const char* documentFile, qint64 line, qint64 col, const char* message)
{
    return QVXMLErrorLineText("Notification", documentFile, line, col, message);
}

platform::URL url_for_file(const char* file)
{
    if (!file)
        return platform::URL();
    // The problems of a parse name one file, or a few in turn: the last URL made on this
    // thread is kept, so that a broken document's thousands of problems share one.
    thread_local QByteArray lastFile;
    thread_local platform::URL lastURL;
    // The comparison is by content, so a caller may reuse its buffer for another name. Two names
    // given in turn replace each other and gain nothing from this.
    if (!lastURL.isNull() && lastFile == file)
        return lastURL;
    const QString text = QString::fromUtf8(file);
    platform::URL url = NSURLExtensions::URLWithStringRequiringPercentEscaping(text);
    // Text without a scheme, such as a plain path, is taken as a file path.
    if (url.isNull() || url.scheme().isEmpty())
        url = platform::URL::fileURLWithPath(text);
    if (url.isNull()) {
        // Returning before the cache is written keeps the last good URL, and a failing text is
        // tried and logged again each time.
        QVLogFunction(QVLogLevelInformation, "could not create URL from \"%s\"", file);
        return url;
    }
    lastFile = file;
    lastURL = url;
    return url;
}

platform::Error QVXMLErrorUserInfoError(const char* kind, const char* file, qint64 line, qint64 col,
                                        const char* message)
{
    return singleError(xml_error_trimmed_string(kind), kind != nullptr, file, nullptr, line, col, message);
}

platform::Error xml_error_download_notification(const char* documentFile, const char* downloadURL, qint64 line,
                                                qint64 col, const char* message)
{
    return singleError(QStringLiteral("Notification"), true, documentFile, downloadURL, line, col, message);
}

platform::Error xml_error_accumulated(const platform::Error& single, const QString& line)
{
    // Tested before the record is built, as a record around a null error would look like a real
    // problem.
    if (single.isNull())
        return platform::Error();
    QVariantMap info;
    info.insert(platform::LocalizedDescriptionKey, line);
    info.insert(QVValidationErrorKeyErrors, QVariantList{QVariant::fromValue(single)});
    return platform::Error(QVErrorDomain, 0, info);
}

void xml_error_append(const platform::Error& single, const QString& line, platform::Error& record)
{
    // The line is dropped along with the error, which keeps the list and the description in step.
    if (single.isNull())
        return;
    // In place, so that the list and the description are not copied for every problem (a
    // broken document can have tens of thousands).
    appendInPlace<QVariantList>(record.userInfo[QVValidationErrorKeyErrors], QVariant::fromValue(single));
    appendInPlace<QString>(record.userInfo[platform::LocalizedDescriptionKey], line);
}

void xml_error_report(platform::Error* place, const char* kind, const char* file, qint64 line, qint64 col,
                      const char* message)
{
    // Tested here as well as in report(), so that no URL or text is built when nobody keeps it.
    if (!place)
        return;
    report(place, QVXMLErrorUserInfoError(kind, file, line, col, message),
           QVXMLErrorLineText(kind, file, line, col, message));
}

void xml_error_report_notification(platform::Error* place, const char* documentFile, const char* downloadURL,
                                   qint64 line, qint64 col, const char* message)
{
    if (!place)
        return;
    report(place, xml_error_download_notification(documentFile, downloadURL, line, col, message),
           xml_error_notification_line(documentFile, line, col, message));
}

void QVXMLError::XMLErrorWithKindFileLineColMessageError(const char* kind, const char* file, qint64 line, qint64 col,
                                                         const char* message, platform::Error* error)
{
    if (error) {
        xml_error_report(error, kind, file, line, col, message);
        return;
    }
    // A local record takes the place of the missing one, so the log shows the same text the caller
    // would have received.
    platform::Error record;
    xml_error_report(&record, kind, file, line, col, message);
    quorvel_log_operation(QVLogLevelInformation, quorvel_operation_name(__PRETTY_FUNCTION__), __LINE__, nullptr,
                          platform::format("unable to propagate error, as error argument is nil. error details: %@",
                                           record.isNull() ? QString() : record.description()));
}

void QVXMLError::downloadingNotificationWithDocumentFileDownloadURLLineColMessageError(
    const char* documentFile, const char* downloadURL, qint64 line, qint64 col, const char* message,
    platform::Error* error)
{
    // Without a place there is no record to extend: the notification is dropped.
    xml_error_report_notification(error, documentFile, downloadURL, line, col, message);
}

platform::Error QVXMLError::XMLErrorWithError(const platform::Error& error)
{
    // The text is made before the null test inside, so the transformer is called for a null error
    // too.
    return xml_error_accumulated(error, QVTransformerValidationErrorToString::transformedError(error));
}

void QVXMLError::addErrorToXMLError(const platform::Error& error, platform::Error* record)
{
    if (!record)
        return;
    if (record->isNull())
        *record = XMLErrorWithError(error);
    else
        xml_error_append(error, QVTransformerValidationErrorToString::transformedError(error), *record);
}

platform::Error QVXMLError::NSErrorWithDescription(const QString& description)
{
    // Code -1 tells these plain errors from records and single errors, which have code 0.
    return NSErrorWithDescriptionCode(description, -1);
}

platform::Error QVXMLError::NSErrorWithDescriptionCode(const QString& description, qint64 code)
{
    return platform::Error(QVErrorDomain, code, QVariantMap{{platform::LocalizedDescriptionKey, description}});
}
