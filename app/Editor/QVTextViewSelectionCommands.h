// The menu commands of the text view's selection, navigation, insertion and commenting parts
// as the command router sees them: one target, a child of the view, that takes the commands
// while the focus is in the view and enables them as the view's state allows.
//
// The window's own select and go-to commands (qvSelectCurrentNode, qvGotoNextNode, ...)
// forward to the view unchanged, so the view takes them here under the window's names.
//
// Main thread only.
#pragma once

#include "app/Window/QVCommandTarget.h"

#include <QObject>

class QVTextView;

class QVTextViewSelectionCommands : public QObject, public QVCommandTarget {
    Q_OBJECT

public:
    // Registers itself with the shared router for `view`, and gives the commands' actions
    // their titles; unregisters when destroyed (with the view).
    explicit QVTextViewSelectionCommands(QVTextView& view);
    ~QVTextViewSelectionCommands() override;

    // Every command this target takes.
    static QStringList commands();

    bool respondsToCommand(const QString& command) const override;
    bool validateCommand(const QString& command, QAction* item) override;
    void performCommand(const QString& command, QObject* sender) override;

private:
    QVTextView& m_view;  // the parent
};
