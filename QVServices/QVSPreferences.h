// The preferences store: one process-wide instance over one preferences suite, through
// which every subsystem reads and writes its settings. The application replaces the shared
// instance with its own subclass at start-up.
//
// Where the members are defined:
//   QVSPreferences.cpp              the store, the services library's keys, run statistics, fonts
//   QVSPreferencesColours.cpp       colour texts and colour schemes
//   QVSPreferencesXMLKeys.cpp       the XML library's keys and its 17 scheme colours
// What needs the XML library's classes lives there: the catalog's entries
// (QVXML/Catalog/QVCatalogPreferences) and the default transformers
// (QVXML/Transform/QVXSLTransformerDefaults).
//
// Setters: each stores its value and then synchronises the suite when automatic
// synchronisation is on (`autoSynchronise`), except `setColourSchemes` and what goes through
// it. A setter of a property announces it (will/did change, PropertyObservable) under the
// getter's name, and only when the value really changes.
//
// Reading: a stored value of the wrong type (a text where a number is expected, a list where
// a scheme is expected) is logged and read as the registered default.
//
// Thread contract: written on the main thread; `downloadTimeout` is also read on loading
// threads (the suite is internally locked). The shared instance is replaced only at start-up.
#pragma once

#include "QVServices/QVSPreferencesKeys.h"
#include "platform/Colour.h"
#include "platform/Font.h"
#include "platform/PropertyObservable.h"
#include "platform/UserDefaults.h"

#include <QDateTime>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QAction;

// The 17 colours of a colour scheme, in the order of their announcements.
enum class QVSchemeColour {
    Background,
    Caret,
    Gutter,
    GutterText,
    LineHighlight,
    AttributeName,
    AttributeValue,
    Comment,
    Directive,
    Element,
    NamespaceName,
    NamespaceValue,
    ProcessingInstruction,
    Text,
    ValidXML,
    InvalidXML,
    Completion,
};
inline constexpr int QVSchemeColourCount = 17;

class QVSPreferences : public platform::PropertyObservable {
public:
    // The platform text system's line-break modes.
    enum LineBreakMode { LineBreakByWordWrapping = 0, LineBreakByCharWrapping = 1 };

    // Counting of run time starts now.
    QVSPreferences();
    ~QVSPreferences() override;

    // ---- The store ---------------------------------------------------------------------

    // Never null: the first use makes a base instance (initialize, then upgrade).
    static QVSPreferences* sharedPreferences();
    // Installs `preferences` as the shared instance; the previous one stays alive for threads
    // that may still hold it. Announces "sharedPreferences" on `sharedPreferencesObservable`
    // around the change, so that observers of the old instance can move to the new one.
    static void setSharedPreferences(std::shared_ptr<QVSPreferences> preferences);
    static platform::PropertyObservable& sharedPreferencesObservable();

    // The suite of this class; the application's subclass answers its own.
    virtual QString preferencesSuiteName() const;
    // Writes the shared instance's suite to disk now.
    static void synchronise();
    // `synchronise` when the shared instance's automatic synchronisation is on.
    static void autoSynchronise();

    // Registers the defaults of this class; a subclass calls it first, then its own.
    virtual void initialize();
    // Versioned upgrade steps; nothing here.
    virtual void upgrade() {}

    bool isAutoSynchroniseEnabled() const { return m_autoSynchronise; }
    void setAutoSynchroniseEnabled(bool enabled);

    // The suite behind this instance (opened by the first call, named by preferencesSuiteName).
    platform::UserDefaults& defaults() const;

    // The clock of the run statistics; tests replace it (null restores the system clock).
    static void setCurrentDateSource(std::function<QDateTime()> source);
    static QDateTime currentDate();

    // ---- The services library's keys ---------------------------------------------------

    QString preferencesVersion() const;
    void setPreferencesVersion(const QString& version);

    // Seconds; read on the resource cache's loading threads too.
    double downloadTimeout() const;
    void setDownloadTimeout(double seconds);

    // YES exactly when the stored value is the string "YES".
    static bool unhandledErrorEncounteredOnPreviousInvocation();
    static void setUnhandledErrorEncounteredOnPreviousInvocation(bool encountered);

