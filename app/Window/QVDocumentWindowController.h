// The controller of one document's window. It builds the whole window in code (the interface
// file of the platform it was designed on): a QMainWindow whose central widget splits into
//
//   outline pane | document pane                      (horizontal splitter "_treeDocumentMapSplitView")
//                  ├ header with the path field        (QVHeaderView, gradient 254 → 209 grey)
//                  ├ XPath path strip, 24 points
//                  ├ gutter | text view                (splitter "_lineNumbersDocumentSplitView")
//                  └ messages pane (header + table)    (vertical splitter "_documentMessagesSplitView")
//
// windowDidLoad() runs the set-up: colours and fonts from the markup constants, default pane
// sizes from the preferences, the frame (remembered under "QVDocument", then the preferences'
// "QVDocumentFrame" when not zero), the cascade from the previous document window with its
// clamping to the screen's visible area, and the initial text: the creator's text when given
// (caret at 0), else the new document's XML declaration and an empty line (caret at the end).
// Nothing of the set-up counts as an edit: the undo history is empty and the window is not
// marked modified afterwards.
//
// The window's markup exchange (QVMarkupExchange) runs the markups on the window's markup
// thread and hands each current result back (installMarkupResult): its colours are laid over
// the text, its parse errors listed in the messages pane (validation problems when there are
// none). A user's edit raises the document version and schedules the next markup.
//
// Frames and points of this class are in bottom-left coordinates (QVCoordinates).
//
// Where the members are defined:
//   QVDocumentWindowController.cpp          set-up, frames, cascade, text, commands
//   QVDocumentWindowControllerPanes.cpp     the panes, their sizes and the header
//   QVDocumentWindowControllerAlerts.cpp    alert sheets, temporary messages, utility panels
//   QVDocumentWindowControllerMarkup.cpp    colouring the text and listing parse errors
//   QVDocumentWindowControllerResults.cpp   the markup result, the selected node, errors and status
//   QVDocumentWindowControllerCursor.cpp    gutter highlight, cursor pop-up and the XPath path
//   QVDocumentWindowControllerOutline.cpp   the outline: expansions, selection both ways, widening
//   QVDocumentWindowControllerMessages.cpp  the messages table: rows, heights, going to an error
//   QVDocumentWindowControllerIndent.cpp    indent and wrap settings, their pop-up, inference
//   QVDocumentWindowControllerFormat.cpp    formatting, XHTML conversion, the save panel's choices
//   QVDocumentWindowControllerReload.cpp    resource notifications, reloading the changed file
//   QVDocumentWindowControllerClose.cpp     the window's state saved when it closes
//   QVDocumentEditHook.cpp                  the edit hook and lazy colouring (its own class)
//   QVDocumentWindowControllerSearch.cpp    the search field, its menu and messages, search steps
//   QVDocumentWindowControllerXPathQuery.cpp  the XPath query panel
//   QVDocumentWindowControllerActions.cpp  forwarded commands, go-to panels, message steps, validation
//
// Main thread only, except displayTemporaryMessage (any thread).
#pragma once

#include "QVXML/Model/QVXMLModelTypes.h"
#include "QVXML/Model/QVXMLNodeRef.h"
#include "QVXML/Model/QVXMLStringAttribute.h"
#include "app/Window/QVOutlineViewTracker.h"
#include "app/Editor/QVTextViewWindowController.h"
#include "app/Markup/QVMarkupExchangeDelegate.h"
#include "app/Window/QVCommandTarget.h"
#include "app/Window/QVGotoSpecificationMenuController.h"
#include "app/Window/QVNotificationObservers.h"
#include "platform/AttributedString.h"

#include "app/Window/QVSearchField.h"
#include "app/Window/QVSearchFilter.h"
#include "platform/Colour.h"
#include "platform/Error.h"
#include "platform/Rect.h"
#include "platform/URL.h"
#include "platform/text/TextStorageObserver.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QSplitter;
class QTableView;
class QToolButton;
class QTreeView;
class QVDocument;
class QVDocumentEditHook;
class QAction;

class QVSPreferences;
class QVDocumentWindow;
class QVGutterView;
class QVHeaderView;
class QVMarkupExchange;
class QVMessagesTableModel;
class QVOutlineView;
class QVPathControl;
class QVTableView;
class QVXMLNodeDataSource;
class QVTemporaryMessage;
class QVTextView;
class QVXML;
class QVXMLElement;
class QVXPathQueryPanel;
class QVTimingPanel;
class QWidget;
namespace platform {
class TextBuffer;
}

