/*
 * Keeps two layers of preference values in memory, stored ones over registered defaults, and
 * carries the stored layer to and from a JSON file. The constructor loads the file once; after
 * that, reads look in the stored map first and fall back to the defaults. Setters and removals go
 * through changeValue, which marks the suite dirty and announces a change, but the disk is touched
 * only when synchronize is called. One mutex guards both maps and the dirty flag, and it is
 * released before observers are called or the file is written.
 */
#include "platform/UserDefaults.h"

#include "platform/Paths.h"
#include "platform/SystemLog.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace platform {

namespace {

// JSON has no dates or bytes: they are stored as one-key objects.
const QString DateTag = QStringLiteral("$date");
const QString DataTag = QStringLiteral("$data");

// Converts recursively, so dates and bytes nested in lists or maps are tagged too. The bytes "abc"
// become {"$data": "YWJj"}. A string list is written as a plain array and so comes back as a
// QVariantList of strings.
QJsonValue toJson(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::QDateTime:
        // Stored in UTC, so the text names the same instant whatever time zone it is read in;
        // milliseconds are kept.
        return QJsonObject{{DateTag, v.toDateTime().toUTC().toString(Qt::ISODateWithMs)}};
    case QMetaType::QByteArray:
        return QJsonObject{{DataTag, QString::fromLatin1(v.toByteArray().toBase64())}};
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        QJsonArray a;
        for (const QVariant& item : v.toList())
            a.append(toJson(item));
        return a;
    }
    case QMetaType::QVariantMap: {
        QJsonObject o;
        const QVariantMap m = v.toMap();
        for (auto it = m.cbegin(); it != m.cend(); ++it)
            o.insert(it.key(), toJson(it.value()));
        return o;
    }
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::Double:
    case QMetaType::Float:
        return v.toDouble();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
        return v.toLongLong();
    default:
        return QJsonValue::fromVariant(v);
    }
}

// The inverse of toJson. An object counts as a date or bytes only when the tag is its single key;
// {"$date": "x", "n": 1} stays a map.
QVariant fromJson(const QJsonValue& j)
{
    switch (j.type()) {
    case QJsonValue::Object: {
        const QJsonObject o = j.toObject();
        if (o.size() == 1 && o.contains(DateTag))
            return QDateTime::fromString(o.value(DateTag).toString(), Qt::ISODateWithMs);
        if (o.size() == 1 && o.contains(DataTag))
            return QByteArray::fromBase64(o.value(DataTag).toString().toLatin1());
        QVariantMap m;
        for (auto it = o.begin(); it != o.end(); ++it)
            m.insert(it.key(), fromJson(it.value()));
        return m;
    }
    case QJsonValue::Array: {
        QVariantList l;
        for (const QJsonValue& item : j.toArray())
            l.append(fromJson(item));
        return l;
    }
    case QJsonValue::Double: {
        // Integral numbers come back as 64-bit integers, the rest as doubles.
        const QVariant v = j.toVariant();
        return v;
    }
    default:
        return j.toVariant();
    }
}

}  // namespace

UserDefaults::UserDefaults(const QString& suiteName)
    : UserDefaults(suiteName, Paths::configFolder() + QLatin1Char('/') + suiteName + QStringLiteral(".json"))
{
}

UserDefaults::UserDefaults(const QString& suiteName, const QString& filePath)
    : m_suiteName(suiteName), m_filePath(filePath)
{
    load();
}

