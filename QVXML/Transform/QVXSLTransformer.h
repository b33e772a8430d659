// An XSLT transformer, and the process-wide registry of the configured transformers.
//
// A transformer is described in the preferences by a configuration dictionary (string keys
// below, string values, a key present only when its value is set). The registry holds the
// ordered list and the default transformer, keeps both in the preferences and follows every
// change made there: a write of the preferences comes straight back and rebuilds the list
// from the stored configurations, so after any write the registry holds new transformer
// objects (the default kept by display name) and whatever a configuration does not carry is
// gone. Changes are announced on `registryObservable()` under "transformers" and
// "defaultTransformer", in the order each operation states.
//
// The kinds: this base class is the external command ("Other (External)");
// QVXSLTransformerLibXSLT is the built-in engine, QVXSLTransformerSaxonC the Saxon-C library
// through our wrapper, QVXSLTransformerSaxon Saxon's Java edition (an external command with a
// command line of its own).
//
// The external command: the two texts are written to a work area (QVXSLTransformationWorkArea),
// and the command line runs through "/bin/bash -c" after three exports that name the files:
//   export QVXMLPath="<input.xml>"; export QVXSLPath="<stylesheet.xsl>";
//   export QVResultsPath="<results.xml>"; { <command line>
//   } 1>"<output.log>" 2>"<errors.log>"
// The paths are escaped for the double quotes; the command line is the user's shell text, run
// as a group so that the redirections cover every command of it. A
// non-zero exit status fails the run with the status and the standard error; results.xml,
// when the command wrote one, is handed back in any case (read as XML: mark, first bytes,
// declaration). The log shows the command without its arguments and at most the first 4,096
// characters of each output. The work area is removed on every path; exactly one error comes
// back, a later failure replacing an earlier one (so a true answer may come with an error when
// the result could not be read or the folder not removed).
//
// Where the members are defined: QVXSLTransformer.cpp (one transformer),
// QVXSLTransformerExternal.cpp (the external command), QVXSLTransformerRegistry.cpp (the class
// operations).
//
// Threads: the registry is used on the main thread (changes of the preferences arrive on the
// thread that writes them); its state is locked only so that a stray reader cannot tear it.
// A transformer's three values may be read from any thread.
#pragma once

#include "platform/Error.h"
#include "platform/PropertyObservable.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <memory>
#include <mutex>
#include <vector>

