/*
 * Holds the application's settings on top of the services library's preferences, from registering
 * defaults to typed reading and writing. The first call of `sharedPreferences` creates the
 * instance, publishes it and only then initializes it. The layout, start-up and recent-list
 * accessors are static and go through `shared()`, while the later ones work on the object itself.
 * Many flags are kept as the texts "YES" and "NO" and rectangles as text, so their getters check
 * the stored type before using a value. Font changes make a round trip: a select method arms the
 * shared font panel with an action, and that action later asks the panel for the converted font
 * and stores it.
 */
#include "app/QVPreferences.h"

#include "QVServices/QVSLog.h"
#include "app/Window/QVAlert.h"
#include "app/QVFontPanel.h"
#include "app/QVSoftwareUpdater.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>

namespace {

// The point size of the platform's small controls, which the user-interface font uses.
constexpr double SmallControlFontSize = 11;

// These exact texts are what `storeYesNo` writes and `yesNoValue` compares with; changing either
// would make values already stored read differently.
const QString Yes = QStringLiteral("YES");
const QString No = QStringLiteral("NO");

// The one instance of the application, kept for the process: loading threads may still read
// the shared preferences during exit.
std::shared_ptr<QVPreferences>& sharedInstance()
{
    static auto* instance = new std::shared_ptr<QVPreferences>;
    return *instance;
}

// The folder the application is installed under (the parent of its executable's folder).
QString installationPrefix()
{
    // `applicationDirPath` needs a living application object, so without one a fixed prefix is
    // used.
    if (!QCoreApplication::instance())
        return QStringLiteral("/usr");
    // `cleanPath` resolves the ".." in the text alone, without following symbolic links:
    // "/opt/q/bin/.." becomes "/opt/q".
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/.."));
}

// The path of the Saxon-C wrapper library shipped with the application.
QString defaultSaxonCDylibPath()
{
    return platform::format("%@/lib/quorvel/QVSaxon/libQVSaxonC.so", installationPrefix());
}

// Frames are registered in the same text form that the frame setters store, because `rectValue`
// accepts only strings.
QString zeroRectText()
{
    return platform::stringFromRect(platform::Rect{});
}

// The log file's path as the user would type it, the home folder written "~".
QString displayedLogFilePath()
{
    const QString path = quorvel_log_file_path();
    const QString home = platform::Paths::home();
    // The added slash keeps a sibling folder from matching: with the home "/home/u", the path
    // "/home/u2/a.log" is left alone. An empty home is excluded, since every absolute path would
    // then match.
    if (!home.isEmpty() && path.startsWith(home + QLatin1Char('/')))
        return QStringLiteral("~") + path.mid(home.size());
    return path;
}

}  // namespace

QVPreferences::QVPreferences() = default;
QVPreferences::~QVPreferences() = default;

// ---- Class set-up ------------------------------------------------------------------------

QVPreferences* QVPreferences::sharedPreferences()
{
    // Set-up fills the slot before it initializes, so a call made from inside `initialize` finds
    // the instance here and does not start a second set-up.
    if (!sharedInstance())
        setUpSharedPreferences(std::make_shared<QVPreferences>());
    return sharedInstance().get();
}

// Makes `preferences` the shared instance of both this class and the services library, then brings
// it into use. The order matters: both slots must be filled before `initialize`, and the defaults
// must be registered before `upgrade` and the run counters and times are handled. The pointer is
// used without a check, so it must not be null.
void QVPreferences::setUpSharedPreferences(std::shared_ptr<QVPreferences> preferences)
{
    QVSPreferences::sharedPreferences();  // the services library's own set-up runs first
    sharedInstance() = preferences;
    // Installed before `initialize`: the catalog and the transformer registry write their
    // defaults through the shared instance.
    QVSPreferences::setSharedPreferences(preferences);
    preferences->initialize();
    preferences->upgrade();
    preferences->updateRunCounters();
    preferences->updateRunTimes();
}

// Appends a fixed suffix to the bundle identifier, so an identifier "a.b" gives the suite
// "a.b.Preferences".
QString QVPreferences::preferencesSuiteName() const
{
    return platform::Paths::bundleIdentifier() + QStringLiteral(".Preferences");
}

