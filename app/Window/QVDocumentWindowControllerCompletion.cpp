// QVDocumentWindowController: what the completion engine asks of the window.
#include "app/Window/QVDocumentWindowController.h"

#include "QVXML/Markup/QVXML.h"
#include "app/Editor/QVTextView.h"
#include "app/Markup/QVMarkupExchange.h"

// The edit engine keeps the installed tree in step with every edit it handles and asks for a
// full markup for any other (fullMarkupRequired stays set until a current result is
// installed); a handled edit never introduces a well-formedness error. Text held by an input
// method is not in the storage yet.
bool QVDocumentWindowController::nodeTreeMatchesText() const
{
    const QVMarkupExchange* markup = markupExchange();
    return m_xml && m_xml->document() && !hasDocumentParseErrors() && markup && markup->automaticMarkupEnabled()
           && !markup->fullMarkupRequired() && !hasMarkedText();
}
