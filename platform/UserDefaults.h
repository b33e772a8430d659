// A preferences suite: registered defaults under a persistent domain that is stored as JSON
// in $XDG_CONFIG_HOME/quorvel/<suite>.json and written atomically.
//
// Values are QVariants of these types: QString, bool, integers, double, QDateTime,
// QByteArray, QVariantList and QVariantMap (nested freely). A change of a key's effective
// value is announced to the key's observers (PropertyObservable) on the changing thread;
// setting a value equal to the current one announces nothing.
//
// Thread safety: every member may be called from any thread; observers run on the thread
// that made the change, without the internal lock held.
#pragma once

#include "platform/PropertyObservable.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>
#include <mutex>

namespace platform {

class UserDefaults : public PropertyObservable {
public:
    // Reads the suite's file at once. A file that cannot be read or parsed is logged,
    // renamed aside ("<file>.corrupt-<time>") and the suite starts empty.
    explicit UserDefaults(const QString& suiteName);
    // A suite stored in an explicit file (tests).
    UserDefaults(const QString& suiteName, const QString& filePath);

    QString suiteName() const { return m_suiteName; }
    QString filePath() const { return m_filePath; }

    void registerDefaults(const QVariantMap& defaults);
    QVariantMap registeredDefaults() const;

    // The stored value, else the registered one, else an invalid QVariant.
    QVariant objectForKey(const QString& key) const;
    // Only the value stored in the persistent domain.
    QVariant persistentObjectForKey(const QString& key) const;
    QVariantMap persistentDomain() const;
    // Registered defaults overlaid with stored values.
    QVariantMap dictionaryRepresentation() const;

    // An invalid QVariant removes the key.
    void setObjectForKey(const QVariant& value, const QString& key);
    void removeObjectForKey(const QString& key);
    // Replaces the whole persistent domain (upgrades, tests).
    void setPersistentDomain(const QVariantMap& domain);

    // Typed readers with the platform's conversions: numbers and number texts convert to
    // each other; "YES"/"true" (any case) and non-zero numbers are true.
    QString stringForKey(const QString& key) const;
    bool boolForKey(const QString& key) const;
    qint64 integerForKey(const QString& key) const;
    double doubleForKey(const QString& key) const;
    QVariantList arrayForKey(const QString& key) const;
    QVariantMap dictionaryForKey(const QString& key) const;
    QDateTime dateForKey(const QString& key) const;

    void setString(const QString& value, const QString& key) { setObjectForKey(value, key); }
    void setBool(bool value, const QString& key) { setObjectForKey(value, key); }
    void setInteger(qint64 value, const QString& key) { setObjectForKey(value, key); }
    void setDouble(double value, const QString& key) { setObjectForKey(value, key); }

    // Writes the persistent domain when it changed since the last write; answers success.
    // Never writes over a file that could not be read and could not be kept aside.
    bool synchronize();

    // Conversions used by the readers, exposed for callers that hold a raw value.
    static bool isNumber(const QVariant& v);
    static bool boolFromValue(const QVariant& v);

private:
    void load();
    void changeValue(const QString& key, const QVariant& value);

    QString m_suiteName;
    QString m_filePath;
    mutable std::mutex m_mutex;  // guards the three members below
    QVariantMap m_registered;
    QVariantMap m_persistent;
    bool m_dirty = false;
    bool m_readOnly = false;  // the file could not be read nor kept aside
};

}  // namespace platform
