// The schema derivation commands of the document window: derived schemas in new unsaved
// windows, or saved beside the document with the offer to point the document at them.
#include "app/Window/QVDocumentWindowController.h"

#include "QVServices/NSURLExtensions.h"
#include "QVServices/QVSLog.h"
#include "QVXML/Grammar/QVXMLSpecification.h"
#include "QVXML/Grammar/QVXMLSpecificationW3XMLSchema.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLElement.h"
#include "app/Editor/QVTextView.h"
#include "app/Window/QVAlert.h"
#include "app/Window/QVDeriveAndSaveSchemas.h"
#include "app/Window/QVDocumentWindow.h"
#include "app/Window/QVWindowDocumentOpener.h"
#include "platform/xml/XMLTypes.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

using platform::URL;

namespace {

// Attributes and declarations are matched against this URI and not against the prefix "xsi", so a
// document that binds the namespace to another prefix is still recognised.
const QString SchemaInstanceNamespace = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");
const QString CouldNotCreateDocumentTitle = QStringLiteral("Could Not Create New Document");

// Tells the window when a save run has written every file; goes with the run.
class SaveRunDelegate : public QObject, public QVDeriveAndSaveSchemasDelegate {
public:
    SaveRunDelegate(QVDocumentWindowController* window, QObject* parent) : QObject(parent), m_window(window) {}
    void didSaveDerivedSchemasWithMainSchemaURL(const URL& url) override
    {
        // The run can end after the window has gone. The QPointer is null by then and the message
        // is dropped.
        if (m_window)
            m_window->didSaveDerivedSchemasWithMainSchemaURL(url);
    }

private:
    QPointer<QVDocumentWindowController> m_window;
};

// Takes percent escapes out of a name for display: "a%20b.xsd" becomes "a b.xsd". When the decoder
// gives back a null string, the title is used as it came, so the caller still has a name.
QString decodedTitle(const QString& title)
{
    const QString decoded = URL::percentDecode(title);
    return decoded.isNull() ? title : decoded;
}

// A relative schema location names a file beside the document.
URL absoluteSchemaURL(const URL& schemaURL, const URL& documentURL)
{
    // A URL with a scheme, a null URL, or any URL in a document without a file comes back
    // unchanged. The result can therefore still be null or relative, and callers have to test for
    // that.
    return !schemaURL.isNull() && schemaURL.scheme().isEmpty() && !documentURL.isNull()
        ? NSURLExtensions::absoluteURLForURLRelativeToURL(schemaURL, documentURL)
        : schemaURL;
}

QString escapedAttributeValue(QString value)
{
    // The ampersand has to be replaced first. In the other order "a<b" would become "a&lt;b" and
    // then "a&amp;lt;b", since the second step would escape the escape. The parameter is a copy,
    // so the caller's string stays as it is.
    return value.replace(QLatin1Char('&'), QLatin1String("&amp;"))
        .replace(QLatin1Char('<'), QLatin1String("&lt;"))
        .replace(QLatin1Char('"'), QLatin1String("&quot;"));
}

}  // namespace

QString QVDocumentWindowController::windowTitleForMessages() const
{
    QString title = m_window ? m_window->windowTitle() : QString();
    // Qt keeps "[*]" in a window title as the place of its modified mark. It would show up as
    // plain characters in a message.
    title.remove(QStringLiteral("[*]"));
    return title.isEmpty() ? m_displayName : title;
}

// --- Derive into new windows ----------------------------------------------------------------

