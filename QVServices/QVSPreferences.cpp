/*
 * Gives typed, observable access to a store of user preferences through a replaceable shared
 * instance. Getters pass through checkedValue, which replaces a stored value of the wrong kind
 * with the registered default; most setters pass through storeValue, which brackets a real change
 * with notifications and may flush the store. The shared instance registers its defaults and
 * upgrades before any other thread receives it. Run statistics add elapsed intervals to stored
 * totals, and fonts are kept as a name and a size under separate keys.
 */
#include "QVServices/QVSPreferences.h"

#include "QVServices/QVSLog.h"

#include <cmath>
#include <limits>
#include <mutex>
#include <vector>

namespace {

// The shared instance and the retired ones live until the process ends, never destroyed at
// exit: loading threads may still read the download time-out then.
struct SharedInstances {
    std::recursive_mutex mutex;  // initialize() and upgrade() may read the shared instance
    std::shared_ptr<QVSPreferences> current;
    std::vector<std::shared_ptr<QVSPreferences>> retired;  // threads may still hold them
};
SharedInstances& shared()
{
    // Initialised on first use, which the language makes thread-safe.
    static auto* instances = new SharedInstances;
    return *instances;
}

std::mutex g_dateSourceMutex;
std::function<QDateTime()> g_dateSource;

QString kindName(const QVariant& v)
{
    if (!v.isValid())
        return QStringLiteral("nothing");
    return QString::fromLatin1(v.metaType().name());
}

// Numbers as the platform reads them: numbers, and texts that are wholly a number.
std::optional<double> numberFrom(const QVariant& v)
{
    if (platform::UserDefaults::isNumber(v))
        return v.toDouble();
    if (v.metaType().id() == QMetaType::QString) {
        bool ok = false;
        // The whole trimmed text must parse: " 30 " gives 30, while "30s" gives no number.
        const double d = v.toString().trimmed().toDouble(&ok);
        if (ok)
            return d;
    }
    return std::nullopt;
}

bool sameValue(const QVariant& a, const QVariant& b)
{
    // Numbers compare by value whatever their type, so an integer 30 equals a double 30.0. The
    // text "30" and the number 30 differ, as their types do.
    if (platform::UserDefaults::isNumber(a) && platform::UserDefaults::isNumber(b))
        return a.toDouble() == b.toDouble();
    return a.metaType() == b.metaType() && a == b;
}

}  // namespace

// Total and active time both count from construction, so a new instance starts out active.
QVSPreferences::QVSPreferences()
    : m_startTime(currentDate()), m_activeStartTime(m_startTime)
{
}

QVSPreferences::~QVSPreferences() = default;

// ---- The store ---------------------------------------------------------------------------

QVSPreferences* QVSPreferences::sharedPreferences()
{
    std::lock_guard<std::recursive_mutex> lock(shared().mutex);
    if (!shared().current) {
        // Assigned before initialize() and upgrade() run, so a nested call to sharedPreferences()
        // finds this instance instead of building another. Other threads wait at the mutex until
        // both have finished.
        shared().current = std::make_shared<QVSPreferences>();
        shared().current->initialize();
        shared().current->upgrade();
    }
    // The bare pointer outlasts a later replacement, because setSharedPreferences keeps the old
    // instance in the retired list.
    return shared().current.get();
}

platform::PropertyObservable& QVSPreferences::sharedPreferencesObservable()
{
    static platform::PropertyObservable* observable = new platform::PropertyObservable;  // outlives exit
    return *observable;
}

void QVSPreferences::setSharedPreferences(std::shared_ptr<QVSPreferences> preferences)
{
    {
        std::lock_guard<std::recursive_mutex> lock(shared().mutex);
        if (shared().current == preferences)
            return;
    }
    const QString property = QStringLiteral("sharedPreferences");
    // Both notifications are sent with the mutex released; an observer that waits for another
    // thread reading the shared instance would otherwise deadlock.
    sharedPreferencesObservable().willChangeValueForKey(property);
    {
        std::lock_guard<std::recursive_mutex> lock(shared().mutex);
        if (shared().current)
            shared().retired.push_back(shared().current);
        // A null argument is allowed: the next sharedPreferences() call then builds a fresh
        // default instance.
        shared().current = std::move(preferences);
    }
    sharedPreferencesObservable().didChangeValueForKey(property);
}

