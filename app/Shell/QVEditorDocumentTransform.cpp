#include "app/Shell/QVEditorDocument.h"

#include "app/Document/QVDocument.h"
#include "app/Window/QVDocumentWindowController.h"

void QVEditorDocument::setXMLText(const QString& text)
{
    m_document->setXMLText(text);
}

void QVEditorDocument::displayTemporaryMessage(const QString& message)
{
    if (QVDocumentWindowController* controller = windowController())
        controller->displayTemporaryMessage(message);
}
