// QVDocumentWindowController: the timing panel (how fast the window follows caret moves).
#include "app/Window/QVDocumentWindowController.h"

#include "app/Window/QVDocumentWindow.h"
#include "app/Window/QVTimingPanel.h"

#include <QPushButton>

// The window's direct children are the record of whether a panel exists; the first call builds one
// hidden and connects its button, so the connection is made once per panel.
QVTimingPanel* QVDocumentWindowController::performanceTestsPanel()
{
    QWidget* owner = window();
    if (auto* panel = owner->findChild<QVTimingPanel*>(QString(), Qt::FindDirectChildrenOnly))
        return panel;
    auto* panel = new QVTimingPanel(owner);
    panel->hide();
    connect(panel->runButton(), &QPushButton::clicked, this, [this, panel] { qvTestPerformance(panel->runButton()); });
    return panel;
}

// A call from the panel's own run button times the current text view, if there is one; a null or
// different sender just shows the panel.
void QVDocumentWindowController::qvTestPerformance(QObject* sender)
{
    QVTimingPanel* panel = performanceTestsPanel();
    if (sender && sender == panel->runButton()) {
        if (m_text)
            panel->runWithTextView(*m_text);
        return;
    }
    showUtilityPanelRelativeTo(panel, window());
}