QString QVSPreferences::preferencesSuiteName() const
{
    return QStringLiteral("org.quorvel.QVServices.Preferences");
}

platform::UserDefaults& QVSPreferences::defaults() const
{
    // Opened on first use, not in the constructor: the suite's name is a virtual function.
    std::call_once(m_defaultsOnce, [this] {
        // Nothing in this block, including an override of preferencesSuiteName(), may call
        // defaults(): entering call_once again on the same flag deadlocks.
        m_defaults = std::make_unique<platform::UserDefaults>(preferencesSuiteName());
        // The display-name length has no setter: whoever writes the key (the preferences
        // window) changes the property.
        auto* self = const_cast<QVSPreferences*>(this);
        // The observer translates the store's prior and later calls into the will and did halves
        // of the property notification. Setting this key through storeValue as well would announce
        // the change twice.
        m_defaults->addObserverForKey(
            NodeDisplayNameMaxLengthKey,
            [self](const QString&, bool prior) {
                const QString property = QStringLiteral("nodeDisplayNameMaxLength");
                prior ? self->willChangeValueForKey(property) : self->didChangeValueForKey(property);
            },
            true);
    });
    return *m_defaults;
}

void QVSPreferences::synchronise()
{
    sharedPreferences()->defaults().synchronize();
}

void QVSPreferences::autoSynchronise()
{
    // Both the switch and the store that is flushed belong to the shared instance, even when a
    // setter of another instance gets here.
    if (sharedPreferences()->isAutoSynchroniseEnabled())
        synchronise();
}

void QVSPreferences::initialize()
{
    // These values answer for keys with nothing stored, and checkedValue falls back on them for a
    // bad stored value, so each must fit the kind its getter asks for.
    defaults().registerDefaults({
        {QVSPreferencesVersionKey, QStringLiteral("1.1 20120605")},
        {QVDownloadTimeoutKey, 30.0},
        {QVStatsActiveRunTimeKey, 0u},
        {QVStatsTotalRunTimeKey, 0u},
    });
}

void QVSPreferences::setAutoSynchroniseEnabled(bool enabled)
{
    if (enabled == m_autoSynchronise)
        return;
    willChangeValueForKey(QStringLiteral("autoSynchroniseEnabled"));
    m_autoSynchronise = enabled;
    didChangeValueForKey(QStringLiteral("autoSynchroniseEnabled"));
}

void QVSPreferences::setCurrentDateSource(std::function<QDateTime()> source)
{
    std::lock_guard<std::mutex> lock(g_dateSourceMutex);
    g_dateSource = std::move(source);
}

QDateTime QVSPreferences::currentDate()
{
    std::lock_guard<std::mutex> lock(g_dateSourceMutex);
    // The source runs with the mutex held, so it must not call currentDate() or
    // setCurrentDateSource() itself. An empty source means the system clock.
    return g_dateSource ? g_dateSource() : QDateTime::currentDateTime();
}

bool QVSPreferences::validateToolbarItem(QAction*) const
{
    return true;
}

// ---- Checked reading and storing ---------------------------------------------------------

bool QVSPreferences::fitsKind(const QVariant& v, ValueKind kind)
{
    // Kinds are judged by what the getters can convert, not by exact type: a number passes as a
    // string or a boolean, and a numeric text passes as a number.
    const int type = v.metaType().id();
    switch (kind) {
    case ValueKind::String:
    case ValueKind::Bool:
        return type == QMetaType::QString || platform::UserDefaults::isNumber(v);
    case ValueKind::Number:
    case ValueKind::Unsigned: {
        const auto n = numberFrom(v);
        // Texts such as "nan" and "inf" parse as doubles, hence the finiteness test. A stored -1
        // fits Number but not Unsigned, so an unsigned getter uses the registered default.
        return n && std::isfinite(*n) && (kind == ValueKind::Number || *n >= 0);
    }
    case ValueKind::Date:
        return type == QMetaType::QDateTime && v.toDateTime().isValid();
    case ValueKind::List:
        return type == QMetaType::QVariantList || type == QMetaType::QStringList;
    case ValueKind::Map:
        return type == QMetaType::QVariantMap;
    }
    return false;
}

