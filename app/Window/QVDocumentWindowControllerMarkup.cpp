// QVDocumentWindowController: the window's side of its markup exchange — what requests are
// made from, installing results (colours, parse errors) and showing progress.
#include "app/Editor/QVTextView.h"
#include "app/Markup/QVMarkupExchange.h"
#include "app/Window/QVCoordinates.h"
#include "app/Window/QVDocumentWindow.h"
#include "app/Window/QVDocumentWindowController.h"
#include "app/Window/QVDocumentEditHook.h"

#include "QVXML/Markup/QVDocumentCloser.h"
#include "QVXML/Markup/QVXML.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLError.h"

#include <QProgressBar>

void QVDocumentWindowController::textStorageDidReplaceCharacters(platform::TextStorage&,
                                                                 const platform::TextStorageReplacement&)
{
    // Query results name the text before any change.
    xpathQueryDocumentDidChange();
    // The edit hook raises the version and chooses the request (QVDocumentEditHook).
    if (m_textChange > 0)
        return;
    setDocumentEdited(true);
}

void QVDocumentWindowController::emptyMarkedUpRangesCache()
{
    if (m_editHook)
        m_editHook->invalidateMarkedupRangesCache();
}

void QVDocumentWindowController::markupDocumentSynchronously()
{
    if (m_markup)
        m_markup->markupDocumentSynchronously();
}

// --- What requests are made from --------------------------------------------------------------

platform::URL QVDocumentWindowController::documentFileURL() const
{
    return m_documentURL;
}

bool QVDocumentWindowController::hasMarkedText() const
{
    return m_text && m_text->hasMarkedText();
}

bool QVDocumentWindowController::isCompleting() const
{
    return m_text && m_text->isCompleting();
}

platform::Rect QVDocumentWindowController::textViewFrame() const
{
    if (!m_text)
        return {};
    return QVCoordinates::rectFromQt(QRectF(m_text->mapToGlobal(QPoint(0, 0)), QSizeF(m_text->size())));
}

QVXMLRef<QVXMLDocument> QVDocumentWindowController::XMLDocument() const
{
    return m_xml && m_xml->document() ? m_xml->document() : m_emptyDocument;
}

bool QVDocumentWindowController::documentHasDTDOrSchema() const
{
    const auto document = XMLDocument();
    return document && (document->hasDTD() || document->hasSchema());
}

bool QVDocumentWindowController::hasDocumentParseErrors() const
{
    return m_xml && !m_xml->documentParseError().isNull();
}

// --- Installing results -----------------------------------------------------------------------

void QVDocumentWindowController::installMarkupResult(const std::shared_ptr<QVXML>& xml)
{
    if (!xml || !m_text)
        return;
    // A result with parse errors keeps the specification the window had.
    if (!xml->documentParseError().isNull() && xml->document() && m_specification)
        xml->document()->setXMLSpecification(m_specification);
    // The node tags of the result being replaced answer no node from now on, before the
    // closing worker frees its tree: text not yet coloured anew still holds them, and the edit
    // engine treats an edit there as one it cannot handle (QVDocumentEditHook).
    if (m_xml && m_xml != xml)
        QVDocumentEditHook::retireNodeTagsOf(*m_xml);
    // The outline lets go of the old tree before the closing worker frees it.
    setXML(xml);
    // Colours and tags are copied as text comes into view (the visible part and the caret's
    // neighbourhood now); a part whose characters are not the text shown is not copied, and
    // asks for a new markup (QVDocumentEditHook).
    if (m_markup && xml->version() == m_markup->documentVersion())
        m_markup->setFullMarkupRequired(false);
    if (m_editHook) {
        m_editHook->resetAndMarkupRestoreSelection(true, true);
        m_editHook->markupAroundCaret();
    }
    m_text->viewport()->update();
    m_text->updateSelectedNode();
}

void QVDocumentWindowController::setXMLSpecification(const std::shared_ptr<QVXMLSpecification>& specification)
{
    if (specification == m_specification)
        return;
    m_specification = specification;
    if (m_xml && m_xml->document())
        m_xml->document()->setXMLSpecification(specification);
    // The documentation shown was the old grammar's.
    emptyDocumentationCache();
}

void QVDocumentWindowController::setDocumentValidationErrors(const platform::Error& errors)
{
    if (errors == m_validationErrors)
        return;
    m_validationErrors = errors;
    chooseErrors();
}

// --- Progress ---------------------------------------------------------------------------------

void QVDocumentWindowController::displayActivity(double stage, double stages)
{
    if (!m_activity)
        return;
    if (stages == 0) {
        m_activity->hide();
        return;
    }
    if (stages < 0) {
        m_activity->setRange(0, 0);
    } else {
        m_activity->setRange(0, 1000);
        m_activity->setValue(int(1000 * stage / stages));
    }
    m_activity->show();
    // The main thread may stay busy: draw now.
    m_activity->repaint();
}

void QVDocumentWindowController::displayAsynchronousActivity(double stage, double stages)
{
    displayActivity(stage, stages);
}

void QVDocumentWindowController::displaySynchronousActivity(double stage, double stages)
{
    displayActivity(stage, stages);
}

void QVDocumentWindowController::displaySynchronousActivityLabel(const QString& label)
{
    if (m_activity)
        m_activity->setToolTip(label);
}

// --- Teardown ---------------------------------------------------------------------------------

void QVDocumentWindowController::markupExchangeWillShutDown()
{
    if (m_text)
        m_text->setQVDocumentWindowController(nullptr);
}

void QVDocumentWindowController::markupExchangeDidShutDown()
{
    // The outline and the selection let go of the tree before it is freed.
    if (m_XMLDocumentDataSource)
        setXMLDocument(m_emptyDocument);
    if (m_xml) {
        QVDocumentEditHook::retireNodeTagsOf(*m_xml);
        QVDocumentCloser::closeMarkup(std::move(m_xml));
    }
    m_xml.reset();
    m_specification.reset();
}
