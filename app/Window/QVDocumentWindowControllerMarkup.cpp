// QVDocumentWindowController: the window's side of its markup exchange — what requests are
// made from, installing results (colours, parse errors) and showing progress.
#include "app/Editor/QVTextView.h"
#include "app/Markup/QVMarkupExchange.h"
#include "app/Window/QVCoordinates.h"
#include "app/Window/QVDocumentWindow.h"
#include "app/Window/QVDocumentWindowController.h"
#include "app/Window/QVDocumentEditHook.h"

#include "QVXML/Markup/QVXML.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLError.h"

#include <QProgressBar>
#include <QStandardItemModel>
#include <QTableView>

void QVDocumentWindowController::textStorageDidReplaceCharacters(platform::TextStorage&,
                                                                 const platform::TextStorageReplacement&)
{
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

std::shared_ptr<QVXMLDocument> QVDocumentWindowController::XMLDocument() const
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
    m_xml = xml;
    // Colours are copied as they come into view (QVDocumentEditHook); a part whose characters
    // are not the text shown is not copied, and asks for a new markup.
    if (m_markup && xml->version() == m_markup->documentVersion())
        m_markup->setFullMarkupRequired(false);
    if (m_editHook)
        m_editHook->resetAndMarkupRestoreSelection(true, true);
    m_text->viewport()->update();
    showErrors();
    m_text->updateSelectedNode();
}

void QVDocumentWindowController::setXMLSpecification(const std::shared_ptr<QVXMLSpecification>& specification)
{
    m_specification = specification;
    if (m_xml && m_xml->document())
        m_xml->document()->setXMLSpecification(specification);
}

void QVDocumentWindowController::setDocumentValidationErrors(const platform::Error& errors)
{
    m_validationErrors = errors;
    showErrors();
}

void QVDocumentWindowController::showErrors()
{
    // Parse errors win over validation problems.
    setErrors(hasDocumentParseErrors() ? m_xml->documentParseError() : m_validationErrors);
}

void QVDocumentWindowController::setErrors(const platform::Error& errors)
{
    m_errors = errors;
    m_messagesModel->removeRows(0, m_messagesModel->rowCount());
    if (!errors.isNull()) {
        for (const QVariant& entry : errors.userInfo.value(QVValidationErrorKeyErrors).toList()) {
            const platform::Error single = entry.value<platform::Error>();
            const qint64 line = single.userInfo.value(QVValidationErrorKeyLine).toLongLong();
            const qint64 column = single.userInfo.value(QVValidationErrorKeyColumn).toLongLong();
            QString place = line > 0 ? QString::number(line) : QString();
            if (line > 0 && column > 0)
                place += QLatin1Char(':') + QString::number(column);
            auto* where = new QStandardItem(place);
            if (line > 0)
                where->setData(line, Qt::UserRole);
            const QString kind = single.userInfo.value(QVValidationErrorKeyKind).toString();
            QString text = single.localizedDescription();
            if (!kind.isEmpty())
                text = kind + QStringLiteral(": ") + text;
            m_messagesModel->appendRow({where, new QStandardItem(text)});
        }
    }
    m_messagesTable->resizeColumnToContents(0);
    updateMessagesHeader();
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
    m_xml.reset();
    m_specification.reset();
}
