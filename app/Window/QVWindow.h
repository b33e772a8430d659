// A window that can give the text widget in it the standard edit keys when no menu does: with
// provideEditShortcuts on, a Ctrl key the focused text widget left unhandled is taken here:
// Ctrl+X cut, Ctrl+C copy, Ctrl+V paste, Ctrl+A select all, Ctrl+Z undo, Ctrl+Shift+Z redo.
// The crash-report window switches them on.
//
// Main thread only.
#pragma once

#include <QWidget>

class QVWindow : public QWidget {
    Q_OBJECT

public:
    explicit QVWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::Window);

    bool provideEditShortcuts() const { return m_provideEditShortcuts; }
    void setProvideEditShortcuts(bool provide) { m_provideEditShortcuts = provide; }
    // The key as an edit command of the focused text widget; true when it was one.
    bool performKeyEquivalent(QKeyEvent* event);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_provideEditShortcuts = false;
};