std::vector<QVDocumentWindowController*> QVDocumentWindowController::qvDeriveXMLSchema()
{
    const QString title = windowTitleForMessages();
    const QString text = XMLText();
    // The converter reads past what does not parse and would derive a schema of the rest: a
    // text that does not parse is a failed derivation, told with the parser's reason.
    platform::Error parseError;
    const auto source = QVXMLDocument::documentWithXMLStringOptionsError(text, 0, &parseError);
    const auto specification =
        source ? QVXMLSpecification::XMLSpecificationDerivedForXMLStringSourceDocument(text, source.get()) : nullptr;
    // Two failures meet here. Without a source the text did not parse, and the alert carries the
    // parser's error. With a source the derivation itself gave nothing, so there is no error to
    // pass on.
    if (!specification) {
        QVLog(QVLogLevelInformation, "error creating schema");
        alertSheetWithMessageTitleDetailsError(
            CouldNotCreateDocumentTitle,
            QStringLiteral("Quorvel was unable to create a new document with the schema derived for %1.").arg(title),
            source ? nullptr : &parseError);
        return {};
    }
    std::vector<QVDocumentWindowController*> opened;
    QVDocumentWindowController* mainWindow = nullptr;
    auto urls = specification->schemaURLs().values();
    // Sorting by the URL string gives the windows a fixed order, whatever order the collection
    // hands its URLs out in. The returned vector keeps that order.
    std::sort(urls.begin(), urls.end(),
              [](const URL& a, const URL& b) { return a.absoluteString() < b.absoluteString(); });
    for (const URL& url : urls) {
        const auto schema = specification->schemaDocumentAtURL(url);
        const QString schemaText = schema ? schema->XMLStringWithOptions(platform::XMLNodeOptions::PreserveAll
                                                                         | platform::XMLNodeOptions::PrettyPrint)
                                          : QString();
        // A URL without a schema document and a schema that serialises to nothing both end here as
        // empty text. The alert is shown and the loop goes on, so one bad sub-schema does not cost
        // the user the others.
        if (schemaText.isEmpty()) {
            alertSheetWithMessageTitleDetailsError(
                CouldNotCreateDocumentTitle, QStringLiteral("Quorvel was unable to derive a schema for %1.").arg(title), nullptr);
            continue;
        }
        const bool isMain = NSURLExtensions::isEquivalentTo(specification->schemaURL(), url);
        // Both places of the sub-schema title are filled by one arg() call, so a "%2" inside the
        // document's title is not taken for a placeholder. Decoding comes last and covers the
        // whole title: a sub-schema "my%20types.xsd" reads as "my types.xsd".
        const QString windowTitle = decodedTitle(
            isMain ? QStringLiteral("[Schema derived for %1]").arg(title)
                   : QStringLiteral("[Sub-schema derived for %1 - %2]").arg(title, url.lastPathComponent()));
        platform::Error error;
        QVDocumentWindowController* window = QVWindowDocumentOpener::openUntitled(windowTitle, &error);
        if (!window) {
            alertSheetWithMessageTitleDetailsError(
                CouldNotCreateDocumentTitle,
                QStringLiteral("Quorvel was unable to create a new document with the schema derived for %1.")
                    .arg(title),
                &error);
            continue;
        }
        window->setXMLText(schemaText);
        // Set after the text, because the derived schema exists only in this window so far and
        // must count as unsaved.
        window->setDocumentEdited(true);
        window->showWindow();
        if (isMain)
            mainWindow = window;
        opened.push_back(window);
    }
    // Windows open in URL order, so a sub-schema may have come up on top of the main schema. The
    // main one is brought forward after the loop; it is null if its text was empty or its window
    // could not be opened.
    if (mainWindow) {
        mainWindow->window()->raise();
        mainWindow->window()->activateWindow();
    }
    return opened;
}

// --- Derive and save ------------------------------------------------------------------------

void QVDocumentWindowController::qvDeriveAndSaveXMLSchema()
{
    // The suggested name starts from the document and gives way to the schema the document already
    // names. "order.v2.xml" gives "order.v2.xsd", as completeBaseName() cuts just the last suffix;
    // if the document points at "types/po.xsd", the name becomes "po.xsd".
    const URL fileURL = documentFileURL();
    QString fileName;
    if (fileURL.isFileURL())
        fileName = QFileInfo(decodedTitle(fileURL.lastPathComponent())).completeBaseName();
    else
        fileName = windowTitleForMessages();
    fileName += QStringLiteral(".xsd");
    const URL schemaURL = absoluteSchemaURL(XMLDocument()->schemaURL(), fileURL);
    const QString schemaFileName = schemaURL.isNull() ? QString() : decodedTitle(schemaURL.lastPathComponent());
    if (!schemaFileName.isEmpty())
        fileName = schemaFileName;
    // An existing schema is suggested in its own place when it is a local file. One on a server
    // lends its file name alone, and the suggestion then lies in the home directory, as it does
    // for a document with no schema.
    const URL suggested = schemaURL.isFileURL() && !schemaFileName.isEmpty()
        ? schemaURL
        : URL::fileURLWithPath(QDir(QDir::homePath()).absoluteFilePath(fileName));
    // The run tells this window at its end through a delegate that goes with the run.
    auto* delegate = new SaveRunDelegate(this, nullptr);
    QVDeriveAndSaveSchemas* run =
        QVDeriveAndSaveSchemas::deriveAndSaveXMLSchemasForXMLSuggestedMainSchemaURLWindowDelegate(
            XMLText(), suggested.absoluteURL(), window(), delegate, windowTitleForMessages());
    // The factory needs the delegate before the run exists, so the delegate is created without a
    // parent and handed to the run afterwards. From here on it is deleted together with the run.
    delegate->setParent(run);
}

