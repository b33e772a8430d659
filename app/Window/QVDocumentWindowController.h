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
//   QVDocumentEditHook.cpp                  the edit hook and lazy colouring (its own class)
//
// Main thread only, except displayTemporaryMessage (any thread).
#pragma once

#include "QVXML/Model/QVXMLModelTypes.h"
#include "app/Editor/QVTextViewWindowController.h"
#include "app/Markup/QVMarkupExchangeDelegate.h"
#include "app/Window/QVCommandTarget.h"
#include "app/Window/QVNotificationObservers.h"
#include "platform/Colour.h"
#include "platform/Error.h"
#include "platform/Rect.h"
#include "platform/URL.h"
#include "platform/text/TextStorageObserver.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QSplitter;
class QStandardItemModel;
class QTableView;
class QToolButton;
class QTreeView;
class QVDocumentEditHook;
class QVDocumentWindow;
class QVGutterView;
class QVHeaderView;
class QVMarkupExchange;
class QVTemporaryMessage;
class QVTextView;
class QVXML;
class QWidget;

class QVDocumentWindowController : public QObject,
                                   public QVTextViewWindowController,
                                   public QVCommandTarget,
                                   public QVMarkupExchangeDelegate,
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
    void displayTemporaryMessage(const QString& message);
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
    // The messages table's rows: "line:column" and the message of each problem.
    QStandardItemModel* messagesModel() const { return m_messagesModel; }

    // --- Vertical zoom ----------------------------------------------------------------------
    void qvPerformVerticalZoom();
    bool isVerticallyZoomed() const { return m_isVerticallyZoomed; }

    // --- QVTextViewWindowController ----------------------------------------------------------
    void setCursorLocationForIndexLineColumn(quint64 index, quint64 line, quint64 column) override;
    void setSelectedNode(const std::shared_ptr<QVXMLNode>& node) override;

    // --- QVMarkupExchangeDelegate -----------------------------------------------------------
    QString markupText() const override { return XMLText(); }
    platform::URL documentFileURL() const override;
    bool isCompleting() const override;
    bool hasMarkedText() const override { return false; }
    platform::Rect textViewFrame() const override;
    std::shared_ptr<QVXMLDocument> XMLDocument() const override;
    bool documentHasDTDOrSchema() const override;
    bool hasDocumentParseErrors() const override;
    // Lays the result's colours over the text (when it was made for the text shown now) and
    // lists its parse errors.
    void installMarkupResult(const std::shared_ptr<QVXML>& xml) override;
    void setXMLSpecification(const std::shared_ptr<QVXMLSpecification>& specification) override;
    void setDocumentValidationErrors(const platform::Error& errors) override;
    void reloadWebPreview() override {}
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
    QLabel* xpathControl() const { return m_xpathControl; }
    QTreeView* outline() const { return m_outline; }
    QTableView* messagesTable() const { return m_messagesTable; }

signals:
    void windowWillClose();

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
    void showErrors();
    void displayActivity(double stage, double stages);
    void updateMessagesHeader();
    void updatePathStrip(const std::shared_ptr<QVXMLNode>& node);

    // Set before the window loads.
    QString m_fileContents;
    platform::URL m_documentURL;
    QString m_displayName = QStringLiteral("Untitled");

    // The window and its views (children of the window, which this object owns).
    std::unique_ptr<QVDocumentWindow> m_window;
    QVTextView* m_text = nullptr;
    QVGutterView* m_lineNumbers = nullptr;
    QTreeView* m_outline = nullptr;
    QTableView* m_messagesTable = nullptr;
    QStandardItemModel* m_messagesModel = nullptr;
    QSplitter* m_treeDocumentMapSplitView = nullptr;
    QSplitter* m_documentMessagesSplitView = nullptr;
    QSplitter* m_lineNumbersDocumentSplitView = nullptr;
    QVHeaderView* m_documentHeader = nullptr;
    QLabel* m_documentHeaderDocumentPath = nullptr;
    QLabel* m_xpathControl = nullptr;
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
    std::shared_ptr<QVXMLDocument> m_emptyDocument;
    std::shared_ptr<QVXMLSpecification> m_specification;
    platform::Error m_errors;
    platform::Error m_validationErrors;
    QProgressBar* m_activity = nullptr;
    int m_textChange = 0;  // above 0 while this object changes the text or its colours

    QVNotificationObservers m_observers;
    // Last: it goes first, while the text view it is the storage delegate of still exists.
    std::unique_ptr<QVDocumentEditHook> m_editHook;
};