// Registers the defaults, the base class's first. The type of each value in the table has to suit
// its reader: keys read through `yesNoValue` need the texts `Yes` or `No`, while those read
// through `boolValue` take a real bool. A bool registered for a `yesNoValue` key would be treated
// as a value of the wrong type, and since the fallback is that same bool, the answer would be NO
// even for true.
void QVPreferences::initialize()
{
    QVSPreferences::initialize();
    registerDefaultFonts();
    registerDefaultColourSchemes();
    registerDefaultCatalog(false);
    registerDefaultTransformers(false);
    defaults().registerDefaults({
        {QVPreferencesVersionKey, QStringLiteral("1.7.2 20151012")},
        {QVUpdateCheckForCuttingEdgeUpdatesKey, false},
        {QVDocumentFrameKey, zeroRectText()},
        {QVDocumentTreeShowKey, Yes},
        {QVDocumentTreeWidthKey, quint64(200)},
        {QVDocumentMapShowKey, Yes},
        {QVDocumentMapWidthKey, quint64(80)},
        {QVDocumentMessagesShowKey, Yes},
        {QVDocumentMessagesHeightKey, quint64(100)},
        {QVDocumentCursorReferenceTypeKey, quint64(0)},
        {QVWebPreviewFrameKey, zeroRectText()},
        {QVWebPreviewShowKey, No},
        {QVNodeInspectorShowKey, Yes},
        {QVDocumentIndentSizeKey, qint64(4)},
        {QVDocumentUseSoftTabsKey, false},
        {QVDocumentLineWrapKey, true},
        {QVDocumentWordWrapKey, false},
        {QVDocumentSearchFilterMaskKey, quint64(15)},  // the four lowest bits
        {QVDocumentSearchUsesRegexKey, true},
        {QVMaxFileSizeKey, qint64(26214400)},  // 25 MiB
        {NodeDisplayNameMaxLengthKey, quint64(0)},
        {SearchFilterMaskKey, quint64(15)},
        {SearchUsesRegexKey, true},
        {QVAutoInitiateAutoCompletionKey, false},
        {QVOpenUntitledDocumentKey, Yes},
        {QVRestoreWorkspaceKey, Yes},
        {XPathWindowAlphaKey, 1.0f},
        {QVXSLTransformersQVSaxonCDylibPathKey, defaultSaxonCDylibPath()},
    });
}

// The comparison is exact and includes alpha, so white at alpha 0.5 does not count, nor does a red
// of 0.999. A missing colour is not white either.
bool QVPreferences::colourIsWhite(const std::optional<platform::Colour>& colour)
{
    return colour && colour->red == 1.0 && colour->green == 1.0 && colour->blue == 1.0 && colour->alpha == 1.0;
}

// ---- Typed reading of the application's keys ---------------------------------------------

bool QVPreferences::yesNoValue(const QString& key) const
{
    const QVariant value = defaults().objectForKey(key);
    // A missing value becomes the empty string here and so reads as NO. Strings are compared
    // exactly: "yes" or "1" is also NO, without a log entry. Only a value of another type goes on
    // to the registered default.
    if (!value.isValid() || value.metaType().id() == QMetaType::QString)
        return value.toString() == Yes;
    const QVariant registered = defaults().registeredDefaults().value(key);
    QVLog(QVLogLevelInformation,
          "preference \"%@\" holds \"%@\" where \"YES\" or \"NO\" belongs; using its default \"%@\"", key,
          platform::describe(value), platform::describe(registered));
    // A key without a registered default yields an invalid variant, which does not equal "YES", so
    // the result is NO.
    return registered == QVariant(Yes);
}

// Stores text and not a bool, because `yesNoValue` would reject a bool as the wrong type and fall
// back to the default.
void QVPreferences::storeYesNo(const QString& property, const QString& key, bool yes)
{
    storeValue(property, key, yes ? Yes : No);
}

// Reads a rectangle kept as text. A value of another type, such as a number, is logged and
// replaced by the registered default, which then goes through the same parser. The stored value
// itself is not corrected, so the next read logs again. A missing value is not logged and reaches
// the parser as an empty string.
platform::Rect QVPreferences::rectValue(const QString& key) const
{
    QVariant value = defaults().objectForKey(key);
    if (value.isValid() && value.metaType().id() != QMetaType::QString) {
        const QVariant registered = defaults().registeredDefaults().value(key);
        QVLog(QVLogLevelInformation,
              "preference \"%@\" holds \"%@\" where a rectangle belongs; using its default \"%@\"", key,
              platform::describe(value), platform::describe(registered));
        value = registered;
    }
    return platform::rectFromString(value.toString());
}

// ---- The layout new document windows start with ------------------------------------------