// --- Pointing the document at the saved schema ------------------------------------------------

void QVDocumentWindowController::didSaveDerivedSchemasWithMainSchemaURL(const URL& url)
{
    // Resolved in the same way as for the suggestion, so that a relative location can be compared
    // with the saved file. "po.xsd" in /a/doc.xml becomes /a/po.xsd; if the schema was saved
    // there, the document already points at it and no question is asked.
    const URL current = absoluteSchemaURL(XMLDocument()->schemaURL(), documentFileURL());
    if (!current.isNull() && NSURLExtensions::isEquivalentTo(current, url))
        return;
    const QString details = current.isNull()
        ? QStringLiteral("Should Quorvel update this document to use the derived schema?")
        : QStringLiteral("This document already uses a schema. Should Quorvel update the document to use the derived "
                         "schema?");
    // The answer arrives later, through the callback, when the window may be closed. The weak
    // pointer covers that case, and the URL is captured by value because the reference ends with
    // this call.
    QPointer<QVDocumentWindowController> self(this);
    QVAlert::
        alertSheetForWindowMessageTitleDetailsDefaultButtonAlternateButtonOtherButtonMakeAlternateButtonDefaultAccessoryViewErrorDidEnd(
            window(), QStringLiteral("Update document to use derived schema?"), details,
            QStringLiteral("Update Document"), QStringLiteral("Skip"), QString(), false, nullptr, nullptr,
            [self, url](QVAlert& alert, int returnCode) {
                alert.hide();
                if (self)
                    self->updateDocumentWithDerivedSchemaAlertDidEnd(returnCode, url);
            });
}

QString QVDocumentWindowController::schemaLocationValueWithLocationForNamespace(const QString& value,
                                                                                const QString& namespaceURI,
                                                                                const QString& location)
{
    // Pairs of namespace and location, separated by white space; the layout between the
    // tokens stays as the user wrote it.
    static const QRegularExpression token(QStringLiteral("[^ \\t\\r\\n]+"));
    // Even indexes hold namespaces and odd ones locations. With the value "urn:a a.xsd urn:b
    // b.xsd", the namespace "urn:b" and the location "new.xsd", the loop matches at i = 2,
    // replaces token 3 and returns "urn:a a.xsd urn:b new.xsd".
    std::vector<QRegularExpressionMatch> tokens;
    for (auto it = token.globalMatch(value); it.hasNext();)
        tokens.push_back(it.next());
    // Steps of two keep a location from being compared as if it were a namespace, and the bound i
    // + 1 leaves out an unpaired last token. The first matching pair is replaced and later
    // duplicates stay.
    for (size_t i = 0; i + 1 < tokens.size(); i += 2) {
        if (tokens[i].captured() == namespaceURI) {
            QString updated = value;
            return updated.replace(tokens[i + 1].capturedStart(), tokens[i + 1].capturedLength(), location);
        }
    }
    // Not there: a new pair after the last complete one (an unpaired namespace at the end is
    // dropped: it named no location).
    QString updated = tokens.size() % 2 ? value.left(tokens.back().capturedStart()) : value;
    // White space at the end is cut so that exactly one space precedes the new pair. "urn:a a.xsd
    // urn:b" has three tokens, is cut to "urn:a a.xsd" and gains " urn:c c.xsd". An empty value
    // gets the pair without a leading space.
    while (!updated.isEmpty() && updated.back().isSpace())
        updated.chop(1);
    if (!updated.isEmpty())
        updated += QLatin1Char(' ');
    return updated + namespaceURI + QLatin1Char(' ') + location;
}

