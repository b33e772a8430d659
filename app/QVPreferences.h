// The application's preferences: the store of the services library (QVSPreferences) with the
// application's own keys, its registered defaults, the built-in colour schemes and the
// versioned upgrades of older stores. One instance serves the process; its class set-up makes
// it the shared preferences before the application finishes launching.
//
// Where the members are defined:
//   QVPreferences.cpp                 set-up, registered defaults, keys, fonts, update feed
//   QVPreferencesDocumentState.cpp    the state of each document's window
//   QVPreferencesColourSchemes.cpp    the built-in colour schemes
//   QVPreferencesUpgrade.cpp          the versioned upgrades
//
// Yes/no switches are stored as the strings "YES" and "NO": their getters answer true exactly
// for a stored "YES". Rectangles are stored as "{{x, y}, {w, h}}" and ranges as "{loc, len}".
// Every setter synchronises the suite when automatic synchronisation is on.
//
// Bad input: a stored value of the wrong type is logged and read as the registered default
// (or, inside a document's state, as if the entry lacked it).
//
// Thread contract: main thread only.
#pragma once

#include "QVServices/QVSPreferences.h"
#include "app/QVPreferencesKeys.h"
#include "platform/Range.h"
#include "platform/Rect.h"
#include "platform/URL.h"

#include <QStringList>
#include <optional>
#include <vector>

class QVFontPanel;

class QVPreferences : public QVSPreferences {
public:
    // The values of a document window's state (the entry under QVDocumentState). The reader
    // overwrites a value when the entry has it or the value has a global fallback, and
    // leaves the others as the caller set them.
    struct DocumentState {
        platform::Rect frame;
        bool treeIsVisible = false;
        double treeWidth = 0;  // read as a single-precision number
        bool mapIsVisible = false;  // never stored: always read from the global layout
        double mapWidth = 0;        // never stored: always read from the global layout
        bool messagesAreVisible = false;
        double messagesHeight = 0;  // read as a single-precision number
        platform::Rect webPreviewFrame;
        bool webPreviewIsVisible = false;
        std::vector<platform::Range> selectedRanges;
        platform::Rect visibleRect;
        qint64 indentSize = 0;
        bool useSoftTabs = false;
        bool lineWrap = false;
        bool wordWrap = false;
        quint64 cursorReferenceType = 0;
        qint32 searchFilterMask = 0;
        bool searchUsesRegex = false;
    };

    // An action of the font panel, sent to this object.
    using FontAction = void (QVPreferences::*)(QVFontPanel& sender);

    QVPreferences();
    ~QVPreferences() override;

    // ---- Class set-up ------------------------------------------------------------------

    // The application's instance; the first use runs `setUpSharedPreferences` with a new one.
    static QVPreferences* sharedPreferences();
    // The class set-up on `preferences`: makes it the shared preferences of the process (also
    // for QVSPreferences::sharedPreferences), registers the defaults, upgrades an older store
    // and updates the run statistics. Tests call it again to start over with another store.
    static void setUpSharedPreferences(std::shared_ptr<QVPreferences> preferences);

    // The bundle identifier followed by ".Preferences".
    QString preferencesSuiteName() const override;
    // The services library's defaults, then fonts, colour schemes, the built-in catalog, the
    // transformer list (these two are stored, not registered, when absent) and 28 keys.
    void initialize() override;
    // The versioned steps that bring an older store up to date (QVPreferencesUpgrade.cpp).
    void upgrade() override;

    // True when the colour's four components are exactly 1.
    static bool colourIsWhite(const std::optional<platform::Colour>& colour);

    // ---- The layout new document windows start with (class operations) ---------------

    static platform::Rect documentFrame();
    static void setDocumentFrame(const platform::Rect& frame);
    static bool showDocumentTree();
    static void setShowDocumentTree(bool show);
    static float documentTreeWidth();
    static void setDocumentTreeWidth(double width);
    static bool showDocumentMap();
    static void setShowDocumentMap(bool show);
    static float documentMapWidth();
    static void setDocumentMapWidth(double width);
    static bool showDocumentMessages();
    static void setShowDocumentMessages(bool show);
    static float documentMessagesHeight();
    static void setDocumentMessagesHeight(double height);
    static quint64 documentCursorReferenceType();
    static void setDocumentCursorReferenceType(quint64 type);
    static platform::Rect webPreviewFrame();
    static void setWebPreviewFrame(const platform::Rect& frame);
    static bool showWebPreview();
    static void setShowWebPreview(bool show);
    // The inspector of the given name ("Node"): key "QV<name>Inspector.Show".
    static bool showInspector(const QString& inspector);
    static void setInspectorShow(const QString& inspector, bool show);
    static bool showNodeInspector();
    static void setShowNodeInspector(bool show);

    // ---- Start-up, workspace and recent lists (class operations) ---------------------