class QVXSLTransformationWorkArea;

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

    // The plain initialiser sets nothing.
    QVXSLTransformer();
    // Each value may be null (not set).
    QVXSLTransformer(const QString& displayName, const QString& commandPath, const QString& argumentString);
    // The display name, command path and argument string of `config`.
    explicit QVXSLTransformer(const QVariantMap& config);
    QVXSLTransformer(const QVXSLTransformer&) = delete;
    QVXSLTransformer& operator=(const QVXSLTransformer&) = delete;
    virtual ~QVXSLTransformer();

    // A new transformer of this kind holding the three values; never fails.
    static std::shared_ptr<QVXSLTransformer> transformerWithDisplayNameCommandPathArgumentString(
        const QString& displayName, const QString& commandPath, const QString& argumentString);
    // A new transformer of the kind named under QVXSLTransformerConfigKeyTransformerClass, made
    // from `config`; null when the key is missing or names no transformer kind.
    static std::shared_ptr<QVXSLTransformer> transformerWithConfig(const QVariantMap& config);

    // ---- The registry ----------------------------------------------------------------

    // Fills the registry from the preferences and starts following them (the shared instance,
    // and its replacement). Only the first call has an effect; every class operation below
    // makes it first.
    static void initialize();

    // The configured transformers, in order (empty before the registry is first filled).
    static List transformers();
    // `setTransformersUpdatePreferences` with true.
    static void setTransformers(const List& transformers);
    // Makes `transformers` the configured list (the same objects). The default becomes the
    // first member named like the previous default, else the first member, else none.
    // Announces will transformers, will defaultTransformer, did defaultTransformer, did
    // transformers. Handing back the list already held changes and announces nothing. Then,
    // when `updatePreferences`, the preferences are written.
    static void setTransformersUpdatePreferences(const List& transformers, bool updatePreferences);
    // `config()` of each listed transformer, in order.
    static QVariantList transformerConfigs();
    // Rebuilds the list from configurations (those naming no kind are left out) without
    // writing the preferences; the default is kept by display name, else the first one.
    static void setTransformersWithConfig(const QVariantList& configs);

    // The default transformer; when there is none, a new built-in transformer is made the
    // default first (and the preferences are written). Null only when that fails.
    static std::shared_ptr<QVXSLTransformer> defaultTransformer();
    // Makes a new built-in transformer the default, writing the preferences.
    static void setDefaultTransformer();
    // `setDefaultTransformerUpdatePreferences` with true.
    static void setDefaultTransformer(const std::shared_ptr<QVXSLTransformer>& transformer);
    // The first listed transformer named `name` becomes the default, without writing the
    // preferences; nothing when none is named so.
    static void setDefaultTransformerWithName(const QString& name);
    // Makes `transformer` the default, appending it to the list when this very object is not
    // listed. Announces will defaultTransformer, will transformers, did transformers, did
    // defaultTransformer; nothing when it is the default already. Writes the preferences when
    // asked, also when nothing changed.
    static void setDefaultTransformerUpdatePreferences(const std::shared_ptr<QVXSLTransformer>& transformer,
                                                      bool updatePreferences);
    // Writes the configurations, then the default's name (not when there is no default).
    static void updatePreferences();

    // Runs the default transformer, without making one: false, and neither out-argument
    // touched, when there is no default.
    static bool defaultTransformXMLTextXMLNameUsingXSLTextXSLNameResultsError(
        const QString& XMLText, const QString& XMLName, const QString& XSLText, const QString& XSLName,
        QString* results, platform::Error* error);

    // A change of the preferences: "transformers" or QVXSLTransformers rebuilds the list from
    // the stored configurations, "defaultTransformer" or QVXSLTransformersDefault picks the
    // stored default by name; anything else is ignored.
    static void observeValueForKeyPath(const QString& keyPath);

    static platform::PropertyObservable& registryObservable();

    // ---- One transformer -------------------------------------------------------------

    // A new transformer of the same kind made from `config()`.
    std::shared_ptr<QVXSLTransformer> copy() const;

    // The class name under QVXSLTransformerConfigKeyTransformerClass, then the values set.
    virtual QVariantMap config() const;
    // The name stored in configurations ("QVXSLTransformer").
    virtual QString transformerClassName() const;
    // The kind's name for the user ("Other (External)").
    virtual QString transformerTypeDisplayName() const;
    QString description() const { return displayName(); }

    // Applies the stylesheet text to the XML text. `results` (may be null) is cleared first and
    // receives the result whenever one was produced, also beside a false answer; `error` (may
    // be null) receives what went wrong. The names stand for the two texts in messages and, for
    // the built-in kind, as the base of relative references. Each kind states its own rules.
    virtual bool transformXMLTextXMLNameUsingXSLTextXSLNameResultsError(const QString& XMLText, const QString& XMLName,
                                                                        const QString& XSLText, const QString& XSLName,
                                                                        QString* results, platform::Error* error);

    // The command line the external kind runs (and the preferences window shows): the command
    // path trimmed of white space and line ends and a blank, then a blank and the trimmed
    // argument string; each part only when its text is not empty. Empty without either.
    virtual QString commandLine() const;
    // The command line as the log shows it: a user's arguments may carry secrets.
    virtual QString loggedCommandLine() const;
    // `text` for use between double quotes in a shell command: \, ", $ and ` escaped, so that
    // it stays one literal word whatever it holds.
    static QString shellDoubleQuoted(const QString& text);

    // Splits an argument string: tokens separated by white space, a token opened by a double
    // (single) quote running to the next one or the end, quotes left out, an empty quoted
    // token adding nothing. Nothing in the system calls it.
    QStringList argumentsForArgumentString(const QString& argumentString) const;

    // The value under `key` of a configuration, null when absent.
    static QString configValue(const QVariantMap& config, const QString& key);

    QString displayName() const;
    void setDisplayName(const QString& name);
    QString commandPath() const;
    void setCommandPath(const QString& path);
    QString argumentString() const;
    void setArgumentString(const QString& arguments);

private:
    bool runCommand(const QVXSLTransformationWorkArea& area, const QString& commandLine, platform::Error* error);
    void readResults(const QVXSLTransformationWorkArea& area, QString* results, platform::Error* error) const;
    void removeWorkArea(QVXSLTransformationWorkArea& area, platform::Error* error) const;

    mutable std::mutex m_mutex;  // guards the three values
    QString m_displayName;
    QString m_commandPath;
    QString m_argumentString;
};