void QVDocumentWindowController::updateDocumentWithDerivedSchemaAlertDidEnd(int returnCode, const URL& url)
{
    if (returnCode != QVAlert::DefaultReturn || !m_text)
        return;
    const QString location = url.absoluteString();
    const auto root = XMLDocument()->rootElement();
    if (!root)
        return;
    // The ranges taken from the nodes below are used as positions in this text, so the parsed
    // document and the text have to be in step.
    const QString text = XMLText();
    // The namespace is looked up through the root's own prefix. No declaration, or one with an
    // empty value, leaves the string empty, which stands for a root in no namespace in the choices
    // below.
    const QString rootNamespace = [&] {
        const auto declaration = root->namespaceForPrefix(root->prefix());
        return declaration ? declaration->stringValue() : QString();
    }();
    const auto schemaLocation =
        root->attributeForLocalNameURI(QStringLiteral("schemaLocation"), SchemaInstanceNamespace);
    const auto noNamespaceLocation =
        root->attributeForLocalNameURI(QStringLiteral("noNamespaceSchemaLocation"), SchemaInstanceNamespace);
    // A schemaLocation pairs namespaces with locations: it can name the location of a root in a
    // namespace only; a root in none takes noNamespaceSchemaLocation below.
    if (schemaLocation && !rootNamespace.isEmpty()) {
        const platform::Range range = m_text->rangeForAttributeValue(schemaLocation.get());
        // Without a range the update is given up. Going on to the insertion below would put a
        // second schemaLocation on the root, and a repeated attribute makes the document not
        // well-formed.
        if (range.isNotFound())
            return;
        const QString value = text.mid(qsizetype(range.location), qsizetype(range.length));
        m_text->changeTextInRangeReplacementString(
            range, escapedAttributeValue(schemaLocationValueWithLocationForNamespace(value, rootNamespace, location)));
        return;
    }
    // This attribute holds a single location and no pairs, so its whole value is replaced.
    if (noNamespaceLocation) {
        const platform::Range range = m_text->rangeForAttributeValue(noNamespaceLocation.get());
        if (!range.isNotFound())
            m_text->changeTextInRangeReplacementString(range, escapedAttributeValue(location));
        return;
    }
    // A new attribute (and, when needed, the instance namespace's declaration) at the end of
    // the root's start tag.
    const platform::Range tag = root->openingTagRange();
    // The checks make the text.at() calls below valid: the tag must have at least two characters
    // and must end inside the text.
    if (tag.isNotFound() || tag.length < 2 || tag.location + tag.length > quint64(text.size()))
        return;
    // For <a x="1" /> at position 0 the length is 11 and end starts at 10. The slash at 9 moves it
    // to 9 and the space at 8 moves it to 8, just behind the closing quote, where the insertion
    // goes.
    quint64 end = tag.location + tag.length - 1;  // the ">"
    if (text.at(qsizetype(end) - 1) == QLatin1Char('/'))
        --end;
    // The insertion brings its own leading space, so it goes right behind the last attribute or
    // the name. The user's white space before the end of the tag is kept.
    while (end > tag.location && text.at(qsizetype(end) - 1).isSpace())
        --end;
    QString prefix;
    if (const auto namespaces = root->namespaces())
        for (const auto& declaration : *namespaces)
            if (declaration->stringValue() == SchemaInstanceNamespace)
                prefix = declaration->name();
    QString insertion;
    // A prefix already bound on the root is reused. A default declaration has no prefix, and
    // default namespaces do not apply to attributes, so it leads here too and xsi is declared in
    // the same tag.
    if (prefix.isEmpty()) {
        prefix = QStringLiteral("xsi");
        insertion += QStringLiteral(" xmlns:xsi=\"%1\"").arg(SchemaInstanceNamespace);
    }
    if (rootNamespace.isEmpty())
        insertion +=
            QStringLiteral(" %1:noNamespaceSchemaLocation=\"%2\"").arg(prefix, escapedAttributeValue(location));
    else
        insertion += QStringLiteral(" %1:schemaLocation=\"%2\"")
                         .arg(prefix, escapedAttributeValue(rootNamespace + QLatin1Char(' ') + location));
    // An empty range makes this a pure insertion. The declaration and the attribute that depends
    // on it go in as one change.
    m_text->changeTextInRangeReplacementString({end, 0}, insertion);
}
