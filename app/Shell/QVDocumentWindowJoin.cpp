/*
 * Forwards the document's window calls to a controller held through a QPointer, so that they do
 * nothing or return an empty result once the controller is gone. Text needs more care: until the
 * window loads, m_heldText is what a read returns, and afterwards reads and writes go to the
 * controller. Calls that are of use only to a loaded window test isWindowLoaded first, while
 * setSelectedRanges asks for the window itself.
 */
#include "app/Shell/QVDocumentWindowJoin.h"

#include "app/Document/QVDocument.h"
#include "app/Editor/QVTextView.h"
#include "app/Window/QVDocumentWindow.h"
#include "app/Window/QVDocumentWindowController.h"

// Indent settings are passed on only if the document has some, while the wrap settings are passed
// on every time. The document itself is attached last, once the controller has its URL, name and
// settings.
QVDocumentWindowJoin::QVDocumentWindowJoin(QVDocument& document, bool asynchronousMarkup)
    : m_controller(new QVDocumentWindowController(nullptr, asynchronousMarkup))
{
    m_controller->setDocumentURL(document.fileURL());
    m_controller->setDisplayName(document.displayName());
    // The settings stored with the document (a reopened file) win over inference.
    if (document.hasIndentSettings())
        m_controller->setDocumentIndentSettings(document.indentSize(), document.useSoftTabs());
    m_controller->setDocumentWrapSettings(document.lineWrap(), document.wordWrap());

    m_controller->setDocument(&document);
}

QVDocumentWindowJoin::~QVDocumentWindowJoin()
{
    // The document may let go of its controllers while the window is inside its own close.
    if (m_controller)
        m_controller->deleteLater();
}

void QVDocumentWindowJoin::install()
{
    QVDocument::setWindowControllerFactory([](QVDocument& document, bool asynchronousMarkup) {
        return std::make_shared<QVDocumentWindowJoin>(document, asynchronousMarkup);
    });
}

QWidget* QVDocumentWindowJoin::window() const
{
    return m_controller ? m_controller->window() : nullptr;
}

void QVDocumentWindowJoin::close()
{
    if (m_controller && m_controller->isWindowLoaded())
        m_controller->window()->close();
}

void QVDocumentWindowJoin::setFileContents(const QString& text)
{
    m_heldText = text;
    if (m_controller)
        m_controller->setFileContents(text);
}

// m_heldText is not kept up to date by setXMLText after the window has loaded, so it must not be
// read from then on.
QString QVDocumentWindowJoin::XMLText() const
{
    if (!m_controller)
        return QString();
    // Before the window loads, the text handed over is what the document holds.
    return m_controller->isWindowLoaded() ? m_controller->XMLText() : m_heldText;
}

void QVDocumentWindowJoin::setXMLText(const QString& text)
{
    if (!m_controller)
        return;
    // Before loading, the text takes the setFileContents path, which updates m_heldText and the
    // controller together, so that XMLText returns the new text at once.
    if (m_controller->isWindowLoaded())
        m_controller->setXMLText(text);
    else
        setFileContents(text);
}

std::shared_ptr<QVXML> QVDocumentWindowJoin::XML() const
{
    return m_controller ? m_controller->XML() : nullptr;
}

void QVDocumentWindowJoin::setSelectedRanges(const std::vector<platform::Range>& ranges)
{
    // An empty list returns before the window is asked for, so it does not load a window for
    // nothing.
    if (!m_controller || ranges.empty())
        return;
    m_controller->window();  // the text view exists once the window loaded
    m_controller->setSelectedRanges(ranges);
}

void QVDocumentWindowJoin::setVisibleRect(const platform::Rect& rect)
{
    if (m_controller && m_controller->isWindowLoaded())
        m_controller->setVisibleRect(rect);
}

void QVDocumentWindowJoin::updateDocumentHeader()
{
    if (m_controller && m_controller->isWindowLoaded())
        m_controller->updateDocumentHeader();
}

void QVDocumentWindowJoin::makeKeyWindow()
{
    if (m_controller)
        m_controller->showWindow();
}

void QVDocumentWindowJoin::prepareSavePanel(QFileDialog* panel)
{
    if (m_controller)
        m_controller->prepareSavePanel(panel);
}

void QVDocumentWindowJoin::setSaveInProgress(bool inProgress)
{
    if (m_controller)
        m_controller->setSaveInProgress(inProgress);
}