QVariant QVSPreferences::checkedValue(const QString& key, ValueKind kind) const
{
    const QVariant value = defaults().objectForKey(key);
    // A missing value is not an error: it is returned as it is, without a log line, and the
    // getters turn it into null, zero, false or empty.
    if (!value.isValid() || fitsKind(value, kind))
        return value;
    const QVariant registered = defaults().registeredDefaults().value(key);
    QVLog(QVLogLevelInformation, "preference \"%@\" holds %@ \"%@\" of the wrong type; using its default \"%@\"", key,
          kindName(value), platform::describe(value), platform::describe(registered));
    // The registered default is checked as well; if it does not fit either, the key reads as
    // missing.
    return fitsKind(registered, kind) ? registered : QVariant();
}

QString QVSPreferences::stringValue(const QString& key) const
{
    const QVariant v = checkedValue(key, ValueKind::String);
    return v.isValid() ? v.toString() : QString();
}

bool QVSPreferences::boolValue(const QString& key) const
{
    return platform::UserDefaults::boolFromValue(checkedValue(key, ValueKind::Bool));
}

qint64 QVSPreferences::integerValue(const QString& key) const
{
    const double d = numberFrom(checkedValue(key, ValueKind::Number)).value_or(0);
    // Clamp before converting: a double beyond the range of qint64 has no defined conversion.
    if (d >= 9.2e18)
        return std::numeric_limits<qint64>::max();
    if (d <= -9.2e18)
        return std::numeric_limits<qint64>::min();
    // The fraction is dropped towards zero: 2.9 gives 2 and -2.9 gives -2.
    return static_cast<qint64>(d);
}

quint64 QVSPreferences::unsignedValue(const QString& key) const
{
    const QVariant v = checkedValue(key, ValueKind::Unsigned);
    // Integer types are read directly, because a double is exact only up to 2^53: 9007199254740993
    // would come back as 9007199254740992.
    if (v.metaType().id() == QMetaType::ULongLong || v.metaType().id() == QMetaType::UInt)
        return v.toULongLong();
    const double d = numberFrom(v).value_or(0);
    // The limit lies just below 2^64, about 1.845e19, beyond which the conversion is undefined.
    // Negative values cannot arrive here, since the Unsigned check has rejected them.
    return d >= 1.8e19 ? std::numeric_limits<quint64>::max() : static_cast<quint64>(d);
}

double QVSPreferences::doubleValue(const QString& key) const
{
    return numberFrom(checkedValue(key, ValueKind::Number)).value_or(0);
}

QDateTime QVSPreferences::dateValue(const QString& key) const
{
    return checkedValue(key, ValueKind::Date).toDateTime();
}

QVariantList QVSPreferences::listValue(const QString& key) const
{
    return checkedValue(key, ValueKind::List).toList();
}

QVariantMap QVSPreferences::mapValue(const QString& key) const
{
    return checkedValue(key, ValueKind::Map).toMap();
}

void QVSPreferences::storeValue(const QString& property, const QString& key, const QVariant& value, bool synchronise)
{
    // Compared before writing, and against the effective value: on a fresh store, setting the
    // time-out to its registered 30.0 counts as no change and notifies nobody.
    const bool changes = !sameValue(defaults().objectForKey(key), value);
    if (changes)
        willChangeValueForKey(property);
    // Written even when nothing changes, so a value equal to the registered default is still
    // handed to the store explicitly.
    defaults().setObjectForKey(value, key);
    if (synchronise)
        autoSynchronise();
    // Sent after the write, so an observer that reads the property back sees the new value.
    if (changes)
        didChangeValueForKey(property);
}

// ---- The services library's keys ---------------------------------------------------------

QString QVSPreferences::preferencesVersion() const { return stringValue(QVSPreferencesVersionKey); }

void QVSPreferences::setPreferencesVersion(const QString& version)
{
    storeValue(QStringLiteral("preferencesVersion"), QVSPreferencesVersionKey, version);
}

double QVSPreferences::downloadTimeout() const { return doubleValue(QVDownloadTimeoutKey); }

