// The node inspector: the inspector of kind "Node", one per process, showing the selected node
// of the front document window (a comment's text, an element's attributes, a processing
// instruction's pseudo-attributes, a text node's text; documentation when given); before
// anything is selected, the node at the caret, or the root element. Its colours
// follow the current colour scheme: background and caret colours, alternating table rows only
// on a white background.
//
// Main thread only.
#pragma once

#include "QVXML/Model/QVXMLModelTypes.h"
#include "app/Window/QVInspectorWindowController.h"

#include <vector>

class QPlainTextEdit;
class QVDocumentWindowController;
class QStackedWidget;
class QTableWidget;
class QVSPreferences;

class QVNodeInspectorWindowController : public QVInspectorWindowController {
    Q_OBJECT

public:
    QVNodeInspectorWindowController();
    ~QVNodeInspectorWindowController() override;

    // Made on first use; lives until the process ends (or `releaseSharedInspector`, for tests).
    static QVNodeInspectorWindowController* sharedInspector();
    static void releaseSharedInspector();
    static bool hasSharedInspector();

    // Shows `node`'s details (none: an empty page).
    void setNode(const QVXMLNodePtr& node);
    void setDocumentation(const QString& documentation);
    void setColours();
    // Shows the selected node of `controller` (the front document window; may be null) and
    // follows its selection until another one is given.
    void followWindowController(QVDocumentWindowController* controller);

    QPlainTextEdit* commentTextView() const { return m_comment; }
    QTableWidget* elementTableView() const { return m_element; }
    QTableWidget* processingInstructionTableView() const { return m_processingInstruction; }
    QPlainTextEdit* textTextView() const { return m_text; }
    QPlainTextEdit* documentationTextView() const { return m_documentation; }
    // The page now shown: one of the five views above, or the empty page.
    QWidget* currentPage() const;

private:
    void observePreferences();
    void stopObservingPreferences();
    void showSelectionOf(QVDocumentWindowController* controller);
    static QVXMLNodePtr nodeToShowOf(QVDocumentWindowController* controller);

    QStackedWidget* m_pages = nullptr;
    QWidget* m_empty = nullptr;
    QPlainTextEdit* m_comment = nullptr;
    QTableWidget* m_element = nullptr;
    QTableWidget* m_processingInstruction = nullptr;
    QPlainTextEdit* m_text = nullptr;
    QPlainTextEdit* m_documentation = nullptr;
    QVSPreferences* m_observedPreferences = nullptr;
    std::vector<quint64> m_preferenceTokens;
    QPointer<QVDocumentWindowController> m_followed;
    QMetaObject::Connection m_followConnection;
};