platform::Rect QVPreferences::documentFrame() { return shared().rectValue(QVDocumentFrameKey); }
void QVPreferences::setDocumentFrame(const platform::Rect& frame)
{
    shared().storeValue(QStringLiteral("documentFrame"), QVDocumentFrameKey, platform::stringFromRect(frame));
}
bool QVPreferences::showDocumentTree() { return shared().yesNoValue(QVDocumentTreeShowKey); }
void QVPreferences::setShowDocumentTree(bool show)
{
    shared().storeYesNo(QStringLiteral("showDocumentTree"), QVDocumentTreeShowKey, show);
}
float QVPreferences::documentTreeWidth() { return static_cast<float>(shared().doubleValue(QVDocumentTreeWidthKey)); }
void QVPreferences::setDocumentTreeWidth(double width)
{
    shared().storeValue(QStringLiteral("documentTreeWidth"), QVDocumentTreeWidthKey, width);
}
bool QVPreferences::showDocumentMap() { return shared().yesNoValue(QVDocumentMapShowKey); }
void QVPreferences::setShowDocumentMap(bool show)
{
    shared().storeYesNo(QStringLiteral("showDocumentMap"), QVDocumentMapShowKey, show);
}
float QVPreferences::documentMapWidth() { return static_cast<float>(shared().doubleValue(QVDocumentMapWidthKey)); }
void QVPreferences::setDocumentMapWidth(double width)
{
    shared().storeValue(QStringLiteral("documentMapWidth"), QVDocumentMapWidthKey, width);
}
bool QVPreferences::showDocumentMessages() { return shared().yesNoValue(QVDocumentMessagesShowKey); }
void QVPreferences::setShowDocumentMessages(bool show)
{
    shared().storeYesNo(QStringLiteral("showDocumentMessages"), QVDocumentMessagesShowKey, show);
}
float QVPreferences::documentMessagesHeight()
{
    return static_cast<float>(shared().doubleValue(QVDocumentMessagesHeightKey));
}
void QVPreferences::setDocumentMessagesHeight(double height)
{
    shared().storeValue(QStringLiteral("documentMessagesHeight"), QVDocumentMessagesHeightKey, height);
}
quint64 QVPreferences::documentCursorReferenceType()
{
    return shared().unsignedValue(QVDocumentCursorReferenceTypeKey);
}
void QVPreferences::setDocumentCursorReferenceType(quint64 type)
{
    shared().storeValue(QStringLiteral("documentCursorReferenceType"), QVDocumentCursorReferenceTypeKey, type);
}
platform::Rect QVPreferences::webPreviewFrame() { return shared().rectValue(QVWebPreviewFrameKey); }
void QVPreferences::setWebPreviewFrame(const platform::Rect& frame)
{
    shared().storeValue(QStringLiteral("webPreviewFrame"), QVWebPreviewFrameKey, platform::stringFromRect(frame));
}
bool QVPreferences::showWebPreview() { return shared().yesNoValue(QVWebPreviewShowKey); }
void QVPreferences::setShowWebPreview(bool show)
{
    shared().storeYesNo(QStringLiteral("showWebPreview"), QVWebPreviewShowKey, show);
}
// The key is built from the inspector's name, so one pair of methods serves any inspector. One for
// which no value is found reads as hidden.
bool QVPreferences::showInspector(const QString& inspector)
{
    return shared().yesNoValue(QVInspectorShowKey(inspector));
}
void QVPreferences::setInspectorShow(const QString& inspector, bool show)
{
    // The property name follows the same pattern as the key: an inspector called "Foo" is reported
    // as "showFooInspector".
    shared().storeYesNo(QStringLiteral("show%1Inspector").arg(inspector), QVInspectorShowKey(inspector), show);
}
bool QVPreferences::showNodeInspector() { return showInspector(QVNodeInspectorName); }
void QVPreferences::setShowNodeInspector(bool show) { setInspectorShow(QVNodeInspectorName, show); }

// ---- Start-up, workspace and recent lists ------------------------------------------------

bool QVPreferences::openUntitledDocument() { return shared().yesNoValue(QVOpenUntitledDocumentKey); }
void QVPreferences::setOpenUntitledDocument(bool open)
{
    shared().storeYesNo(QStringLiteral("openUntitledDocument"), QVOpenUntitledDocumentKey, open);
}
bool QVPreferences::restoreWorkspace() { return shared().yesNoValue(QVRestoreWorkspaceKey); }
void QVPreferences::setRestoreWorkspace(bool restore)
{
    shared().storeYesNo(QStringLiteral("restoreWorkspace"), QVRestoreWorkspaceKey, restore);
}
// The list is handed out unfiltered, unlike `recentTransformations` and `workspaceURLs`, so the
// caller has to cope with entries of an unexpected type.
QVariantList QVPreferences::recentURLs() { return shared().listValue(QVRecentURLsKey); }
void QVPreferences::setRecentURLs(const QVariantList& urls)
{
    shared().storeValue(QStringLiteral("recentURLs"), QVRecentURLsKey, urls);
}

