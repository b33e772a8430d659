// The preferences, resources and derive windows joined to the shell: the catalog's value
// transformer is registered, the derive window opens each derived schema as an untitled,
// edited document and the resources window opens URLs as documents, both through the
// document controller; and the menu items that show the three windows, one action each,
// shared by every document window (File ▸ Preferences..., Window ▸ Resources and Derive
// Schema from Documents...).
//
// Main thread only. One instance for the launch; the seams it installs refuse (with an
// error) once it is gone.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QAction;
class QVDocumentController;
class QWidget;

class QVShellWindows : public QObject {
    Q_OBJECT

public:
    explicit QVShellWindows(QVDocumentController* controller, QObject* parent = nullptr);
    ~QVShellWindows() override;

    // Puts the items into `window`'s menu bar (its File menu, and a Window menu).
    void addToWindow(QWidget* window);

    // The actions of the items.
    void showPreferencesWindow();
    void showResourcesWindow();
    void deriveXMLSchemaForMultipleDocuments();

    QAction* preferencesAction() const { return m_preferences; }
    QAction* resourcesAction() const { return m_resources; }
    QAction* deriveAction() const { return m_derive; }

private:
    QPointer<QVDocumentController> m_controller;
    QAction* m_preferences = nullptr;
    QAction* m_resources = nullptr;
    QAction* m_derive = nullptr;
};