    static bool openUntitledDocument();
    static void setOpenUntitledDocument(bool open);
    static bool restoreWorkspace();
    static void setRestoreWorkspace(bool restore);
    static QVariantList recentURLs();
    static void setRecentURLs(const QVariantList& urls);
    // Dictionaries kept by the application; entries of other types are left out.
    static QVariantList recentTransformations();
    static void setRecentTransformations(const QVariantList& transformations);
    static bool showHiddenFiles();
    static void setShowHiddenFiles(bool show);
    // Absolute URL strings of the documents open at the last quit, in window order; entries
    // that are not texts are left out.
    static QStringList workspaceURLs();
    static void setWorkspaceURLs(const QStringList& urls);

    // ---- The state of each document's window (QVPreferencesDocumentState.cpp) ---------

    // Looks the document's entry up by its exact absolute URL string and fills `state` from
    // it; answers the entry, or nothing when the document has none (`state` then gets only
    // the global fallbacks).
    static std::optional<QVariantMap> stateForDocumentURL(const platform::URL& url, DocumentState& state);
    // Stores the document's entry (with the time of writing) under its absolute URL string.
    // An entry of the same URL in other letter case is replaced, except for file URLs: file
    // names are case-sensitive here, so another case is another document. A null URL does
    // nothing.
    static void setStateForDocumentURL(const platform::URL& url, const DocumentState& state);
    // Removes the entry stored under exactly this URL; a null URL does nothing.
    static void removeStateForDocumentURL(const platform::URL& url);
    // Removes every key of `dictionary` equal to `key` regardless of letter case.
    static void removeKeysIgnoringCaseFrom(const QString& key, QVariantMap& dictionary);

    // ---- Instance keys -----------------------------------------------------------------

    // Bytes; larger files are opened only after a question.
    qint64 maxFileSize() const;
    void setMaxFileSize(qint64 bytes);
    float XPathWindowAlpha() const;
    void setXPathWindowAlpha(float alpha);
    qint32 searchFilterMask() const;
    void setSearchFilterMask(qint32 mask);
    bool searchUsesRegex() const;
    void setSearchUsesRegex(bool uses);
    bool autoInitiateAutoCompletion() const;
    void setAutoInitiateAutoCompletion(bool autoInitiate);
    bool checkForCuttingEdgeUpdates() const;
    // Stores the flag and hands the matching feed address to the software updater, when both
    // exist; an address that is not a URL is logged and leaves the feed as it was.
    void setCheckForCuttingEdgeUpdates(bool cuttingEdge);

    // The word wrapping of the document's own state when it has one (character wrapping when
    // that lacks the value), else of the global setting.
    LineBreakMode lineBreakModeForDocumentAtURL(const platform::URL& url) const;

    // ---- Fonts -------------------------------------------------------------------------

    // "Lucida Sans Typewriter" 10 pt, else "Menlo" 10 pt, else the user's fixed-pitch font
    // at 11 pt.
    platform::Font defaultEditorFont() const;
    platform::Font defaultOutlineFont() const;
    platform::Font defaultUIFont() const;
    void registerDefaultFonts();
    // The editor and outline fonts; the user-interface font stays.
    void revertToDefaultFonts();

    // Font panel actions of the preferences window.
    void qvSelectPreferredEditorFont();
    void qvSelectPreferredOutlineFont();
    // Selects the key's font in the shared font panel and brings it to the front; the panel
    // then sends `action` (`changeFont` when none).
    void selectPreferredFontForKeyUsingAction(const QString& fontKey, FontAction action);
    void changeAttributes(QVFontPanel& sender);
    // Reached only when the font panel was given no action: tells the user and logs.
    void changeFont(QVFontPanel& sender);
    void changeEditorFont(QVFontPanel& sender);
    void changeOutlineFont(QVFontPanel& sender);

    // ---- Colour schemes (QVPreferencesColourSchemes.cpp) ------------------------------

    QVariantMap quorvelColourScheme() const;
    QVariantMap UmbraColourScheme() const;
    QVariantMap railsDispatchColourScheme() const;
    QVariantMap solarizedColourScheme() const;
    QVariantMap darkSolarizedColourScheme() const;
    // The five, in the order above.
    QVariantList defaultColourSchemes() const;
    // The five as the registered scheme list, the light Solarized one as the current scheme.
    void registerDefaultColourSchemes();
    // Sets the 17 colours of the current scheme to their default colours, announced as one
    // change of the scheme.
    void revertToDefaultColours();
    // Merges the five into the stored schemes: same-named ones are replaced in place, missing
    // ones appended, the user's own schemes kept.
    void revertToDefaultColourSchemes();
    // Announces all 17 colours as changing around the change of the current scheme.
    void setCurrentColourScheme(const QString& name) override;
    // "Copy of Quorvel" with the default colours of 11 keys; the other six read as defaults.
    QVariantMap copyOfDefaultColourScheme() const;

protected:
    // "YES" exactly; a stored value that is not text is logged and the default read instead.
    bool yesNoValue(const QString& key) const;
    void storeYesNo(const QString& property, const QString& key, bool yes);
    platform::Rect rectValue(const QString& key) const;

private:
    static QVPreferences& shared() { return *sharedPreferences(); }

    // Upgrade steps (QVPreferencesUpgrade.cpp).
    void resetStatisticsAndWrapping();
    void copyTextColourToCaretAndXMLColours();
    void copyLineHighlightToGutterColour();
    void fillInGutterTextColours();
    void restoreDocumentSizesAsNumbers();
};
