#include "QVXML/QVXMLConstants.h"

#include <mutex>

namespace {

// The published snapshot; never destroyed at exit, when markup threads may still read it.
struct Published {
    std::mutex mutex;  // guards `snapshot`; held only to copy or swap the pointer
    std::shared_ptr<const QVXMLConstants::Snapshot> snapshot;
};
Published& published()
{
    static auto* p = new Published;
    return *p;
}

// The scheme colour of each markup kind, in the order of QVXMLMarkupKind.
constexpr QVSchemeColour MarkupColours[QVXMLMarkupKindCount] = {
    QVSchemeColour::Element,       QVSchemeColour::AttributeName,         QVSchemeColour::AttributeValue,
    QVSchemeColour::NamespaceName, QVSchemeColour::NamespaceValue,        QVSchemeColour::ProcessingInstruction,
    QVSchemeColour::Comment,       QVSchemeColour::Text,                  QVSchemeColour::Directive,
};

std::shared_ptr<const QVXMLConstants::Snapshot> current()
{
    std::lock_guard<std::mutex> lock(published().mutex);
    return published().snapshot;
}

}  // namespace

void QVXMLConstants::initializeConstants()
{
    QVSPreferences* preferences = QVSPreferences::sharedPreferences();
    auto snapshot = std::make_shared<Snapshot>();
    for (int kind = 0; kind < QVXMLMarkupKindCount; ++kind)
        snapshot->markup[kind].foregroundColour = preferences->schemeColour(MarkupColours[kind]);
    snapshot->outlineFont = preferences->outlineFont();
    snapshot->UIFont = preferences->UIFont();
    snapshot->nodeDisplayNameMaxLength = preferences->nodeDisplayNameMaxLength();

    std::lock_guard<std::mutex> lock(published().mutex);
    snapshot->generation = published().snapshot ? published().snapshot->generation + 1 : 1;
    published().snapshot = std::move(snapshot);
}

std::shared_ptr<const QVXMLConstants::Snapshot> QVXMLConstants::sharedConstants()
{
    initialize();
    return current();
}

QStringList QVXMLConstants::observedPreferenceProperties()
{
    QStringList properties = {QStringLiteral("editorFont"), QStringLiteral("outlineFont"), QStringLiteral("UIFont")};
    for (int colour = 0; colour < QVSchemeColourCount; ++colour)
        properties << QVSPreferences::colourProperty(static_cast<QVSchemeColour>(colour));
    properties << QStringLiteral("nodeDisplayNameMaxLength");
    return properties;
}

QVXMLConstants::MarkupAttributes QVXMLConstants::markupDictionary(QVXMLMarkupKind kind)
{
    return sharedConstants()->markupAttributes(kind);
}
