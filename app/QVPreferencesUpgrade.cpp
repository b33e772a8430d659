// The versioned upgrades: brings a store written by an older release up to date, once.
//
// Each step runs when the stored version (QVSPreferencesVersion) is lower than the step's
// version as plain text, compared code unit by code unit (so "1.10 ..." is lower than
// "1.3 ..."). Afterwards the final version is stored and no step runs again.
#include "app/QVPreferences.h"

#include "QVXML/Catalog/QVCatalog.h"
#include "QVXML/Catalog/QVCatalogPreferences.h"
#include "QVXML/Transform/QVXSLTransformerDefaults.h"

#include <algorithm>
#include <functional>

namespace {

const QString FinalVersion = QStringLiteral("1.7.5 20160101");

bool isLowerVersion(const QString& stored, const QString& step)
{
    return QString::compare(stored, step, Qt::CaseSensitive) < 0;
}

bool sameMapping(const QVCatalogEntry& a, const QVCatalogEntry& b)
{
    return a.catalogEntryType() == b.catalogEntryType() && a.mapFrom() == b.mapFrom()
           && a.URL().absoluteString() == b.URL().absoluteString();
}

// Adds mappings of the built-in catalog, given by their numbers in its order (1 to 16), to the
// shared catalog, each where the catalog does not hold it already: a store with an old
// version but no stored catalog got the whole built-in catalog when its defaults were
// registered, and must not list those mappings twice.
void addBuiltInMappings(std::initializer_list<int> numbers)
{
    const auto builtIn = QVCatalogPreferences::builtInCatalogEntries();
    const std::shared_ptr<QVCatalog> catalog = QVCatalog::sharedCatalog();
    for (int number : numbers) {
        const std::shared_ptr<QVCatalogEntry>& mapping = builtIn.at(static_cast<size_t>(number - 1));
        const QVCatalog::Entries held = catalog->catalog();
        const bool present = std::any_of(held.begin(), held.end(), [&](const auto& entry) {
            return entry && sameMapping(*entry, *mapping);
        });
        if (!present)
            catalog->setCatalogEntryAtIndex(mapping, platform::NotFound);
    }
}

}  // namespace

void QVPreferences::upgrade()
{
    if (!firstRunTime().isValid()) {
        // The first run on this account: nothing to upgrade. Update checks and the sending of
        // the system profile stay off until the user turns them on.
    } else {
        const struct {
            const char* version;
            std::function<void()> run;
        } steps[] = {
            {"0.99 20110101", [this] { resetStatisticsAndWrapping(); }},
            {"1.0.5 20120112", [this] { copyTextColourToCaretAndXMLColours(); }},
            // The XHTML DTDs.
            {"1.1 20120603", [] { addBuiltInMappings({3}); }},
            {"1.1 20120605",
             [this] {
                 copyLineHighlightToGutterColour();
                 addBuiltInMappings({1, 2, 4, 5});  // the property-list and catalog DTDs
                 mergeColourScheme(solarizedColourScheme());
                 mergeColourScheme(darkSolarizedColourScheme());
             }},
            {"1.3 20121222", [this] { restoreDocumentSizesAsNumbers(); }},
            {"1.3.7 20130819",
             [] {
                 addBuiltInMappings({6, 7});
             }},  // DITA
            {"1.3.9 20131212", [this] { QVXSLTransformerDefaults::registerDefaultTransformers(*this, true); }},
            {"1.6.0 20140925",
             [] {
                 addBuiltInMappings({12, 13, 14, 15, 16});
             }},  // XML Schema
            {"1.6.0 20141003", [this] { fillInGutterTextColours(); }},
            {"1.6.9 20150319", [this] { setXPathWindowAlpha(0.9f); }},
            // Users who had chosen the pre-release feed get automatic completion, the others not.
            {"1.7.2 20151012", [this] { setAutoInitiateAutoCompletion(checkForCuttingEdgeUpdates()); }},
            {"1.7.5 20160101",
             [] {
                 addBuiltInMappings({8, 9, 10, 11});
             }},  // DocBook
        };
        // Each step reads the version afresh: the first one stores an early version, so that
        // every later step runs too.
        for (const auto& step : steps)
            if (isLowerVersion(preferencesVersion(), QString::fromLatin1(step.version)))
                step.run();
    }
    // Hands the chosen feed to the updater again.
    setCheckForCuttingEdgeUpdates(checkForCuttingEdgeUpdates());
    setPreferencesVersion(FinalVersion);
    synchronise();
}

