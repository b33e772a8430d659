#include "QVXML/QVXMLConstants.h"

#include <mutex>

namespace {

std::mutex g_mutex;  // guards g_snapshot; held only to copy or swap the pointer
std::shared_ptr<const QVXMLConstants::Snapshot> g_snapshot;

// The scheme colour of each markup kind, in the order of QVXMLMarkupKind.
constexpr QVSchemeColour MarkupColours[QVXMLMarkupKindCount] = {
    QVSchemeColour::Element,       QVSchemeColour::AttributeName,         QVSchemeColour::AttributeValue,
    QVSchemeColour::NamespaceName, QVSchemeColour::NamespaceValue,        QVSchemeColour::ProcessingInstruction,
    QVSchemeColour::Comment,       QVSchemeColour::Text,                  QVSchemeColour::Directive,
};

std::shared_ptr<const QVXMLConstants::Snapshot> current()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_snapshot;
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

    std::lock_guard<std::mutex> lock(g_mutex);
    snapshot->generation = g_snapshot ? g_snapshot->generation + 1 : 1;
    g_snapshot = std::move(snapshot);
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