    // ---- Run statistics (dates are null when absent) -----------------------------------

    QDateTime firstRunTime() const;
    void setFirstRunTime(const QDateTime& date);
    // The first-run date as "yyyy-MM-dd" and "yyyy-MM-dd'T'HH:mm:ssZ" in local time; null
    // without a first-run date.
    QString formattedFirstRunDate() const;
    QString formattedFirstRunTime() const;
    QDateTime lastRunTime() const;
    void setLastRunTime(const QDateTime& date);

    quint64 totalCrashCount() const;
    void setTotalCrashCount(quint64 count);
    quint64 totalRunCount() const;
    void setTotalRunCount(quint64 count);
    quint64 totalRunDays() const;
    void setTotalRunDays(quint64 days);
    double totalRunTime() const;
    void setTotalRunTime(double seconds);
    double activeRunTime() const;
    void setActiveRunTime(double seconds);

    // Once per process: the first-run date when absent, one more run.
    void updateRunCounters();
    // Adds the time since the last update to the total (and active) run time.
    void updateTotalRunTime();
    void updateActiveRunTime();
    // Both updates, the last-run date, and one more run day when the previous last run was on
    // an earlier calendar day (local time).
    void updateRunTimes();
    // Stop and restart counting active time (the application resigns or becomes active).
    void suspendActiveRunTime();
    void resumeActiveRunTime();

    // ---- Fonts by key ------------------------------------------------------------------

    void registerDefaultFontForKey(const platform::Font& font, const QString& key);
    // The stored font; when the system lacks it, the user's name is removed for good and the
    // registered one is tried at the same size. None when that is missing too.
    std::optional<platform::Font> fontForKey(const QString& key);
    void setFontForKey(const platform::Font& font, const QString& key);

    // Toolbar validation of the preferences window: always YES.
    bool validateToolbarItem(QAction* item) const;

    // ---- Colours and colour schemes ----------------------------------------------------
    // An RGBA text is "%f %f %f %f" (red green blue alpha); a null QString means no text.
    // A scheme is a map of "Name" and colour keys to RGBA texts; an empty map means none.

    QVariantMap colourSchemeForName(const QString& name) const;  // exact, case-sensitive
    QVariantMap currentColourScheme() const;
    std::optional<platform::Colour> colourForHex(const QString& hex) const;
    std::optional<platform::Colour> colourForRGBA(const QString& rgba) const;
    std::optional<platform::Colour> colourForKeyForColourScheme(const QString& key, const QVariantMap& scheme) const;
    // Null (with a log line) when there is no colour to express.
    QString RGBAForColor(const std::optional<platform::Colour>& colour) const;
    // Exactly six characters RRGGBB, else null; fields that are not two hex digits read 0.
    static QString RGBAForHex(const QString& hex);
    void registerDefaultRGBAForKey(const QString& rgba, const QString& key);
    void registerDefaultColourForKey(const std::optional<platform::Colour>& colour, const QString& key);
    // Changes `scheme` in place, then merges it into the stored schemes.
    void setRGBAForKeyForColourScheme(const QString& rgba, const QString& key, QVariantMap& scheme);
    void setColourForKeyForColourScheme(const std::optional<platform::Colour>& colour, const QString& key,
                                        QVariantMap& scheme);
    std::optional<platform::Colour> currentColourSchemeColourForKey(const QString& key) const;
    // Nothing changes (a logged line) when the current scheme name names no stored scheme.
    void setCurrentColourSchemeColourForKey(const std::optional<platform::Colour>& colour, const QString& key);

    // Every stored entry that is a scheme; does not synchronise when set.
    QVariantList colourSchemes() const;
    void setColourSchemes(const QVariantList& schemes);
    // Replaces the stored scheme of the same "Name" in its place, or appends it.
    void mergeColourScheme(const QVariantMap& scheme);
    QString currentColourSchemeName() const;
    virtual void setCurrentColourScheme(const QString& name);
    // All keys of `scheme`, named "Copy of <name>".
    QVariantMap copyOfColourScheme(const QVariantMap& scheme) const;

    // ---- The XML library's keys (QVSPreferencesXMLKeys.cpp) ----------------------------

