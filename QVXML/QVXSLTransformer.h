// An XSLT transformer, and the process-wide registry of the configured transformers.
//
// A transformer is described in the preferences by a configuration dictionary (string keys
// below, string values, a key present only when its value is set). The registry holds the
// ordered list and the default transformer, announces changes of its properties
// "transformers" and "defaultTransformer" on `registryObservable()` (will change in the
// order transformers, defaultTransformer; did change in the reverse order), and writes both
// to the preferences.
//
// The kinds: this base class is the external command ("Other (External)");
// QVXSLTransformerLibXSLT is the built-in engine. Transforming (`transformXMLText...`), reading
// configurations back (`transformerWithConfig`, `setTransformersWithConfig`) and following the
// preferences belong to the registry's set-up, which comes with the engines.
//
// Threads: the registry is used on the main thread; a transformer's three values may be read
// from any thread.
#pragma once

#include "platform/PropertyObservable.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <memory>
#include <mutex>
#include <vector>

inline const QString QVXSLTransformerConfigKeyTransformerClass = QStringLiteral("QVXSLTransformerConfigKeyTransformerClass");
inline const QString QVXSLTransformerConfigKeyDisplayName = QStringLiteral("QVXSLTransformerConfigKeyDisplayName");
inline const QString QVXSLTransformerConfigKeyCommandPath = QStringLiteral("QVXSLTransformerConfigKeyCommandPath");
inline const QString QVXSLTransformerConfigKeyArgumentString = QStringLiteral("QVXSLTransformerConfigKeyArgumentString");
inline const QString QVXSLTransformerConfigKeySaxonCDylibPath = QStringLiteral("QVXSLTransformerConfigKeySaxonCDylibPath");
inline const QString QVXSLTransformerConfigKeySaxonJarPath = QStringLiteral("QVXSLTransformerConfigKeySaxonJarPath");
inline const QString QVXSLTransformerConfigKeyAdditionalArgumentString =
    QStringLiteral("QVXSLTransformerConfigKeyAdditionalArgumentString");
// Defined for completeness; no kind writes or reads it.
inline const QString QVXSLTransformerConfigKeyQVSaxonDylibPath = QStringLiteral("QVXSLTransformerConfigKeyQVSaxonDylibPath");

class QVXSLTransformer {
public:
    using List = std::vector<std::shared_ptr<QVXSLTransformer>>;

    // Each value may be null (not set).
    QVXSLTransformer(const QString& displayName, const QString& commandPath, const QString& argumentString);
    QVXSLTransformer(const QVXSLTransformer&) = delete;
    QVXSLTransformer& operator=(const QVXSLTransformer&) = delete;
    virtual ~QVXSLTransformer();

    // A new transformer of this kind holding the three values; never fails.
    static std::shared_ptr<QVXSLTransformer> transformerWithDisplayNameCommandPathArgumentString(
        const QString& displayName, const QString& commandPath, const QString& argumentString);

    // ---- The registry ----------------------------------------------------------------

    // The configured transformers, in order (empty before the registry is first filled).
    static List transformers();
    // Makes `transformers` the configured list (the same objects). The default becomes the
    // member named like the previous default, else the first member, else none. Then the
    // preferences are written (configurations and the default's name). Handing back the list
    // already held only writes the preferences again.
    static void setTransformers(const List& transformers);
    // The default transformer, or null.
    static std::shared_ptr<QVXSLTransformer> defaultTransformer();
    // `config()` of each listed transformer, in order.
    static QVariantList transformerConfigs();
    // Writes the configurations and the default's name (not when there is no default).
    static void updatePreferences();
    static platform::PropertyObservable& registryObservable();

    // ---- One transformer -------------------------------------------------------------

    // The class name under QVXSLTransformerConfigKeyTransformerClass, then the values set.
    virtual QVariantMap config() const;
    // The name stored in configurations ("QVXSLTransformer").
    virtual QString transformerClassName() const;
    // The kind's name for the user ("Other (External)").
    virtual QString transformerTypeDisplayName() const;
    QString description() const { return displayName(); }

    QString displayName() const;
    void setDisplayName(const QString& name);
    QString commandPath() const;
    void setCommandPath(const QString& path);
    QString argumentString() const;
    void setArgumentString(const QString& arguments);

private:
    mutable std::mutex m_mutex;  // guards the three values
    QString m_displayName;
    QString m_commandPath;
    QString m_argumentString;
};