void QVSPreferences::setDownloadTimeout(double seconds)
{
    storeValue(QStringLiteral("downloadTimeout"), QVDownloadTimeoutKey, seconds);
}

bool QVSPreferences::unhandledErrorEncounteredOnPreviousInvocation()
{
    // The flag is kept as the text "YES" or "NO"; a missing key reads as false.
    return sharedPreferences()->defaults().objectForKey(QVUnhandledErrorEncounteredOnPreviousInvocationKey)
           == QVariant(QStringLiteral("YES"));
}

void QVSPreferences::setUnhandledErrorEncounteredOnPreviousInvocation(bool encountered)
{
    // Written straight to the shared store rather than through storeValue, so no property
    // notification is sent.
    sharedPreferences()->defaults().setObjectForKey(encountered ? QStringLiteral("YES") : QStringLiteral("NO"),
                                                    QVUnhandledErrorEncounteredOnPreviousInvocationKey);
    autoSynchronise();
}

// ---- Run statistics ----------------------------------------------------------------------

QDateTime QVSPreferences::firstRunTime() const { return dateValue(QVStatsFirstRunTimeKey); }

void QVSPreferences::setFirstRunTime(const QDateTime& date)
{
    // An invalid date is passed on as an empty value, because dateValue would log a stored invalid
    // QDateTime as being of the wrong type.
    storeValue(QStringLiteral("firstRunTime"), QVStatsFirstRunTimeKey, date.isValid() ? QVariant(date) : QVariant());
}

