/*
 * Replaces the text through the document, not through the window controller.
 */
#include "app/Shell/QVEditorDocument.h"

#include "app/Document/QVDocument.h"

void QVEditorDocument::setXMLText(const QString& text)
{
    m_document->setXMLText(text);
}

