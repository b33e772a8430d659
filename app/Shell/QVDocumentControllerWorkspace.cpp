// The workspace, the run statistics and the software-update feed's parameters.
#include "app/Shell/QVDocumentController.h"

#include "QVServices/NSURLExtensions.h"
#include "app/QVPreferences.h"
#include "app/QVSoftwareUpdater.h"

#include <QTimeZone>

// Resuming comes before the update here, and applicationWillResignActive updates before it
// suspends, so in both methods updateRunTimes runs between a resume and the suspend that follows
// it. Keep the two orders mirrored when changing either.
void QVDocumentController::applicationWillBecomeActive()
{
    QVPreferences* preferences = QVPreferences::sharedPreferences();
    preferences->resumeActiveRunTime();
    preferences->updateRunTimes();
}

void QVDocumentController::applicationWillResignActive()
{
    QVPreferences* preferences = QVPreferences::sharedPreferences();
    preferences->updateRunTimes();
    preferences->suspendActiveRunTime();
}

// The stored list is replaced as a whole, in the order the document list gives. Documents without
// a URL, such as untitled ones, are left out, so an empty list is stored when no open document has
// a file.
void QVDocumentController::saveWorkspaceURLs()
{
    QStringList urls;
    for (const DocumentPointer& document : m_documents.documents()) {
        const platform::URL url = document->fileURL();
        // Stored in clear preferences: user names and passwords stay out.
        if (!url.isNull())
            urls.append(url.strippedOfCredentials().absoluteString());
    }
    QVPreferences::setWorkspaceURLs(urls);
}

// With A, B, C stored, the documents open as C, B, A. Each entry is tried on its own, so one that
// fails does not stop those after it. m_shouldOpenUntitledFile is cleared only by a successful
// open; if all of them fail it keeps the value it had.
void QVDocumentController::restoreWorkspace()
{
    if (!m_shouldRestoreSavedWorkspace)
        return;
    const QStringList urls = QVPreferences::workspaceURLs();
    // Back to front, so that the front document opens last and ends in front.
    for (auto it = urls.crbegin(); it != urls.crend(); ++it) {
        const platform::URL url = NSURLExtensions::URLWithStringRequiringPercentEscaping(*it);
        if (url.isNull())
            continue;
        platform::Error error;
        // A document that cannot be opened also loses its stored state, so no state is kept for a
        // URL that failed to open.
        if (openDocumentWithContentsOfURLDisplayError(url, true, &error))
            m_shouldOpenUntitledFile = false;
        else
            QVPreferences::removeStateForDocumentURL(url);
    }
}

// Builds one entry of the feed parameters. A part that is invalid or null is left out altogether,
// so a reader must test for the key instead of expecting an empty value.
QVariantMap QVDocumentController::updateFeedParameterDictionaryWithKeyValueDisplayKeyDisplayValue(
    const QVariant& key, const QVariant& value, const QVariant& displayKey, const QVariant& displayValue)
{
    QVariantMap dictionary;
    // The array points at the parameters, which outlive the loop; a variant is copied only when it
    // is inserted.
    const std::pair<const char*, const QVariant*> entries[] = {
        {"key", &key}, {"value", &value}, {"displayKey", &displayKey}, {"displayValue", &displayValue}};
    for (const auto& [name, entry] : entries) {
        if (entry->isValid() && !entry->isNull())
            dictionary.insert(QLatin1String(name), *entry);
    }
    return dictionary;
}

QString QVDocumentController::formattedTime(const QDateTime& date)
{
    if (!date.isValid())
        return QString();
    const QDateTime local = date.toLocalTime();
    const int offset = local.offsetFromUtc() / 60;
    // The sign is written separately because division and remainder keep it: an offset of -12600
    // seconds is -210 minutes, which would give -3 and -30. With the magnitude 210 the fields
    // become 03 and 30, and the result ends in -0330.
    const int magnitude = offset < 0 ? -offset : offset;
    return local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + (offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        + QStringLiteral("%1%2")
              .arg(magnitude / 60, 2, 10, QLatin1Char('0'))
              .arg(magnitude % 60, 2, 10, QLatin1Char('0'));
}

// Fractions are cut off, not rounded: 3725.9 seconds gives 01:02:05. Hours are not carried into
// days, so 360000 seconds gives 100:00:00. Zero, negative and NaN input fail the comparison and
// give 00:00:00, which also keeps them away from the unsigned cast.
QString QVDocumentController::formattedTimeInterval(double seconds)
{
    const quint64 whole = seconds > 0 ? static_cast<quint64>(seconds) : 0;
    return QString::asprintf("%02llu:%02llu:%02llu", static_cast<unsigned long long>(whole / 3600),
                             static_cast<unsigned long long>(whole / 60 % 60),
                             static_cast<unsigned long long>(whole % 60));
}

// No value means that no profile is to be sent, which differs from a list with empty entries. The
// preferences are read only after that test.
std::optional<QVariantList> QVDocumentController::updateFeedParameters() const
{
    const QVSoftwareUpdater* updater = QVSoftwareUpdater::sharedSoftwareUpdater();
    if (!updater || !updater->sendsSystemProfile())
        return std::nullopt;
    const QVPreferences* preferences = QVPreferences::sharedPreferences();
    const auto entry = [](const char* key, const char* displayKey, const QVariant& value, const QString& display) {
        return updateFeedParameterDictionaryWithKeyValueDisplayKeyDisplayValue(
            QString::fromLatin1(key), value, QString::fromLatin1(displayKey), display);
    };
    // Counts keep the number itself as the value and use its text only for display; the times
    // below use the same text for both.
    const auto count = [&entry](const char* key, const char* displayKey, quint64 value) {
        return entry(key, displayKey, QVariant::fromValue(value), QString::number(value));
    };
    const QString firstRun = formattedTime(preferences->firstRunTime());
    const QString totalRun = formattedTimeInterval(preferences->totalRunTime());
    const QString activeRun = formattedTimeInterval(preferences->activeRunTime());
    return QVariantList{
        entry("firstRunTime", "First Run Time", firstRun, firstRun),
        count("totalRunCount", "Total Run Count", preferences->totalRunCount()),
        entry("totalRunTime", "Total Run Time", totalRun, totalRun),
        entry("activeRunTime", "Active Run Time", activeRun, activeRun),
        count("totalRunDays", "Total Run Days", preferences->totalRunDays()),
        count("totalCrashCount", "Crashes", preferences->totalCrashCount()),
    };
}