QString QVSPreferences::formattedFirstRunDate() const
{
    const QDateTime date = firstRunTime();
    return date.isValid() ? date.toLocalTime().toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QString QVSPreferences::formattedFirstRunTime() const
{
    const QDateTime date = firstRunTime().toLocalTime();
    if (!date.isValid())
        return QString();
    // "Z" of the date-format patterns: the offset from UTC as +HHMM.
    const int offset = date.offsetFromUtc();
    // The sign is added separately, so the division works on the magnitude: an offset of -12600
    // seconds is 210 minutes and prints as "-0330".
    const int minutes = std::abs(offset) / 60;
    return date.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")) + (offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
           + platform::format("%02d%02d", minutes / 60, minutes % 60);
}

QDateTime QVSPreferences::lastRunTime() const { return dateValue(QVStatsLastRunTimeKey); }

void QVSPreferences::setLastRunTime(const QDateTime& date)
{
    storeValue(QStringLiteral("lastRunTime"), QVStatsLastRunTimeKey, date.isValid() ? QVariant(date) : QVariant());
}

quint64 QVSPreferences::totalCrashCount() const { return unsignedValue(QVStatsTotalCrashCountKey); }
void QVSPreferences::setTotalCrashCount(quint64 count)
{
    storeValue(QStringLiteral("totalCrashCount"), QVStatsTotalCrashCountKey, count);
}
quint64 QVSPreferences::totalRunCount() const { return unsignedValue(QVStatsTotalRunCountKey); }
void QVSPreferences::setTotalRunCount(quint64 count)
{
    storeValue(QStringLiteral("totalRunCount"), QVStatsTotalRunCountKey, count);
}
quint64 QVSPreferences::totalRunDays() const { return unsignedValue(QVStatsTotalRunDaysKey); }
void QVSPreferences::setTotalRunDays(quint64 days)
{
    storeValue(QStringLiteral("totalRunDays"), QVStatsTotalRunDaysKey, days);
}
double QVSPreferences::totalRunTime() const { return doubleValue(QVStatsTotalRunTimeKey); }
void QVSPreferences::setTotalRunTime(double seconds)
{
    storeValue(QStringLiteral("totalRunTime"), QVStatsTotalRunTimeKey, seconds);
}
double QVSPreferences::activeRunTime() const { return doubleValue(QVStatsActiveRunTimeKey); }
void QVSPreferences::setActiveRunTime(double seconds)
{
    storeValue(QStringLiteral("activeRunTime"), QVStatsActiveRunTimeKey, seconds);
}

void QVSPreferences::updateRunCounters()
{
    // Counts at most one run per instance, however often it is called.
    if (m_updatedRunCounters)
        return;
    // Set only when no valid date is stored, so later runs keep the original.
    if (!firstRunTime().isValid())
        setFirstRunTime(currentDate());
    setTotalRunCount(totalRunCount() + 1);
    autoSynchronise();
    m_updatedRunCounters = true;
}

void QVSPreferences::updateTotalRunTime()
{
    if (!m_startTime.isValid()) {
        QVLog(QVLogLevelInformation, "_startTime is nil!");
        return;
    }
    const QDateTime now = currentDate();
    setTotalRunTime(totalRunTime() + m_startTime.msecsTo(now) / 1000.0);
    // Restarting the interval at the same instant that closed it means repeated calls neither lose
    // nor double time: a start at 10:00:00 with calls at 10:00:05 and 10:00:12 adds 5 and then 7
    // seconds.
    m_startTime = now;
}

void QVSPreferences::updateActiveRunTime()
{
    // An invalid start means active time is suspended, so there is nothing to add.
    if (!m_activeStartTime.isValid())
        return;
    const QDateTime now = currentDate();
    setActiveRunTime(activeRunTime() + m_activeStartTime.msecsTo(now) / 1000.0);
    m_activeStartTime = now;
}

void QVSPreferences::updateRunTimes()
{
    updateTotalRunTime();
    updateActiveRunTime();
    // Must be read before setLastRunTime overwrites it, or the day comparison below would always
    // see today.
    const QDateTime previous = lastRunTime();
    const QDateTime now = currentDate();
    setLastRunTime(now);
    // Counts distinct local days on which this is called, not days elapsed: a previous run on
    // Monday and one on Thursday add 1. A second call on the same day, or a clock set back, adds
    // nothing.
    if (!previous.isValid())
        setTotalRunDays(1);
    else if (previous.toLocalTime().date() < now.toLocalTime().date())
        setTotalRunDays(totalRunDays() + 1);
}

void QVSPreferences::suspendActiveRunTime()
{
    if (!m_activeStartTime.isValid())
        return;
    // The elapsed time has to be added first; once the start is cleared, updateActiveRunTime
    // returns without counting it.
    updateActiveRunTime();
    m_activeStartTime = QDateTime();
}

void QVSPreferences::resumeActiveRunTime()
{
    // Resuming while already active keeps the running start, since replacing it would drop the
    // time not yet added.
    if (!m_activeStartTime.isValid())
        m_activeStartTime = currentDate();
}

// ---- Fonts by key ------------------------------------------------------------------------

void QVSPreferences::registerDefaultFontForKey(const platform::Font& font, const QString& key)
{
    // Name and size are registered under separate keys, so either can be overridden by a stored
    // value while the other keeps its default.
    defaults().registerDefaults({{QVSFontNameKey(key), font.name}, {QVSFontSizeKey(key), font.pointSize}});
}

// Despite being a getter, this can change the store: a stored font name that no longer resolves is
// removed.
std::optional<platform::Font> QVSPreferences::fontForKey(const QString& key)
{
    const QString name = stringValue(QVSFontNameKey(key));
    const double size = static_cast<float>(doubleValue(QVSFontSizeKey(key)));
    if (auto font = platform::Font::fontWithNameSize(name, size))
        return font;
    // Without a stored name, the one just tried was not the user's choice, so there is nothing to
    // remove and no other name to try.
    if (!defaults().persistentObjectForKey(QVSFontNameKey(key)).isValid())
        return std::nullopt;
    // The user's font is gone from the system: forget it, so the registered one shows through.
    defaults().removeObjectForKey(QVSFontNameKey(key));
    // Read again after the removal, so this now yields the registered name, or null if there is
    // none.
    const QString fallback = stringValue(QVSFontNameKey(key));
    QVLog(QVLogLevelInformation, "font \"%@\" of \"%@\" is not available; using \"%@\"", name, key, fallback);
    // The user's size is kept with the substitute font. The result is still empty if that font is
    // unavailable too.
    return platform::Font::fontWithNameSize(fallback, size);
}

void QVSPreferences::setFontForKey(const platform::Font& font, const QString& key)
{
    // The two keys are written one after the other and without property notifications; the flush
    // waits until both are set.
    defaults().setObjectForKey(font.name, QVSFontNameKey(key));
    defaults().setObjectForKey(font.pointSize, QVSFontSizeKey(key));
    autoSynchronise();
}