void UserDefaults::load()
{
    QFile file(m_filePath);
    // A missing file is no error: the suite starts empty and can still be written.
    if (!file.exists())
        return;
    QString problem;
    if (!file.open(QIODevice::ReadOnly)) {
        problem = file.errorString();
    } else {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
        file.close();
        if (error.error != QJsonParseError::NoError)
            problem = QStringLiteral("%1 at offset %2").arg(error.errorString()).arg(error.offset);
        else if (!doc.isObject())
            problem = QStringLiteral("the top level is not a dictionary");
        else
            m_persistent = fromJson(doc.object()).toMap();
    }
    if (problem.isEmpty())
        return;
    // The time in the name keeps copies from separate failures apart. QFile::rename does not
    // overwrite an existing file, so a name already taken makes the move fail.
    const QString aside =
        m_filePath + QStringLiteral(".corrupt-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const bool kept = QFile::rename(m_filePath, aside);
    diagnostic(SystemLog::Error,
               QStringLiteral("UserDefaults: cannot read preferences file \"%1\": %2; %3")
                   .arg(m_filePath, problem,
                        kept ? QStringLiteral("kept it as \"%1\" and using the defaults").arg(aside)
                             : QStringLiteral("could not move it aside, so it will not be written")));
    // With the unreadable file still in place, synchronize must not replace it; values can still
    // be changed in memory.
    m_readOnly = !kept;
}

// Merges into the earlier defaults, a later value replacing one under the same key. Nothing is
// announced or marked dirty, because defaults are not written to the file.
void UserDefaults::registerDefaults(const QVariantMap& defaults)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it)
        m_registered.insert(it.key(), it.value());
}

QVariantMap UserDefaults::registeredDefaults() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_registered;
}

QVariant UserDefaults::objectForKey(const QString& key) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_persistent.constFind(key);
    if (it != m_persistent.cend())
        return it.value();
    return m_registered.value(key);
}

QVariant UserDefaults::persistentObjectForKey(const QString& key) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_persistent.value(key);
}

QVariantMap UserDefaults::persistentDomain() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_persistent;
}

QVariantMap UserDefaults::dictionaryRepresentation() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QVariantMap all = m_registered;
    for (auto it = m_persistent.cbegin(); it != m_persistent.cend(); ++it)
        all.insert(it.key(), it.value());
    return all;
}

// Settles two separate questions: whether the stored map changes, which sets the dirty flag, and
// whether the value a reader sees changes, which calls the observers. Storing 5 over a registered
// default of 5 does the first but not the second.
void UserDefaults::changeValue(const QString& key, const QVariant& value)
{
    bool changed = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const QVariant before = m_persistent.contains(key) ? m_persistent.value(key) : m_registered.value(key);
        if (value.isValid()) {
            // QVariant compares numbers across types, so 1 equals 1.0; the type check makes
            // replacing one by the other count as a change.
            if (m_persistent.contains(key) && m_persistent.value(key) == value
                && m_persistent.value(key).metaType() == value.metaType())
                return;
            m_persistent.insert(key, value);
        } else {
            if (!m_persistent.contains(key))
                return;
            m_persistent.remove(key);
        }
        m_dirty = true;
        // After a removal the default shows through again: removing a stored 7 over a default of 5
        // is announced as a change.
        const QVariant after = m_persistent.contains(key) ? m_persistent.value(key) : m_registered.value(key);
        changed = before != after || before.metaType() != after.metaType();
    }
    // The lock is released by now. The mutex is not recursive, so an observer that reads the suite
    // from its callback would otherwise deadlock.
    if (changed) {
        willChangeValueForKey(key);
        didChangeValueForKey(key);
    }
}

void UserDefaults::setObjectForKey(const QVariant& value, const QString& key) { changeValue(key, value); }
void UserDefaults::removeObjectForKey(const QString& key) { changeValue(key, QVariant()); }

void UserDefaults::setPersistentDomain(const QVariantMap& domain)
{
    QStringList keys;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The union of old and new keys is needed: a key absent from the new domain yields an
        // invalid QVariant below, which changeValue takes as a removal.
        keys = m_persistent.keys();
        for (auto it = domain.cbegin(); it != domain.cend(); ++it)
            if (!keys.contains(it.key()))
                keys << it.key();
    }
    // Each key takes the lock on its own, so another thread can see a mix of old and new values
    // until the loop ends.
    for (const QString& key : keys)
        changeValue(key, domain.value(key));
}