// Keeps the entries that are maps, in their stored order, and leaves out the rest. Only the
// returned copy is filtered; the stored list changes when `setRecentTransformations` is called.
QVariantList QVPreferences::recentTransformations()
{
    QVariantList transformations;
    for (const QVariant& entry : shared().listValue(QVRecentTransformationsKey))
        if (entry.metaType().id() == QMetaType::QVariantMap)
            transformations.append(entry);
    return transformations;
}
void QVPreferences::setRecentTransformations(const QVariantList& transformations)
{
    shared().storeValue(QStringLiteral("recentTransformations"), QVRecentTransformationsKey, transformations);
}
// The table in `initialize` has no entry for this key, so as long as no value is found for it,
// `yesNoValue` answers NO.
bool QVPreferences::showHiddenFiles() { return shared().yesNoValue(QVShowHiddenFilesKey); }
void QVPreferences::setShowHiddenFiles(bool show)
{
    shared().storeYesNo(QStringLiteral("showHiddenFiles"), QVShowHiddenFilesKey, show);
}

// Entries that are not strings are skipped and not converted, so a stray number in the stored list
// does not turn into a URL text.
QStringList QVPreferences::workspaceURLs()
{
    QStringList urls;
    for (const QVariant& entry : shared().listValue(QVWorkspaceURLsKey))
        if (entry.metaType().id() == QMetaType::QString)
            urls << entry.toString();
    return urls;
}
void QVPreferences::setWorkspaceURLs(const QStringList& urls)
{
    // Each string is wrapped in its own variant, since the getter reads a variant list and tests
    // the type of every entry.
    const QVariantList list(urls.begin(), urls.end());
    shared().storeValue(QStringLiteral("workspaceURLs"), QVWorkspaceURLsKey, list);
}

// ---- Instance keys -----------------------------------------------------------------------

qint64 QVPreferences::maxFileSize() const { return integerValue(QVMaxFileSizeKey); }
void QVPreferences::setMaxFileSize(qint64 bytes)
{
    storeValue(QStringLiteral("maxFileSize"), QVMaxFileSizeKey, bytes);
}
float QVPreferences::XPathWindowAlpha() const { return static_cast<float>(doubleValue(XPathWindowAlphaKey)); }
void QVPreferences::setXPathWindowAlpha(float alpha)
{
    storeValue(QStringLiteral("XPathWindowAlpha"), XPathWindowAlphaKey, alpha);
}
// Stored as the unsigned 32-bit value of the mask, so that every mask round-trips.
qint32 QVPreferences::searchFilterMask() const { return static_cast<qint32>(integerValue(SearchFilterMaskKey)); }
// The cast avoids a negative number in the store: a mask of -1 is written as 4294967295, which the
// getter's narrowing turns back into -1. The default 15 is the same in both forms.
void QVPreferences::setSearchFilterMask(qint32 mask)
{
    storeValue(QStringLiteral("searchFilterMask"), SearchFilterMaskKey, static_cast<quint32>(mask));
}
bool QVPreferences::searchUsesRegex() const { return boolValue(SearchUsesRegexKey); }
void QVPreferences::setSearchUsesRegex(bool uses)
{
    storeValue(QStringLiteral("searchUsesRegex"), SearchUsesRegexKey, uses);
}
bool QVPreferences::autoInitiateAutoCompletion() const { return boolValue(QVAutoInitiateAutoCompletionKey); }
void QVPreferences::setAutoInitiateAutoCompletion(bool autoInitiate)
{
    storeValue(QStringLiteral("autoInitiateAutoCompletion"), QVAutoInitiateAutoCompletionKey, autoInitiate);
}
bool QVPreferences::checkForCuttingEdgeUpdates() const { return boolValue(QVUpdateCheckForCuttingEdgeUpdatesKey); }

// Stores the choice first and then points the updater at the matching feed. Each early return
// below leaves the updater's feed as it was, while the stored flag keeps the new value.
void QVPreferences::setCheckForCuttingEdgeUpdates(bool cuttingEdge)
{
    storeValue(QStringLiteral("checkForCuttingEdgeUpdates"), QVUpdateCheckForCuttingEdgeUpdatesKey, cuttingEdge, false);
    // The flag is written even when no feed is configured (always, without an updater), so
    // that the user's choice is not lost.
    autoSynchronise();
    const QString address = QVSoftwareUpdater::feedURLString(cuttingEdge);
    if (address.isNull())
        return;
    const platform::URL feed = platform::URL::URLWithString(address);
    // A null address has already returned quietly. An empty but non-null one is refused here and
    // logged, as is a text for which no URL can be made.
    if (feed.isNull() || address.isEmpty()) {
        QVLog(QVLogLevelInformation, "feed URL string \"%@\" is not a valid URL!", address);
        return;
    }
    // There may be no updater, in which case the stored flag is the only effect.
    if (QVSoftwareUpdater* updater = QVSoftwareUpdater::sharedSoftwareUpdater())
        updater->setFeedURL(feed);
}