class QVDocumentWindowController : public QObject,
                                   public QVTextViewWindowController,
                                   public QVCommandTarget,
                                   public QVMarkupExchangeDelegate,
                                   public QVSearchFieldDelegate,
                                   private platform::TextStorageObserver {
    Q_OBJECT

public:
    // The name the window's frame is remembered under.
    static inline const QString FrameName = QStringLiteral("QVDocument");
    // The new document's text.
    static inline const QString UntitledText = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n");
    // How far a new window is set from the previous one (right and down, points).
    static constexpr double CascadeOffset = 22;
    // The frame a window gets when nothing is remembered: its size, its top-left corner this far
    // from the visible area's top-left.
    static constexpr double DefaultWidth = 960;
    static constexpr double DefaultHeight = 720;
    static constexpr double DefaultInset = 40;

    // Without `asynchronousMarkup` the window marks its text up on the main thread (tests).
    explicit QVDocumentWindowController(QObject* parent = nullptr, bool asynchronousMarkup = true);
    ~QVDocumentWindowController() override;

    // --- What the creator hands over before the window loads --------------------------------
    // The document's text; a null text makes a new, untitled document.
    void setFileContents(const QString& contents) { m_fileContents = contents; }
    void setDocumentURL(const platform::URL& url) { m_documentURL = url; }
    const platform::URL& documentURL() const { return m_documentURL; }
    // Shown for a document without a URL ("Untitled").
    void setDisplayName(const QString& name) { m_displayName = name; }
    QString displayName() const { return m_displayName; }

    // --- The window -------------------------------------------------------------------------
    // Built, and windowDidLoad run, on first use.
    QVDocumentWindow* window();
    bool isWindowLoaded() const { return m_window != nullptr; }
    void showWindow();
    // The document window that was active last (or made last), other than none.
    static QVDocumentWindowController* currentDocumentWindowController();
    // The frame remembered under `name` (the zero rect when none) and its writer.
    static platform::Rect frameUsingName(const QString& name);
    static void saveFrameUsingName(const QString& name, const platform::Rect& frame);

    // --- The text ---------------------------------------------------------------------------
    QVTextView* textView() const { return m_text; }
    QString XMLText() const;
    // Replaces the whole text outside undo; the caret goes to 0.
    void setXMLText(const QString& text);
    // Whether the window shows the document as edited.
    bool isDocumentEdited() const;
    void setDocumentEdited(bool edited);

    // --- Colours derived from the preferences -----------------------------------------------
    platform::Colour gutterTextHighlightColour() const;
    platform::Colour messagesTableGridColour() const;

    // --- Panes (QVDocumentWindowControllerPanes.cpp) -----------------------------------------
    bool treeIsVisible() const;
    void setTreeIsVisible(bool visible);
    double treeWidth() const;
    void setTreeWidth(double width);
    bool messagesAreVisible() const;
    void setMessagesAreVisible(bool visible);
    double messagesHeight() const;
    void setMessagesHeight(double height);
    // The map pane stays switched off: only its values are kept.
    bool mapIsVisible() const { return false; }
    void setMapIsVisible(bool) {}
    double mapWidth() const { return m_mapWidth; }
    void setMapWidth(double width) { m_mapWidth = width; }
    quint64 cursorReferenceType() const { return m_cursorReferenceType; }
    void setCursorReferenceType(quint64 type) { m_cursorReferenceType = type; }
    // Puts the document's location (or display name) into the header's path field.
    void updateDocumentHeader();
    QString documentHeaderText() const;
    // " No Messages", " 1 Message", " %lu Messages".
    QString messagesHeader() const;

    // --- Alerts, temporary messages, utility panels (…Alerts.cpp) ----------------------------
    // A critical alert sheet with the default button; an error's description goes into the
    // error box.
    void alertSheetWithMessageTitleDetailsError(const QString& title, const QString& details,
                                                const platform::Error* error);
    // A question sheet: the informative text is the details, the question, or both with an
    // empty line between; `didEnd` gets 1 (default) or 0 (alternate).
    void queryAlertSheetWithMessageTitleDetailsErrorQuestionDefaultButtonAlternateButtonDidEnd(
        const QString& title, const QString& details, const platform::Error* error, const QString& question,
        const QString& defaultButton, const QString& alternateButton, std::function<void(int)> didEnd);
    // The informative text of a query sheet.
    static QString queryInformativeTextForDetailsQuestion(const QString& details, const QString& question);
    // Any thread.
    void displayTemporaryMessage(const QString& message) override;
    QVTemporaryMessage& temporaryMessage() { return *m_temporaryMessage; }
    // Centres the panel over the window, its centre two thirds up the window, at alpha 0.9,
    // and brings it to the front.
    static void showUtilityPanelRelativeTo(QWidget* panel, QWidget* window);

    // --- Markup (…Markup.cpp) ---------------------------------------------------------------
    // Null before the window loads and after it closed.
    QVMarkupExchange* markupExchange() const { return m_markup.get(); }
    // Marks up the current text now on this thread and installs the result.
    void markupDocumentSynchronously();
    // The edit hook and lazy colouring (null before the window loads).
    QVDocumentEditHook* editHook() const { return m_editHook.get(); }
    // The installed markup result (null before the first).
    std::shared_ptr<QVXML> XML() const { return m_xml; }
    // The error record the messages pane lists (null for none): the parse errors, else the
    // validation problems.
    const platform::Error& errors() const { return m_errors; }
    void setErrors(const platform::Error& errors);
    // The messages table's rows: "line:column", the kind and the message of each entry.
    QVMessagesTableModel* messagesModel() const { return m_messagesModel; }

    // --- Indent and wrap settings (…Indent.cpp) ---------------------------------------------
    // The document's own stored settings (a size above 0), handed over before the window
    // loads: the window then keeps them instead of inferring them from the text.
    void setDocumentIndentSettings(qint64 indentSize, bool softTabs)
    {
        m_documentIndentSize = indentSize;
        m_documentSoftTabs = softTabs;
    }
    // The document's own wrapping, kept over the preferences' when the window loads.
    void setDocumentWrapSettings(bool lineWrap, bool wordWrap) { m_documentWrap = std::pair(lineWrap, wordWrap); }
    // The pop-up shows the text view's size, soft tabs and wrapping.
    void synchroniseIndentMenuWithCurrentIndentSettings();
    // Sizes outside 1 to 2147483646 are ignored; with `indent` and soft tabs the whole text is
    // re-indented.
    void setTabSizeIndent(qint64 size, bool indent);
    void setTabSizeIndentIfDifferent(qint64 size, bool indent);
    // With `indent` the whole text is re-indented.
    void setSoftTabsIndent(bool softTabs, bool indent);
    void setSoftTabsIndentIfDifferent(bool softTabs, bool indent);
    void setLineWrapWrapAtWordBoundaries(bool lineWrap, bool wordWrap);
    // Width and soft tabs from the indentation the first 50,000 characters already use; the
    // text itself is not changed.
    void inferIndentSettings();
    void inferIndentSettingsForXMLStringElementLevelOffset(const QString& text, const QVXMLRef<QVXMLElement>& element,
                                                           quint64 levelOffset);
    // A fresh parse of `text` (never the window's own tree); null when nothing could be read.
    QVXMLRef<QVXMLDocument> documentForXMLString(const QString& text) const;
    // The first node from `startingNode` on in document order whose range begins exactly at
    // `location`; null for none.
    static QVXMLRef<QVXMLNode> nodeAtLocationXMLStringDocumentStartingNode(quint64 location, const QString& text,
                                                                           const QVXMLDocument* document,
                                                                           const QVXMLRef<QVXMLNode>& startingNode);
    // The pop-up's size items, "Soft Tabs" and "Other...", and the tab-size window's field.
    void qvIndentSelectionChanged(QObject* sender);
    // The pop-up's three wrap items.
    void qvLineWrappingSelectionChanged(QObject* sender);
    QToolButton* indentPopup() const { return m_indentPopup; }
    QWidget* tabSizeWindow() const { return m_tabSizeWindow; }
    QLineEdit* tabSizeField() const { return m_tabSizeField; }

    // --- Vertical zoom ----------------------------------------------------------------------
    void qvPerformVerticalZoom();
    bool isVerticallyZoomed() const { return m_isVerticallyZoomed; }

    // --- QVTextViewWindowController ----------------------------------------------------------
    void setCursorLocationForIndexLineColumn(quint64 index, quint64 line, quint64 column) override;
    void setSelectedNode(const QVXMLRef<QVXMLNode>& node) override;
    bool tryToPerformWith(const QString& command, QObject* sender) override;
    std::shared_ptr<QVMarkedUpText> markupAttributedString() const override;
    void setSynchronousActivityLabel(const QString& label) override;
    void synchronousActivityDidProgressToStageOf(double stage, double stages) override;
    void disableAutomaticMarkup() override;
    void enableAutomaticMarkup(bool markupNow) override;
    void scheduleDocumentValidationOrSchemaDerivation() override;
    // The text view's clipboard (QVDocumentWindowControllerClipboard.cpp).
    bool markupRangeRestoreSelection(platform::Range range, bool restore) override;
    void installTableCopyKeys();

    // Completion (…Completion.cpp): an installed result without parse errors, every edit since
    // handled in place, automatic markup on.
    bool nodeTreeMatchesText() const override;

    // --- QVMarkupExchangeDelegate -----------------------------------------------------------
    QString markupText() const override { return XMLText(); }
    // The text layer's buffer, shared in chunks: no whole-text copy on the main thread.
    std::optional<platform::TextBuffer> markupTextSnapshot() const override;
    qint64 markupTextLength() const override;
    platform::URL documentFileURL() const override;
    bool isCompleting() const override;
    bool hasMarkedText() const override;
    platform::Rect textViewFrame() const override;
    QVXMLRef<QVXMLDocument> XMLDocument() const override;
    bool documentHasDTDOrSchema() const override;
    bool hasDocumentParseErrors() const override;
    // Lays the result's colours over the text (when it was made for the text shown now) and
    // lists its parse errors.
    void installMarkupResult(const std::shared_ptr<QVXML>& xml) override;
    void setXMLSpecification(const std::shared_ptr<QVXMLSpecification>& specification) override;
    void setDocumentValidationErrors(const platform::Error& errors) override;
    void reloadWebPreview() override;
    void emptyMarkedUpRangesCache() override;
    void displayAsynchronousActivity(double stage, double stages) override;
    void displaySynchronousActivity(double stage, double stages) override;
    void displaySynchronousActivityLabel(const QString& label) override;
    void markupExchangeWillShutDown() override;
    void markupExchangeDidShutDown() override;

    // --- QVCommandTarget ---------------------------------------------------------------------
    bool respondsToCommand(const QString& command) const override;
    bool validateCommand(const QString& command, QAction* item) override;
    void performCommand(const QString& command, QObject* sender) override;

    // Widgets by role, for the menus of the shell and for tests.
    QWidget* documentHeader() const;
    QLabel* documentHeaderDocumentPath() const { return m_documentHeaderDocumentPath; }
    QVGutterView* gutter() const { return m_lineNumbers; }
    // The strip under the header with the names from the root to the node at the caret.
    QVPathControl* xpathControl() const { return m_xpathControl; }
    QVOutlineView* outline() const { return m_outline; }
    QVTableView* messagesTable() const { return m_messagesTable; }
    QToolButton* validationStatus() const { return m_validationStatus; }
    QComboBox* cursorLocation() const { return m_cursorLocation; }

    // --- Markup result and selected node (…Results.cpp) --------------------------------------
    // Installs a result: its document (an empty one when it has none) and its parse errors.
    void setXML(const std::shared_ptr<QVXML>& xml);
    // The tree the outline shows.
    void setXMLDocument(const QVXMLRef<QVXMLDocument>& document);
    // Null when none is selected or its document has gone.
    QVXMLRef<QVXMLNode> selectedNode() const;
    QVXMLRef<QVXMLNode> selectedXPathNode() const;
    QVXMLRef<QVXMLNode> selectedDocumentationNode() const;
    void setSelectedXPathNode(const QVXMLRef<QVXMLNode>& node);
    void refreshSelectedNode();
    void updateOutlineSelection();
    void collapseOutlineIndexPathWhereItBranchesFrom(const QVXMLIndexPath& path, const QVXMLIndexPath& other);
    std::shared_ptr<QVXMLSpecification> XMLSpecification() const { return m_specification; }

    // --- Errors and status (…Results.cpp) ----------------------------------------------------
    const platform::Error& documentParseErrors() const { return m_documentParseErrors; }
    const platform::Error& documentValidationErrors() const { return m_validationErrors; }
    void setDocumentParseErrors(const platform::Error& errors);
    // Chooses the record to show (parse errors win) and sets the status button.
    void chooseErrors();
    // Shows a record made around one error.
    void setError(const platform::Error& error);
    qint64 nextError() const { return m_nextError; }
    void setNextError(qint64 index);
    // Empty, or the one selected entry.
    std::vector<qint64> selectedErrors() const;
    void setSelectedErrors(const std::vector<qint64>& indexes);
    void setSelectedError(qint64 index);
    // Ranges clipped to the text's end.
    std::vector<platform::Range> validateRanges(const std::vector<platform::Range>& ranges) const;
    // Fills in what an entry lacks and drops or replaces download notices (see the .cpp).
    static platform::Error tidiedErrors(const platform::Error& errors);

    // --- Gutter, cursor location, XPath path (…Cursor.cpp) ----------------------------------
    void updateLineNumberDocument();
    // The gutter-text range of the rows of lines `line` to `last` shown, {NotFound, 0} for none.
    static platform::Range gutterHighlightRange(const QString& gutter, quint64 line, quint64 last);
    platform::Range previousLineNumberRange() const { return m_previousLineNumberRange; }
    void qvLineColumnCharacterSelectionChanged();
    void textViewDidChangeSelection();
    void setCurrentXPathForNode(const QVXMLRef<QVXMLNode>& node);
    // Selects the node that the XPath names, then focuses the text.
    void qvXPathControlClicked(const QString& xpath);

    // --- Outline (…Outline.cpp) -------------------------------------------------------------
    QVXMLNodeDataSource* XMLDocumentDataSource() const { return m_XMLDocumentDataSource; }
    QVOutlineViewTracker& manuallyExpandedNodes() { return m_manuallyExpandedNodes; }
    void outlineViewItemDidExpand(const QModelIndex& index);
    void outlineViewItemDidCollapse(const QModelIndex& index);
    void outlineViewSelectionDidChange();
    // The text ranges the selected outline rows stand for (nested rows left out).
    std::vector<platform::Range> textRangesForOutlineSelection() const;
    void cellRequiresExpandedFrame(const QRectF& frame, const QRectF& expandedFrame);
    // An in-place change of a node: its row (its element's, for an attribute) is redrawn.
    void didChangeNode(const QVXMLRef<QVXMLNode>& node);
    // Around an in-place change of a node's children: the outline starts again from the tree,
    // the user's expansions and the caret's row restored (the edit hook forwards these).
    void willChangeChildrenForNode(const QVXMLRef<QVXMLNode>& node);
    void didChangeChildrenForNode(const QVXMLRef<QVXMLNode>& node);

    // --- Messages table (…Messages.cpp) -----------------------------------------------------
    void layoutMessagesTable();
    // Row heights follow the columns' widths. Rows are measured as they come into view (a
    // table of 10,000 entries opens without measuring them all), once per column width; a
    // resize measures again, once per burst of resizes.
    void scheduleMessagesRowHeights();
    void updateMessagesRowHeights();
    double heightOfMessagesRow(qsizetype row) const;
    void showMessages();
    void qvGotoParseError();

    // --- Declarations, documentation, schema derivation (…Specification.cpp, …Derive.cpp) ----
    // Selects the node's range and scrolls it into view; nothing without a range.
    void selectNode(const QVXMLRef<QVXMLNode>& node);
    // The window of the document holding a DTD or schema declaration (this one for a declaration
    // with a range in this text), opened and marked up when it was not open; null for none.
    QVDocumentWindowController* documentForDTDNode(const QVXMLRef<QVXMLNode>& declaration);
    QVDocumentWindowController* documentForSchemaNodeForNode(const QVXMLRef<QVXMLNode>& declaration,
                                                             const QVXMLRef<QVXMLNode>& node);
    // Go to the declaration; answer the window shown (null for none). Failures are told with a
    // temporary message and a beep (not for a DTD attribute without a window).
    QVDocumentWindowController* gotoSpecificationForElement(const QVXMLRef<QVXMLNode>& element);
    QVDocumentWindowController* gotoSpecificationForAttribute(const QVXMLRef<QVXMLNode>& attribute);
    QVDocumentWindowController* gotoSpecificationForNode(const QVXMLRef<QVXMLNode>& node) override;
    QVDocumentWindowController* gotoSpecificationForNodeAtXPath(const QString& xpath);
    // The declaration's text; none when it cannot be found.
    std::optional<platform::AttributedString> specificationForElement(const QVXMLRef<QVXMLNode>& element);
    std::optional<platform::AttributedString> specificationForAttribute(const QVXMLRef<QVXMLNode>& attribute);
    std::optional<platform::AttributedString> specificationForNode(const QVXMLRef<QVXMLNode>& node);
    // The documentation cache, by the node's XPath. A schema's documentation is computed on the
    // documentation queue: a placeholder stands in until it is delivered (any thread) to
    // deliverDocumentationForNode, which stores it on the main thread.
    std::optional<platform::AttributedString> cachedDocumentationForNode(const QVXMLRef<QVXMLNode>& node) const;
    void setDocumentationForNode(const std::optional<platform::AttributedString>& documentation,
                                 const QVXMLRef<QVXMLNode>& node);
    void deliverDocumentationForNode(const std::optional<platform::AttributedString>& documentation,
                                     const QVXMLRef<QVXMLNode>& node);
    std::optional<platform::AttributedString> documentationForNodeWait(const QVXMLRef<QVXMLNode>& node, bool wait);
    std::optional<platform::AttributedString> documentationForNode(const QVXMLRef<QVXMLNode>& node)
    {
        return documentationForNodeWait(node, false);
    }
    std::optional<platform::AttributedString> documentationForSelectedNode();
    // Empties the cache (a new specification, a changed resource) and rebuilds the menu.
    void emptyDocumentationCache();
    // The tooltip shown for the character at `index`: "element://" tooltips over a node become
    // the node's documentation, any other is shown as it is.
    QString textViewWillDisplayToolTipForCharacterAtIndex(const QString& toolTip, quint64 index);
    // "URL", "Element Specification" or "Attribute Specification" after the link at the caret.
    void updateGotoSpecificationOrURLMenuItem(QAction* item);
    // The grammar URLs of the go-to-specification menu.
    platform::URL specificationDocumentURL() const;
    std::optional<platform::URL> primarySpecificationURL() const;
    std::vector<platform::URL> specificationURLs() const;
    QVGotoSpecificationMenuController* gotoSpecificationMenuController() const
    {
        return m_gotoSpecificationMenuController;
    }
    // Derive commands: new unsaved windows (answered), or saved files and the offer to point
    // the document at them.
    std::vector<QVDocumentWindowController*> qvDeriveXMLSchema();
    void qvDeriveAndSaveXMLSchema();
    void didSaveDerivedSchemasWithMainSchemaURL(const platform::URL& url);
    void updateDocumentWithDerivedSchemaAlertDidEnd(int returnCode, const platform::URL& url);
    // The window's title without the edited mark.
    QString windowTitleForMessages() const;
    // The value of xsi:schemaLocation with the location of `namespaceURI` replaced by
    // `location` (or the pair appended); layout between the pairs kept.
    static QString schemaLocationValueWithLocationForNamespace(const QString& value, const QString& namespaceURI,
                                                               const QString& location);

    // --- Document search (…Search.cpp) -----------------------------------------------------
    // The window searches its text with the toolbar's field: plain (case folded) or ICU regex,
    // wrapping, backwards, stopping only in the node kinds the filter allows. The toolbar
    // label and the header's temporary message carry the messages.
    QVSearchField* searchField() const { return m_searchField; }
    QLabel* searchToolbarItem() const { return m_searchToolbarItem; }
    QMenu* searchPopupMenu() const { return m_searchPopupMenu; }
    // The menu's items by role: "regex", "elements", "attributes", "text", "other".
    QAction* searchMenuItem(const QString& role) const;
    QVSearchFilter& searchFilter() { return m_searchFilter; }
    qint32 searchFilterMask() const { return m_searchFilter.searchFilterMask(); }
    void setSearchFilterMask(qint32 mask);
    bool searchUsesRegex() const;
    void setSearchUsesRegex(bool regex);
    int setStateForSearchMenuItem(int state, QAction* item);
    int toggleSearchMenuItem(QAction* item);
    void qvSetRegexSearch();
    void qvSetSearchAttributes();
    void qvSetSearchElements();
    void qvSetSearchText();
    void qvSetSearchOther();
    void updateSearchFilterForToStateDisplayTemporaryMessage(qint32 mask, int state, bool display);
    void updateSearchFilterMessage(bool display);
    void resetSearch(bool display);
    void setSearchStringFromFindPasteboard();
    // The search action: from the field (Return), a menu item (focuses the field only), a key
    // in the field (a QVSearchKeyEvent: "S" backwards, "s" forwards) or another sender.
    void qvSearch(QObject* sender);
    void search(bool backwards);
    void qvCancelSearch(QObject* sender);
    // One search with optional wrap (which reports "Search wrapped."); {NotFound, 0} for none.
    platform::Range searchForStringInStringBackwardsCaseInsensitiveRegexWrapSearchFrom(
        const QString& string, const platform::TextBuffer& text, bool backwards, bool caseInsensitive, bool regex,
        bool wrap, quint64 searchFrom);
    // The same, passing over matches whose first character's node the filter rejects.
    platform::Range searchForStringInStringBackwardsCaseInsensitiveRegexWrapSearchFromUsingFilter(
        const QString& string, const platform::TextBuffer& text, bool backwards, bool caseInsensitive, bool regex,
        bool wrap, quint64 searchFrom, const QVSearchFilter& filter);
    bool searchEnabled() const { return m_searchEnabled; }
    platform::Range initialSearchRange() const { return m_initialSearchRange; }
    platform::Range previousSearchRange() const { return m_previousSearchRange; }
    platform::Range previousMatchRange() const { return m_previousMatchRange; }
    // QVSearchFieldDelegate
    void searchFieldDidBecomeFirstResponder(QVSearchField* field) override;
    bool searchFieldTryToPerformWith(const QString& command, QObject* sender) override;

    // --- The XPath query panel (…XPathQuery.cpp) --------------------------------------------
    // Made on first use, hidden.
    QVXPathQueryPanel* xpathQueryWindow();
    void qvShowHideXPathQuery();
    // Runs the panel's expression on the current markup result's tree, on this thread.
    void qvXPathQuery();
    void qvSelectFirstXPathQueryResult();
    void qvSelectAllXPathQueryResults();
    // Nullopt without node results (none found, scalar results, errors, after an edit).
    const std::optional<QVXMLNodeArray>& xpathQueryResults() const { return m_xpathQueryResults; }
    QVXMLRef<QVXMLDocument> xpathQueryResultsDocument() const { return m_xpathQueryResultsDocument; }
    // An edit drops the results and disables the select buttons.
    void xpathQueryDocumentDidChange();

    // --- The document; formatting, saving, reloading, closing (format52) ----------------------
    // The document the window shows (set by its creator; null in windows made on their own).
    void setDocument(QVDocument* document);
    QVDocument* document() const;

    // (…Format.cpp) Rewrites the whole text formatted, or with `html` converted from HTML to
    // XHTML, as one undo step, re-indented to the window's settings, caret at 0. Answers false
    // with `error` when no text came back (the text is unchanged), true otherwise; strict, an
    // error that came with a text leaves the text alone and is handed back.
    bool formatAllowUndoStrictCheckForMarkupError(bool html, bool allowUndo, bool strict, bool checkForMarkup,
                                                  platform::Error* error);
    void qvFormatStrictCheckForMarkup(bool strict, bool checkForMarkup);
    void qvConvertToXHTMLStrict(bool strict);
    // The save panel's accessory: format, encoding, hidden files.
    bool prepareSavePanel(QFileDialog* panel);
    void configureAccessoryViewForPanel(QFileDialog* panel);
    void qvSetFormat();
    void qvSetFileEncoding();
    void qvSetLineEndings() {}
    QWidget* savePanelAccessoryView();
    QCheckBox* savePanelShowHiddenFiles()
    {
        savePanelAccessoryView();
        return m_savePanelShowHiddenFiles;
    }
    QComboBox* savePanelFormat()
    {
        savePanelAccessoryView();
        return m_savePanelFormat;
    }
    QComboBox* savePanelFileEncoding()
    {
        savePanelAccessoryView();
        return m_savePanelFileEncoding;
    }
    // The encoding of an item title of the encoding pop-up; nothing for another title.
    static std::optional<quint64> encodingForSavePanelTitle(const QString& title);

    // (…Reload.cpp) Set by the document around its own save, so that the change it makes to
    // the file is not taken for another program's.
    bool saveInProgress() const { return m_saveInProgress; }
    void setSaveInProgress(bool inProgress);
    bool isUpdatingDocument() const { return m_updatingDocument; }
    bool URLIsRelevant(const platform::URL& url) const;
    void URLDidDownload(const platform::URL& url);
    void URLCouldNotBeDownloaded(const platform::URL& url);
    void URLDidInvalidate(const platform::URL& url);
    // The watched file at `path` changed, moved or went.
    void pathWasModified(const QString& path);
    void qvReload();
    void reloadDocument();

    // (…Close.cpp) Stores the document's state, or the defaults for new windows.
    void saveStateOnClose();

    // --- Web preview (…WebPreview.cpp): the document's preview, shown and hidden from here --
    bool webPreviewIsVisible() const;
    // Flips the preview, then brings this window to the front with the keyboard.
    void qvToggleWebPreview();

    // --- Word completion and the timing panel (…WordCompletion.cpp, …TimingPanel.cpp) ---------
    // The text view's word completion (QVTextView::completeWord): element names and templates
    // of the siblings, or file paths in an attribute value (relative ones against the
    // document's folder); sorted, *index the item to preselect (-1 for none). A beep for none.
    QStringList textViewCompletionsForPartialWordRangeIndexOfSelectedItem(QVTextView* textView,
                                                                          platform::Range partialWordRange,
                                                                          qint64* index) override;
    // A menu item (or no sender) shows the timing panel; the panel's button runs it.
    void qvTestPerformance(QObject* sender);
    // Made on first use, hidden (a tool window of the document window).
    QVTimingPanel* performanceTestsPanel();

    // --- Keystroke display (…Keystroke.cpp) -------------------------------------------------
    // Sets a cursor-location item's text; one that keeps the widest item's width does not lay
    // the window out again.
    void setCursorLocationItemText(int index, const QString& text);

    // --- Window actions, menu validation (…Actions.cpp) ---------------------------------------
    // The commands the window forwards to its text view (so that they work while the focus is
    // in the outline or the messages), and the go-to operations forwarded the same way.
    static QStringList forwardedTextViewCommands();
    void gotoCharacter(quint64 location);
    void gotoLine(quint64 line);
    void gotoLineColumn(quint64 line, quint64 column);
    void gotoRange(platform::Range range);
    // The go-to panels: sent by a menu item, the panel is shown; by the panel's field (Return),
    // the panel closes and the caret goes there. A character field takes "57" or "{57, 3}".
    void qvGotoCharacter(QObject* sender);
    void qvGotoLine(QObject* sender);
    QWidget* gotoCharacterWindow();
    QLineEdit* gotoCharacterField();
    QWidget* gotoLineWindow();
    QLineEdit* gotoLineField();
    // The sender's title read as "{location, length}" is selected and scrolled into view.
    void qvSelectRange(QObject* sender);
    // The DTD of the current markup result, when it has one.
    void qvSelectDTD();
    // Steps through the messages shown (see …Actions.cpp for the order, wrap and beeps).
    void gotoNextParseError(bool forwards);
    // While off, markup, validation and derivation results are ignored.
    bool fullMarkupEnabled() const;
    void qvToggleFullMarkup();
    // The whole text in the valid-XML font and colour; the record of coloured ranges cleared.
    void removeAllMarkup();
    // Selections restored from a document's state: applied only when they lie within the text.
    void setSelectedRange(platform::Range range);
    void setSelectedRanges(const std::vector<platform::Range>& ranges);
    // Scrolls the text to a rectangle of its own coordinates (y = line * line spacing).
    void setVisibleRect(const platform::Rect& rect);
    // The selected rows of a focused outline or messages table, with their column titles.
    void copySelectedTableRows();
    // The scheme's colours not given with the views' palettes: line highlight, XPath panel
    // (at set-up and after a colour preference changed).
    void applyPreferenceColoursToViews();

    // Reply installs that keep the main thread free (…ResultsAhead.cpp): the node positions filled ahead.
    void installMarkupResultWithNodePositions(const std::shared_ptr<QVXML>& xml,
                                              std::shared_ptr<QVNodeXPathCache> positions) override;

private:
    bool respondsToWindowAction(const QString& command) const;
    // Nullopt for a command of no row of the window's validation table.
    std::optional<bool> validateWindowAction(const QString& command, QAction* item) const;
    bool performWindowAction(const QString& command, QObject* sender);
    void buildGoMenu();
    // The Edit and Insert menus (QVDocumentWindowControllerEditMenus.cpp).
    void buildEditMenus();
    void gotoSingleError(const platform::Error& error);
    QWidget* m_gotoCharacterWindow = nullptr;  // children of the window (tool windows)
    QLineEdit* m_gotoCharacterField = nullptr;
    QWidget* m_gotoLineWindow = nullptr;
    QLineEdit* m_gotoLineField = nullptr;

signals:
    void windowWillClose();
    // An observable value changed: "errors", "messagesHeader", "selectedErrors", "selectedNode",
    // "documentationForSelectedNode", "XMLDocument".
    void didChangeValueForKey(const QString& key);

private:
    friend class QVDocumentEditHook;

    // platform::TextStorageObserver: a change the user made marks the document edited and
    // colours it again shortly.
    void textStorageDidReplaceCharacters(platform::TextStorage& storage,
                                         const platform::TextStorageReplacement& replacement) override;

    void buildWindow();
    QWidget* buildDocumentPane();
    QWidget* buildMessagesPane();
    QWidget* buildOutlinePane();
    void windowDidLoad();
    void applyColoursAndFonts();
    void placeWindow();
    void cascadeFromPreviousWindow(QVDocumentWindowController* previous);
    void loadInitialText();
    void windowDidBecomeKey();
    void handleWindowWillClose();
    void displayActivity(double stage, double stages);
    void updateMessagesHeader();
    // Indent settings (…Indent.cpp): the pop-up in the header, and the settings a loaded window
    // starts with (the preferences', then the document's own or those inferred).
    void buildIndentPopup();
    void applyInitialIndentSettings(bool textGiven);

    // Set before the window loads.
    QString m_fileContents;
    platform::URL m_documentURL;
    QString m_displayName = QStringLiteral("Untitled");

    // The window and its views (children of the window, which this object owns).
    std::unique_ptr<QVDocumentWindow> m_window;
    QVTextView* m_text = nullptr;
    QVGutterView* m_lineNumbers = nullptr;
    QVOutlineView* m_outline = nullptr;
    QVTableView* m_messagesTable = nullptr;
    QVMessagesTableModel* m_messagesModel = nullptr;  // child of this object
    QSplitter* m_treeDocumentMapSplitView = nullptr;
    QSplitter* m_documentMessagesSplitView = nullptr;
    QSplitter* m_lineNumbersDocumentSplitView = nullptr;
    QVHeaderView* m_documentHeader = nullptr;
    QLabel* m_documentHeaderDocumentPath = nullptr;
    QVPathControl* m_xpathControl = nullptr;
    QToolButton* m_messagesHeader = nullptr;
    QWidget* m_messagesHeaderStrip = nullptr;
    QToolButton* m_outlineHeader = nullptr;
    QVTemporaryMessage* m_temporaryMessage = nullptr;  // child of this object

    // Pane state.
    double m_treeWidthWhenVisible = 0;
    double m_messagesHeightWhenVisible = 0;
    double m_mapWidth = 0;
    quint64 m_cursorReferenceType = 0;
    bool m_isVerticallyZoomed = false;
    platform::Rect m_previousFrame;

    // Markup.
    const bool m_asynchronousMarkup;
    std::unique_ptr<QVMarkupExchange> m_markup;
    std::shared_ptr<QVXML> m_xml;
    QVXMLRef<QVXMLDocument> m_emptyDocument;
    std::shared_ptr<QVXMLSpecification> m_specification;
    platform::Error m_errors;
    platform::Error m_validationErrors;
    QProgressBar* m_activity = nullptr;
    int m_textChange = 0;  // above 0 while this object changes the text or its colours

    QVNotificationObservers m_observers;

    // Results: the tree shown, the selected node's links, errors, cursor (…Results.cpp etc.).
    void buildResultViews();
    void applyErrors(const platform::Error& errors);
    void updateStatusButton(int source, qsizetype count);
    void collapseAutoExpandedPath(const QVXMLIndexPath& keepAlong);
    QVXMLRef<QVXMLDocument> m_XMLDocument;
    QVXMLNodeDataSource* m_XMLDocumentDataSource = nullptr;  // child of this object
    QVOutlineViewTracker m_manuallyExpandedNodes;
    std::optional<QVXMLIndexPath> m_autoExpandedNodeIndexPath;
    std::shared_ptr<QVXMLStringAttribute> m_selectedNodeLink;
    std::shared_ptr<QVXMLStringAttribute> m_selectedDocumentationNodeLink;
    std::shared_ptr<QVXMLStringAttribute> m_selectedXPathNodeLink;
    unsigned m_outlineSelectionChange = 0;
    unsigned m_textSelectionChange = 0;
    platform::Error m_documentParseErrors;
    std::optional<platform::Error> m_errorsShown;  // the record given to setErrors, before tidying
    qint64 m_nextError = -1;
    QToolButton* m_validationStatus = nullptr;
    QComboBox* m_cursorLocation = nullptr;
    platform::Range m_previousLineNumberRange{0, 0};
    bool m_outlineWideningPending = false;
    double m_outlineWidth = 0;  // the widest row asked for
    bool m_messagesRowHeightsPending = false;
    std::vector<bool> m_measuredMessagesRows;  // rows measured at the current column widths
    // The gutter rows last found for the caret's lines (found again only when these change).
    struct GutterHighlightShown {
        QString gutter;
        quint64 line = 0;
        quint64 last = 0;
        platform::Range range;
    };
    std::optional<GutterHighlightShown> m_gutterHighlightShown;
    QString m_xpathShown;  // the path the shown path cells were cut from ("" when not cut)

    // Indent settings.
    QToolButton* m_indentPopup = nullptr;  // child of the header
    QMenu* m_indentMenu = nullptr;  // child of the pop-up
    QWidget* m_tabSizeWindow = nullptr;  // child of the window (a tool window)
    QLineEdit* m_tabSizeField = nullptr;
    qint64 m_documentIndentSize = 0;
    std::optional<std::pair<bool, bool>> m_documentWrap;  // line wrap, word wrap
    bool m_documentSoftTabs = true;

    // Declarations, documentation and derivation (…Specification.cpp, …Derive.cpp).
    void buildSpecificationMenus();
    bool respondsToSpecificationCommand(const QString& command) const;
    bool performSpecificationCommand(const QString& command);
    QHash<QString, platform::AttributedString> m_documentationByXPath;
    QVGotoSpecificationMenuController* m_gotoSpecificationMenuController = nullptr;  // child of its menu
    std::unique_ptr<QVGotoSpecificationMenuDelegate> m_gotoSpecificationMenuDelegate;

    // Preferences the window shows (QVDocumentWindowControllerPreferences.cpp): fonts and the
    // scheme's colours applied again, and colours marked up again, when one changes.
    void observePreferences();
    void stopObservingPreferences();
    void preferenceDidChange(const QString& key);
    QVSPreferences* m_observedPreferences = nullptr;  // not owned; preferences outlive windows
    std::vector<quint64> m_preferenceTokens;

    // Search and XPath panel (…Search.cpp, …XPathQuery.cpp).
    void buildSearchViews();
    bool respondsToSearchCommand(const QString& command) const;
    bool performSearchCommand(const QString& command, QObject* sender);
    bool searchFieldIsFirstResponder() const;
    void makeSearchFieldFirstResponder();
    void showSearchMessage(const QString& message);
    void showFoundRange(platform::Range range);
    // The node of a match's first character as the markup result tags it (null before one).
    QVXMLRef<QVXMLNode> nodeForSearchMatchAt(quint64 location) const;
    // The caret's followers (line and column, selected node, path, outline), once, on the next
    // turn of the event loop after a match has been drawn.
    void followFoundRangeLater();
    void selectXPathResultRanges(const std::vector<platform::Range>& ranges);
    bool m_searchEnabled = true;
    platform::Range m_initialSearchRange{0, 0};
    platform::Range m_previousSearchRange{platform::NotFound, 0};
    platform::Range m_previousMatchRange{platform::NotFound, 0};
    QString m_previousSearchString;
    QVSearchFilter m_searchFilter{true};
    QVSearchField* m_searchField = nullptr;  // child of the window's toolbar
    QLabel* m_searchToolbarItem = nullptr;
    QMenu* m_searchPopupMenu = nullptr;  // child of the window
    QAction* m_searchRegex = nullptr;
    QAction* m_searchElements = nullptr;
    QAction* m_searchAttributes = nullptr;
    QAction* m_searchText = nullptr;
    QAction* m_searchOther = nullptr;
    // While a filtered search runs, its many core searches leave only their last message.
    int m_searchMessagesDeferred = 0;
    std::function<void()> m_deferredSearchMessage;
    bool m_foundRangeFollowersPending = false;
    QVXPathQueryPanel* m_xpathQueryWindow = nullptr;  // child of the window (a tool window)
    QVXMLRef<QVXMLDocument> m_xpathQueryResultsDocument;
    std::optional<QVXMLNodeArray> m_xpathQueryResults;

    // format52: the document, the save panel's accessory, reload state.
    bool respondsToFormatCommand(const QString& command) const;
    bool performFormatCommand(const QString& command);
    void buildFormatMenu();
    void observeResourcesAndFile();
    void watchDocumentFileAgain();
    QPointer<QVDocument> m_document;
    QPointer<QWidget> m_savePanelAccessoryView;  // the window's child between panels
    QCheckBox* m_savePanelShowHiddenFiles = nullptr;
    QComboBox* m_savePanelFormat = nullptr;
    QComboBox* m_savePanelFileEncoding = nullptr;
    QComboBox* m_savePanelLineEnding = nullptr;
    bool m_saveInProgress = false;
    bool m_updatingDocument = false;
    QString m_knownFileStamp;  // the file as the window last saw it (see …Reload.cpp)

    // Reply installs (…ResultsAhead.cpp): positions filled ahead for the tree being installed.
    QVNodeXPathCache takeNodePositionsAhead(const QVXMLRef<QVXMLDocument>& document);
    std::shared_ptr<QVNodeXPathCache> m_nodePositionsAhead;
    const QVXMLDocument* m_nodePositionsAheadDocument = nullptr;

    // Last: it goes first, while the text view it is the storage delegate of still exists.
    std::unique_ptr<QVDocumentEditHook> m_editHook;
};