    std::optional<platform::Font> editorFont();
    void setEditorFont(const platform::Font& font);
    std::optional<platform::Font> outlineFont();
    void setOutlineFont(const platform::Font& font);
    std::optional<platform::Font> UIFont();
    void setUIFont(const platform::Font& font);

    qint64 indentSize() const;
    void setIndentSize(qint64 size);
    bool useSoftTabs() const;
    void setUseSoftTabs(bool use);
    bool lineWrap() const;
    void setLineWrap(bool wrap);
    bool wordWrap() const;
    void setWordWrap(bool wrap);
    // Character wrapping for no flag or NO, word wrapping for YES.
    static LineBreakMode lineBreakModeForWordWrap(const bool* wordWrap);
    LineBreakMode lineBreakMode() const;

    platform::Colour defaultBackgroundColour() const;
    platform::Colour defaultCaretColour() const;
    platform::Colour defaultGutterColour() const;
    platform::Colour defaultGutterTextColour() const;
    platform::Colour defaultLineHighlightColour() const;
    platform::Colour defaultAttributeNameColour() const;
    platform::Colour defaultAttributeValueColour() const;
    platform::Colour defaultCommentColor() const;
    platform::Colour defaultDirectiveColor() const;
    platform::Colour defaultElementColor() const;
    platform::Colour defaultNamespaceNameColour() const;
    platform::Colour defaultNamespaceValueColour() const;
    platform::Colour defaultProcessingInstructionColor() const;
    platform::Colour defaultTextColor() const;
    platform::Colour defaultValidXMLColor() const;
    platform::Colour defaultInvalidXMLColor() const;
    platform::Colour defaultCompletionColor() const;

    // The same 17 by their enumeration: the scheme key ("Background"), the observable
    // property ("backgroundColour"), the default colour, the current scheme's colour (the
    // default when it has none) and its setter (valid and invalid XML are set together).
    static QString schemeKey(QVSchemeColour which);
    static QString colourProperty(QVSchemeColour which);
    platform::Colour defaultSchemeColour(QVSchemeColour which) const;
    platform::Colour schemeColour(QVSchemeColour which) const;
    void setSchemeColour(QVSchemeColour which, const std::optional<platform::Colour>& colour);

    platform::Colour backgroundColour() const { return schemeColour(QVSchemeColour::Background); }
    void setBackgroundColour(const platform::Colour& c) { setSchemeColour(QVSchemeColour::Background, c); }
    platform::Colour caretColour() const { return schemeColour(QVSchemeColour::Caret); }
    void setCaretColour(const platform::Colour& c) { setSchemeColour(QVSchemeColour::Caret, c); }
    platform::Colour gutterColour() const { return schemeColour(QVSchemeColour::Gutter); }
    void setGutterColour(const platform::Colour& c) { setSchemeColour(QVSchemeColour::Gutter, c); }
    platform::Colour gutterTextColour() const { return schemeColour(QVSchemeColour::GutterText); }
    void setGutterTextColour(const platform::Colour& c) { setSchemeColour(QVSchemeColour::GutterText, c); }
    platform::Colour lineHighlightColour() const { return schemeColour(QVSchemeColour::LineHighlight); }
    void setLineHighlightColour(const platform::Colour& c) { setSchemeColour(QVSchemeColour::LineHighlight, c); }
    platform::Colour attributeNameColour() const { return schemeColour(QVSchemeColour::AttributeName); }
    void setAttributeNameColour(const platform::Colour& c) { setSchemeColour(QVSchemeColour::AttributeName, c); }
    platform::Colour attributeValueColour() const { return schemeColour(QVSchemeColour::AttributeValue); }
    void setAttributeValueColour(const platform::Colour& c) { setSchemeColour(QVSchemeColour::AttributeValue, c); }
    platform::Colour commentColour() const { return schemeColour(QVSchemeColour::Comment); }
    void setCommentColour(const platform::Colour& c) { setSchemeColour(QVSchemeColour::Comment, c); }
    platform::Colour directiveColour() const { return schemeColour(QVSchemeColour::Directive); }
    void setDirectiveColour(const platform::Colour& c) { setSchemeColour(QVSchemeColour::Directive, c); }
    platform::Colour elementColour() const { return schemeColour(QVSchemeColour::Element); }
    void setElementColour(const platform::Colour& c) { setSchemeColour(QVSchemeColour::Element, c); }
    platform::Colour namespaceNameColour() const { return schemeColour(QVSchemeColour::NamespaceName); }
    void setNamespaceNameColour(const platform::Colour& c) { setSchemeColour(QVSchemeColour::NamespaceName, c); }
    platform::Colour namespaceValueColour() const { return schemeColour(QVSchemeColour::NamespaceValue); }
    void setNamespaceValueColour(const platform::Colour& c) { setSchemeColour(QVSchemeColour::NamespaceValue, c); }
    platform::Colour processingInstructionColour() const { return schemeColour(QVSchemeColour::ProcessingInstruction); }
    void setProcessingInstructionColour(const platform::Colour& c)
    {
        setSchemeColour(QVSchemeColour::ProcessingInstruction, c);
    }
    platform::Colour textColour() const { return schemeColour(QVSchemeColour::Text); }
    void setTextColour(const platform::Colour& c) { setSchemeColour(QVSchemeColour::Text, c); }
    platform::Colour validXMLColour() const { return schemeColour(QVSchemeColour::ValidXML); }
    void setValidXMLColour(const platform::Colour& c) { setSchemeColour(QVSchemeColour::ValidXML, c); }
    platform::Colour invalidXMLColour() const { return schemeColour(QVSchemeColour::InvalidXML); }
    void setInvalidXMLColour(const platform::Colour& c) { setSchemeColour(QVSchemeColour::InvalidXML, c); }
    platform::Colour completionColour() const { return schemeColour(QVSchemeColour::Completion); }
    void setCompletionColour(const platform::Colour& c) { setSchemeColour(QVSchemeColour::Completion, c); }