// A state remembered for the document takes precedence over the general `lineBreakMode`.
QVSPreferences::LineBreakMode QVPreferences::lineBreakModeForDocumentAtURL(const platform::URL& url) const
{
    DocumentState state;
    // Gives the flag a defined value before the lookup, so a state found without touching it
    // counts as no word wrap.
    state.wordWrap = false;
    if (stateForDocumentURL(url, state))
        return lineBreakModeForWordWrap(&state.wordWrap);
    return lineBreakMode();
}

// ---- Fonts -------------------------------------------------------------------------------

platform::Font QVPreferences::defaultEditorFont() const
{
    if (auto font = platform::Font::fontWithNameSize(QStringLiteral("Lucida Sans Typewriter"), 10))
        return *font;
    if (auto font = platform::Font::fontWithNameSize(QStringLiteral("Menlo"), 10))
        return *font;
    return platform::Font::userFixedPitchFont(11);
}

platform::Font QVPreferences::defaultOutlineFont() const { return platform::Font::systemFont(11); }
platform::Font QVPreferences::defaultUIFont() const { return platform::Font::systemFont(SmallControlFontSize); }

void QVPreferences::registerDefaultFonts()
{
    registerDefaultFontForKey(defaultEditorFont(), QVEditorFontKey);
    registerDefaultFontForKey(defaultOutlineFont(), QVOutlineFontKey);
    registerDefaultFontForKey(defaultUIFont(), QVUIFontKey);
}

// Stores the defaults as explicit choices through the setters. The user-interface font is not
// touched, although `registerDefaultFonts` covers it too.
void QVPreferences::revertToDefaultFonts()
{
    setEditorFont(defaultEditorFont());
    setOutlineFont(defaultOutlineFont());
}

void QVPreferences::qvSelectPreferredEditorFont()
{
    selectPreferredFontForKeyUsingAction(QVEditorFontKey, &QVPreferences::changeEditorFont);
}

void QVPreferences::qvSelectPreferredOutlineFont()
{
    selectPreferredFontForKeyUsingAction(QVOutlineFontKey, &QVPreferences::changeOutlineFont);
}

// Returns as soon as the panel is in front; the font changes later, each time the panel sends its
// action. Both select methods share one panel, so the latest call decides which font a choice goes
// to.
void QVPreferences::selectPreferredFontForKeyUsingAction(const QString& fontKey, FontAction action)
{
    QVFontPanel& panel = QVFontPanel::sharedFontPanel();
    if (const auto font = fontForKey(fontKey))
        panel.setSelectedFontIsMultiple(*font, false);
    // Without an action the panel's default one reaches `changeFont`.
    const FontAction sent = action ? action : &QVPreferences::changeFont;
    // The action keeps a plain `this`, so this object must live for as long as the panel can still
    // send it.
    panel.setAction([this, sent](QVFontPanel& sender) { (this->*sent)(sender); });
    panel.orderFront();
}

void QVPreferences::changeAttributes(QVFontPanel& sender) { changeEditorFont(sender); }

// Reached when a selection was started with a null action; the two select methods above pass their
// own. No font is changed. The log entry is written after the user has closed the alert.
void QVPreferences::changeFont(QVFontPanel&)
{
    QVAlert alert;
    alert.setMessageText(QStringLiteral("Congratulations, you've found a bug!"));
    alert.setInformativeText(
        platform::format("Selector for font panel hasn't been successfully set.\n\nPlease send your %@ file to VELK so "
                         "we can investigate and fix this problem.\n\n",
                         displayedLogFilePath()));
    alert.runModal();
    QVLog(QVLogLevelInformation, "selector for font panel hasn't been successfully set!");
}

// The panel converts the font currently held, so a panel that alters only one trait can keep the
// others. If no editor font can be read, the default serves as the starting point.
void QVPreferences::changeEditorFont(QVFontPanel& sender)
{
    setEditorFont(sender.convertFont(editorFont().value_or(defaultEditorFont())));
}

void QVPreferences::changeOutlineFont(QVFontPanel& sender)
{
    setOutlineFont(sender.convertFont(outlineFont().value_or(defaultOutlineFont())));
}