void QVPreferences::resetStatisticsAndWrapping()
{
    const QDateTime now = currentDate();
    setFirstRunTime(now);
    setLastRunTime(now);
    setTotalCrashCount(0);
    setTotalRunCount(0);
    setTotalRunDays(0);
    setTotalRunTime(0.0);
    setActiveRunTime(0.0);
    defaults().removeObjectForKey(QVDocumentToolbarConfigurationKey);

    // Line wrapping was once called word wrapping.
    const bool newLineWrap = wordWrap();
    setLineWrap(newLineWrap);
    setWordWrap(false);
    const QVariant stored = defaults().objectForKey(QVDocumentStateKey);
    if (stored.metaType().id() == QMetaType::QVariantMap) {
        QVariantMap states = stored.toMap();
        for (QVariant& state : states) {
            if (state.metaType().id() != QMetaType::QVariantMap)
                continue;
            QVariantMap entry = state.toMap();
            entry.insert(QVDocumentStateLineWrapKey, entry.value(QVDocumentStateWordWrapKey, newLineWrap));
            entry.insert(QVDocumentStateWordWrapKey, false);
            state = entry;
        }
        storeValue(QStringLiteral("documentState"), QVDocumentStateKey, states);
    }
    setPreferencesVersion(QStringLiteral("0.99 20110101"));
}

void QVPreferences::copyTextColourToCaretAndXMLColours()
{
    for (const QVariant& stored : colourSchemes()) {
        QVariantMap scheme = stored.toMap();
        // Without a readable text colour nothing changes (each call logs that).
        const auto text = colourForKeyForColourScheme(schemeKey(QVSchemeColour::Text), scheme);
        for (QVSchemeColour target : {QVSchemeColour::Caret, QVSchemeColour::InvalidXML, QVSchemeColour::ValidXML})
            setColourForKeyForColourScheme(text, schemeKey(target), scheme);
    }
}

void QVPreferences::copyLineHighlightToGutterColour()
{
    for (const QVariant& stored : colourSchemes()) {
        QVariantMap scheme = stored.toMap();
        const auto lineHighlight = colourForKeyForColourScheme(schemeKey(QVSchemeColour::LineHighlight), scheme);
        setColourForKeyForColourScheme(lineHighlight, schemeKey(QVSchemeColour::Gutter), scheme);
    }
}

void QVPreferences::fillInGutterTextColours()
{
    const QString gutterText = schemeKey(QVSchemeColour::GutterText);
    for (const QVariant& stored : colourSchemes()) {
        QVariantMap scheme = stored.toMap();
        if (scheme.contains(gutterText))
            continue;
        if (colourIsWhite(colourForKeyForColourScheme(schemeKey(QVSchemeColour::Background), scheme))) {
            setColourForKeyForColourScheme(platform::Colour::lightGray(), gutterText, scheme);
        } else if (const auto valid = colourForKeyForColourScheme(schemeKey(QVSchemeColour::ValidXML), scheme)) {
            setColourForKeyForColourScheme(valid, gutterText, scheme);
        }
    }
}

void QVPreferences::restoreDocumentSizesAsNumbers()
{
    setDocumentMapWidth(static_cast<double>(unsignedValue(QVDocumentMapWidthKey)));
    setDocumentTreeWidth(static_cast<double>(unsignedValue(QVDocumentTreeWidthKey)));
    setDocumentMessagesHeight(static_cast<double>(unsignedValue(QVDocumentMessagesHeightKey)));
}