    // Around a change of the current scheme: "will change" of the 17 colour properties in
    // enumeration order, then, after the change, "did change" in reverse order. The name is
    // not used.
    void willSetCurrentQVXMLColourScheme(const QString& schemeName);
    void didSetCurrentQVXMLColourScheme(const QString& schemeName);

    // The user's catalog as stored under QVCatalog: one dictionary per entry (type, URL, the
    // identifier the type maps from); QVCatalogPreferences reads and writes it as entries.
    QVariantList storedCatalog() const;
    void setStoredCatalog(const QVariantList& entries);
    // Transformer configuration dictionaries, in order.
    QVariantList transformers() const;
    void setTransformers(const QVariantList& configurations);
    // The default transformer's display name.
    QString defaultTransformer() const;
    void setDefaultTransformer(const QString& displayName);
    QString QVSaxonCDylibPath() const;
    void setQVSaxonCDylibPath(const QString& path);

    // 0: the node model chooses the length itself.
    quint64 nodeDisplayNameMaxLength() const;

protected:
    // Readers that check the stored type. A value of another type is logged and the
    // registered default read in its place (and that default's own zero when it is wrong too).
    // Numbers accept number texts, as the platform does; unsigned readers refuse negatives.
    QString stringValue(const QString& key) const;
    bool boolValue(const QString& key) const;
    qint64 integerValue(const QString& key) const;
    quint64 unsignedValue(const QString& key) const;
    double doubleValue(const QString& key) const;
    QDateTime dateValue(const QString& key) const;
    QVariantList listValue(const QString& key) const;
    QVariantMap mapValue(const QString& key) const;

    // Writes `value` under `key`, announcing `property` when the key's effective value
    // changes, then `autoSynchronise` when `synchronise`.
    void storeValue(const QString& property, const QString& key, const QVariant& value, bool synchronise = true);

private:
    enum class ValueKind { String, Bool, Number, Unsigned, Date, List, Map };
    static bool fitsKind(const QVariant& value, ValueKind kind);
    QVariant checkedValue(const QString& key, ValueKind kind) const;

    bool m_autoSynchronise = true;
    QDateTime m_startTime;        // start of the run time not yet added to the total
    QDateTime m_activeStartTime;  // null while the application is inactive
    bool m_updatedRunCounters = false;
    mutable std::once_flag m_defaultsOnce;
    mutable std::unique_ptr<platform::UserDefaults> m_defaults;
};