bool UserDefaults::isNumber(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

bool UserDefaults::boolFromValue(const QVariant& v)
{
    if (isNumber(v))
        return v.toDouble() != 0;
    if (v.metaType().id() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        if (s.compare(QLatin1String("YES"), Qt::CaseInsensitive) == 0 || s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        // Text that is not an integer converts to 0 and so reads as false; "12" is true.
        return s.toLongLong() != 0;
    }
    return false;
}

QString UserDefaults::stringForKey(const QString& key) const
{
    const QVariant v = objectForKey(key);
    if (v.metaType().id() == QMetaType::QString)
        return v.toString();
    if (isNumber(v))
        return v.toString();
    return QString();
}

bool UserDefaults::boolForKey(const QString& key) const { return boolFromValue(objectForKey(key)); }

// Fractions are cut toward zero, for numbers and texts alike: 2.9 and "2.9" both give 2. Doubles
// are cast explicitly because QVariant::toLongLong would round 2.9 to 3.
qint64 UserDefaults::integerForKey(const QString& key) const
{
    const QVariant v = objectForKey(key);
    if (isNumber(v))
        return v.metaType().id() == QMetaType::Double || v.metaType().id() == QMetaType::Float
                   ? static_cast<qint64>(v.toDouble())
                   : v.toLongLong();
    if (v.metaType().id() == QMetaType::QString)
        return static_cast<qint64>(v.toString().trimmed().toDouble());
    return 0;
}

double UserDefaults::doubleForKey(const QString& key) const
{
    const QVariant v = objectForKey(key);
    if (isNumber(v) || v.metaType().id() == QMetaType::QString)
        return v.toString().trimmed().toDouble();
    return 0;
}

QVariantList UserDefaults::arrayForKey(const QString& key) const
{
    const QVariant v = objectForKey(key);
    return v.metaType().id() == QMetaType::QVariantList ? v.toList() : QVariantList();
}

QVariantMap UserDefaults::dictionaryForKey(const QString& key) const
{
    const QVariant v = objectForKey(key);
    return v.metaType().id() == QMetaType::QVariantMap ? v.toMap() : QVariantMap();
}

// Does not parse text: a date written as a plain string gives an invalid QDateTime.
QDateTime UserDefaults::dateForKey(const QString& key) const
{
    const QVariant v = objectForKey(key);
    return v.metaType().id() == QMetaType::QDateTime ? v.toDateTime() : QDateTime();
}

// Takes a snapshot under the lock and writes it after releasing it, so slow disk work does not
// block readers.
bool UserDefaults::synchronize()
{
    QByteArray bytes;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Tested before the read-only flag, so a suite with nothing to write answers true even
        // when its file may not be replaced.
        if (!m_dirty)
            return true;
        if (m_readOnly)
            return false;
        QJsonObject root;
        for (auto it = m_persistent.cbegin(); it != m_persistent.cend(); ++it)
            root.insert(it.key(), toJson(it.value()));
        bytes = QJsonDocument(root).toJson(QJsonDocument::Indented);
        // Cleared together with the snapshot, not after the write: a change made on another thread
        // during the write sets it again and is picked up by the next call.
        m_dirty = false;
    }
    Paths::ensureFolder(QFileInfo(m_filePath).absolutePath());
    QSaveFile file(m_filePath);
    // QSaveFile writes to a temporary file and replaces the target at commit, so a failure in any
    // of the three steps leaves the previous file as it was.
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    diagnostic(SystemLog::Error, QStringLiteral("UserDefaults: cannot write preferences file \"%1\": %2")
                                     .arg(m_filePath, file.errorString()));
    std::lock_guard<std::mutex> lock(m_mutex);
    // The snapshot did not reach the disk, so the next call must try again.
    m_dirty = true;
    return false;
}

}  // namespace platform
