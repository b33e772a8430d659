// QVDocumentWindowController: colouring the text and listing its parse errors. Until the
// window's markup thread takes over, the window marks its text up on the main thread, shortly
// after the user stops typing.
#include "app/Editor/QVTextView.h"
#include "app/Window/QVDocumentWindow.h"
#include "app/Window/QVDocumentWindowController.h"

#include "QVXML/Markup/QVXML.h"
#include "QVXML/Model/QVXMLError.h"

#include <QStandardItemModel>
#include <QTableView>

#include <algorithm>

namespace {

// Seconds to wait after a change: longer for longer texts (length / 500000 s, at most
// 0.25 s), and never below 0.15 s while the markup runs on the main thread.
int markupDelayMilliseconds(quint64 length)
{
    const double seconds = std::clamp(double(length) / 500000.0, 0.15, 0.25);
    return int(seconds * 1000);
}

}  // namespace

void QVDocumentWindowController::textStorageDidReplaceCharacters(platform::TextStorage&,
                                                                 const platform::TextStorageReplacement&)
{
    if (m_textChange > 0)
        return;
    ++m_version;
    setDocumentEdited(true);
    scheduleMarkup();
}

void QVDocumentWindowController::scheduleMarkup()
{
    if (m_text)
        m_markupTimer.start(markupDelayMilliseconds(m_text->textStorage().length()));
}

void QVDocumentWindowController::markupDocumentSynchronously()
{
    if (!m_text)
        return;
    m_markupTimer.stop();
    QVXML result;
    result.markupURLSupplementalDTDVersionVersionCheck(XMLText(), m_documentURL, nullptr, m_version, nullptr);
    installMarkupResult(result);
}

void QVDocumentWindowController::installMarkupResult(const QVXML& result)
{
    const std::shared_ptr<QVMarkedUpText> marked = result.attributedString();
    platform::TextStorage& storage = m_text->textStorage();
    // A result made for another text is stale.
    if (marked && marked->length() == storage.length() && marked->string() == storage.string().toString()) {
        ++m_textChange;
        storage.beginEditing();
        marked->enumerateAttributesInRange(platform::Range{0, marked->length()},
                                           [&storage](platform::Range range, const platform::TextAttributes& attributes) {
                                               storage.setAttributes(attributes, range);
                                           });
        storage.endEditing();
        --m_textChange;
        m_text->viewport()->update();
    }
    setErrors(result.documentParseError());
    m_text->updateSelectedNode();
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
            QString kind = single.userInfo.value(QVValidationErrorKeyKind).toString();
            QString text = single.localizedDescription();
            if (!kind.isEmpty())
                text = kind + QStringLiteral(": ") + text;
            m_messagesModel->appendRow({where, new QStandardItem(text)});
        }
    }
    m_messagesTable->resizeColumnToContents(0);
    updateMessagesHeader();
}
