// The window follows the preferences it shows. The fonts and the scheme's colours are observed
// on the shared preferences; a change rebuilds the XML library's constants first (the window
// must not read the old ones), then:
//   - the editor font: the view, the gutter and the text's font attribute take it, and the
//     text is marked up again (the installed result would bring the old font back);
//   - the outline font: the outline takes it;
//   - a colour: the view, gutter, outline and messages take the scheme's colours, and the
//     text is marked up again in them (the version is raised first, so results under way are
//     discarded, and the record of coloured ranges starts afresh).
// Main thread: preferences change there.
#include "app/Window/QVDocumentWindowController.h"

#include "QVServices/QVSPreferences.h"
#include "QVXML/QVXMLConstants.h"
#include "app/Editor/QVTextView.h"
#include "app/Markup/QVMarkupExchange.h"
#include "app/Window/QVDocumentEditHook.h"

#include <QPointer>

void QVDocumentWindowController::observePreferences()
{
    stopObservingPreferences();
    m_observedPreferences = QVSPreferences::sharedPreferences();
    if (!m_observedPreferences)
        return;
    QStringList keys{QStringLiteral("editorFont"), QStringLiteral("outlineFont")};
    for (int i = 0; i < QVSchemeColourCount; ++i)
        keys << QVSPreferences::colourProperty(static_cast<QVSchemeColour>(i));
    for (const QString& key : keys)
        m_preferenceTokens.push_back(
            m_observedPreferences->addObserverForKey(key, [self = QPointer(this)](const QString& changed, bool prior) {
                if (!prior && self)
                    self->preferenceDidChange(changed);
            }));
}

void QVDocumentWindowController::stopObservingPreferences()
{
    if (m_observedPreferences)
        for (const quint64 token : m_preferenceTokens)
            m_observedPreferences->removeObserver(token);
    m_preferenceTokens.clear();
    m_observedPreferences = nullptr;
}

void QVDocumentWindowController::preferenceDidChange(const QString& key)
{
    QVXMLConstants::initializeConstants();
    if (!m_window || !m_text)
        return;
    applyColoursAndFonts();
    if (key == QLatin1String("outlineFont"))
        return;
    if (key == QLatin1String("editorFont")) {
        if (const auto font = QVXMLConstants::sharedConstants()->editorFont) {
            ++m_textChange;
            platform::TextStorage& storage = m_text->textStorage();
            storage.addAttribute(platform::FontAttributeName, QVariant::fromValue(*font),
                                 platform::Range{0, storage.length()});
            --m_textChange;
        }
        updateLineNumberDocument();
        m_text->update(this);
        m_text->viewport()->update();
        // The installed result still carries the old font, and lazy colouring would copy it
        // into the parts of the text not yet shown: the next result brings the new one.
        if (m_markup) {
            m_markup->raiseDocumentVersion();
            m_markup->scheduleDocumentMarkup();
        }
        return;
    }
    if (m_markup)
        m_markup->raiseDocumentVersion();
    if (m_editHook)
        m_editHook->invalidateMarkedupRangesCache();
    if (m_markup)
        m_markup->scheduleDocumentMarkup();
    m_text->viewport()->update();
}
