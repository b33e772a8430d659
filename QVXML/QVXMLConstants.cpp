/*
 * Builds the immutable set of colours, fonts and markup attributes from the shared preferences and
 * publishes it through one mutex-guarded pointer. initializeConstants fills a private snapshot,
 * derives the markup attributes from the colours and editor font already in it, then swaps it in;
 * sharedConstants makes sure a first build has happened and hands out the current pointer. The
 * same colour table drives both the reads and the list of observed properties, so a colour that is
 * read is also observed.
 */
#include "QVXML/QVXMLConstants.h"

#include <iterator>
#include <mutex>

using platform::TextAttributes;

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

// The scheme colour of each markup kind that is one colour, in the order of QVXMLMarkupKind.
constexpr QVSchemeColour MarkupColours[] = {
    QVSchemeColour::Element,       QVSchemeColour::AttributeName,         QVSchemeColour::AttributeValue,
    QVSchemeColour::NamespaceName, QVSchemeColour::NamespaceValue,        QVSchemeColour::ProcessingInstruction,
    QVSchemeColour::Comment,       QVSchemeColour::Text,                  QVSchemeColour::Directive,
};

// The 17 scheme colours in the order the constants read and observe them (alphabetical by
// property, the valid, invalid and completion colours last), which is not the order in which
// a scheme announces them.
constexpr QVSchemeColour ColourFieldOrder[] = {
    QVSchemeColour::AttributeName, QVSchemeColour::AttributeValue, QVSchemeColour::Background,
    QVSchemeColour::Caret,         QVSchemeColour::Comment,        QVSchemeColour::Directive,
    QVSchemeColour::Element,       QVSchemeColour::Gutter,         QVSchemeColour::GutterText,
    QVSchemeColour::LineHighlight, QVSchemeColour::NamespaceName,  QVSchemeColour::NamespaceValue,
    QVSchemeColour::ProcessingInstruction, QVSchemeColour::Text,   QVSchemeColour::ValidXML,
    QVSchemeColour::InvalidXML,    QVSchemeColour::Completion,
};
// Catches an entry missing from or added to the table; a missing one would leave a colour unread
// and unobserved. It does not catch a duplicate.
static_assert(std::size(ColourFieldOrder) == QVSchemeColourCount);

constexpr int SingleUnderline = 1;

void buildMarkupDictionaries(QVXMLConstants::Snapshot& snapshot)
{
    // Position is the index: the nine colours fill 0 to 8, Element to Directive, so a kind
    // inserted among them in the enum needs its colour at the same place in the table. Completion
    // (9) and Link (10) are set by name below.
    int kind = 0;
    for (QVSchemeColour colour : MarkupColours)
        snapshot.markupDictionaries[kind++] = TextAttributes{
            {platform::ForegroundColourAttributeName, QVariant::fromValue(snapshot.colour(colour))}};

    const QVariant completion = QVariant::fromValue(snapshot.colour(QVSchemeColour::Completion));
    TextAttributes completionAttributes{{platform::ForegroundColourAttributeName, completion},
                                        {platform::UnderlineStyleAttributeName, SingleUnderline},
                                        {platform::UnderlineColourAttributeName, completion}};
    // Without an editor font the attributes carry no font entry at all.
    if (snapshot.editorFont)
        completionAttributes =
            completionAttributes.withValue(platform::FontAttributeName, QVariant::fromValue(*snapshot.editorFont));
    snapshot.markupDictionaries[static_cast<size_t>(QVXMLMarkupKind::Completion)] = completionAttributes;
    snapshot.markupDictionaries[static_cast<size_t>(QVXMLMarkupKind::Link)] =
        TextAttributes{{platform::UnderlineStyleAttributeName, SingleUnderline}};
}

// The copy is made under the lock and shares ownership, so a reader keeps its snapshot alive after
// a newer one replaces it.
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
    for (QVSchemeColour colour : ColourFieldOrder)
        snapshot->colours[static_cast<size_t>(colour)] = preferences->schemeColour(colour);
    snapshot->editorFont = preferences->editorFont();
    snapshot->outlineFont = preferences->outlineFont();
    snapshot->UIFont = preferences->UIFont();
    buildMarkupDictionaries(*snapshot);
    snapshot->nodeDisplayNameMaxLength = preferences->nodeDisplayNameMaxLength();

    // Only the numbering and the swap need the lock; the preferences are read before it. Taking
    // the old generation under the same lock as the swap numbers successive builds 1, 2, 3 without
    // repeats.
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
    for (QVSchemeColour colour : ColourFieldOrder)
        properties << QVSPreferences::colourProperty(colour);
    properties << QStringLiteral("nodeDisplayNameMaxLength");
    return properties;
}
