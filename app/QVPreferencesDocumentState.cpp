// The state of each document's window, stored per document under QVDocumentState.
#include "app/QVPreferences.h"

#include "QVServices/QVSLog.h"

namespace {

// The epoch of the stored time stamps.
const QDateTime ReferenceDate = QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);

// Reads the values of one document's entry, checking their types: a value of the wrong type
// is logged and read as if the entry lacked it.
class EntryReader {
public:
    // Keeps references, not copies, so the entry and the document text must both outlive the
    // reader. Passing a temporary for either would leave it dangling.
    EntryReader(const QVariantMap& entry, const QString& document) : m_entry(entry), m_document(document) {}

    std::optional<platform::Rect> rect(const QString& key) const
    {
        // A missing key gives an invalid value, which fails the type check and ends in `refuse`
        // like a wrong type. The other readers treat absence the same way.
        const QVariant v = m_entry.value(key);
        if (isText(v))
            return platform::rectFromString(v.toString());
        return refuse(key, v, "a rectangle");
    }

    std::optional<bool> boolean(const QString& key) const
    {
        const QVariant v = m_entry.value(key);
        // Text is accepted besides numbers, unlike in the numeric readers below, which refuse a
        // number written as text.
        if (platform::UserDefaults::isNumber(v) || isText(v))
            return platform::UserDefaults::boolFromValue(v);
        return refuse(key, v, "a boolean");
    }

    std::optional<double> number(const QString& key) const
    {
        const QVariant v = m_entry.value(key);
        if (platform::UserDefaults::isNumber(v))
            return v.toDouble();
        return refuse(key, v, "a number");
    }

    std::optional<qint64> integer(const QString& key) const
    {
        const QVariant v = m_entry.value(key);
        if (platform::UserDefaults::isNumber(v))
            return v.toLongLong();
        return refuse(key, v, "an integer");
    }

    std::optional<quint64> unsignedInteger(const QString& key) const
    {
        const QVariant v = m_entry.value(key);
        // The sign is checked before converting, because a stored -1 would otherwise wrap round to
        // 18446744073709551615. A negative number is refused, and the caller then uses its
        // fallback.
        if (platform::UserDefaults::isNumber(v) && v.toDouble() >= 0)
            return v.toULongLong();
        return refuse(key, v, "an unsigned integer");
    }

    std::optional<std::vector<platform::Range>> ranges(const QString& key) const
    {
        const QVariant v = m_entry.value(key);
        // An absent or wrongly typed value gives no result, but an empty list gives an empty
        // vector. The difference matters to `assignIfPresent`, which keeps the caller's ranges in
        // the first case and clears them in the second.
        if (v.metaType().id() != QMetaType::QVariantList && v.metaType().id() != QMetaType::QStringList)
            return refuse(key, v, "a list of ranges");
        std::vector<platform::Range> ranges;
        // One bad item does not spoil the list: it is logged and skipped, and the others keep
        // their order. With three items of which the second is a number, two ranges come back.
        for (const QVariant& item : v.toList()) {
            if (isText(item))
                ranges.push_back(platform::rangeFromString(item.toString()));
            else
                refuse(key, item, "a range");
        }
        return ranges;
    }

private:
    static bool isText(const QVariant& v) { return v.metaType().id() == QMetaType::QString; }

    // Absent values pass silently; others are logged.
    std::nullopt_t refuse(const QString& key, const QVariant& v, const char* expected) const
    {
        if (v.isValid())
            QVLogFunction(QVLogLevelInformation,
                          "state \"%@\" of document \"%@\" holds \"%@\" where %s belongs; ignoring it", key,
                          m_document, platform::describe(v), expected);
        return std::nullopt;
    }

    const QVariantMap& m_entry;
    const QString& m_document;
};

template <typename T>
void assignIfPresent(T& place, const std::optional<T>& value)
{
    // Without a value the place is left untouched, so whatever the caller put there beforehand
    // acts as the default.
    if (value)
        place = *value;
}

}  // namespace

std::optional<QVariantMap> QVPreferences::stateForDocumentURL(const platform::URL& url, DocumentState& state)
{
    QVPreferences& preferences = shared();
    const QString document = url.isNull() ? QString() : url.absoluteString();
    std::optional<QVariantMap> entry;
    // A null or empty URL skips the lookup but not the reading below, so the state still receives
    // the global fallbacks.
    if (!document.isEmpty()) {
        const QVariant stored = preferences.mapValue(QVDocumentStateKey).value(document);
        // An entry that is not a dictionary is logged and then counts as no entry, so the caller
        // gets nothing back, just as for an unknown document.
        if (stored.metaType().id() == QMetaType::QVariantMap)
            entry = stored.toMap();
        else if (stored.isValid())
            QVLogFunction(QVLogLevelInformation, "state of document \"%@\" is not a dictionary: %@", document,
                          platform::describe(stored));
    }

    // A named copy, because the reader only refers to it and it has to live until the last value
    // is read. Without an entry it is empty, and each read below then finds its key absent.
    const QVariantMap values = entry.value_or(QVariantMap());
    const EntryReader read(values, document);
    assignIfPresent(state.frame, read.rect(QVDocumentStateFrameKey));
    // `value_or` evaluates its argument first, so the global setting is read even when the entry
    // has a value of its own.
    state.treeIsVisible = read.boolean(QVDocumentStateTreeIsVisibleKey).value_or(showDocumentTree());
    // The cast drops the digits a single-precision number cannot hold: a stored 200.1 comes back
    // as about 200.100006, so comparing it for equality with the stored number can fail.
    state.treeWidth = static_cast<float>(read.number(QVDocumentStateTreeWidthKey).value_or(documentTreeWidth()));
    // `setStateForDocumentURL` writes neither map key, so for the entries it stores both reads
    // fall through to the global layout.
    state.mapIsVisible = read.boolean(QVDocumentStateMapIsVisibleKey).value_or(showDocumentMap());
    state.mapWidth = read.number(QVDocumentStateMapWidthKey).value_or(documentMapWidth());
    state.messagesAreVisible = read.boolean(QVDocumentStateMessagesAreVisibleKey).value_or(showDocumentMessages());
    state.messagesHeight =
        static_cast<float>(read.number(QVDocumentStateMessagesHeightKey).value_or(documentMessagesHeight()));
    // From here to the word wrapping there is no global fallback, so the caller should set these
    // values before the call if it needs particular defaults.
    assignIfPresent(state.webPreviewIsVisible, read.boolean(QVDocumentStateWebPreviewIsVisibleKey));
    assignIfPresent(state.webPreviewFrame, read.rect(QVDocumentStateWebPreviewFrameKey));
    assignIfPresent(state.indentSize, read.integer(QVDocumentStateIndentSizeKey));
    assignIfPresent(state.useSoftTabs, read.boolean(QVDocumentStateUseSoftTabsKey));
    assignIfPresent(state.lineWrap, read.boolean(QVDocumentStateLineWrapKey));
    assignIfPresent(state.wordWrap, read.boolean(QVDocumentStateWordWrapKey));
    state.cursorReferenceType =
        read.unsignedInteger(QVDocumentStateCursorReferenceTypeKey).value_or(documentCursorReferenceType());
    // Undoes the unsigned form used when storing: a mask of -1 is written as 4294967295 and
    // becomes -1 again here. Only the low 32 bits of a larger number survive.
    if (const auto mask = read.unsignedInteger(QVDocumentStateSearchFilterMaskKey))
        state.searchFilterMask = static_cast<qint32>(static_cast<quint32>(*mask));
    else
        state.searchFilterMask = preferences.searchFilterMask();
    state.searchUsesRegex = read.boolean(QVDocumentStateSearchUsesRegexKey).value_or(preferences.searchUsesRegex());
    assignIfPresent(state.selectedRanges, read.ranges(QVDocumentStateSelectedRangesKey));
    assignIfPresent(state.visibleRect, read.rect(QVDocumentStateVisibleRectKey));
    return entry;
}

void QVPreferences::setStateForDocumentURL(const platform::URL& url, const DocumentState& state)
{
    // An empty text must not become a key, or unrelated documents without an address would share
    // one entry.
    if (url.isNull() || url.absoluteString().isEmpty())
        return;
    QVariantList ranges;
    for (const platform::Range& range : state.selectedRanges)
        ranges.append(platform::stringFromRange(range));
    // The map values are not stored: every window takes them from the global layout.
    const QVariantMap entry = {
        {QVDocumentStateFrameKey, platform::stringFromRect(state.frame)},
        {QVDocumentStateTreeIsVisibleKey, state.treeIsVisible},
        {QVDocumentStateTreeWidthKey, state.treeWidth},
        {QVDocumentStateMessagesAreVisibleKey, state.messagesAreVisible},
        {QVDocumentStateMessagesHeightKey, state.messagesHeight},
        {QVDocumentStateWebPreviewIsVisibleKey, state.webPreviewIsVisible},
        {QVDocumentStateWebPreviewFrameKey, platform::stringFromRect(state.webPreviewFrame)},
        {QVDocumentStateIndentSizeKey, state.indentSize},
        {QVDocumentStateUseSoftTabsKey, state.useSoftTabs},
        {QVDocumentStateLineWrapKey, state.lineWrap},
        {QVDocumentStateWordWrapKey, state.wordWrap},
        {QVDocumentStateCursorReferenceTypeKey, state.cursorReferenceType},
        {QVDocumentStateSearchFilterMaskKey, static_cast<quint32>(state.searchFilterMask)},
        {QVDocumentStateSearchUsesRegexKey, state.searchUsesRegex},
        {QVDocumentStateSelectedRangesKey, ranges},
        {QVDocumentStateVisibleRectKey, platform::stringFromRect(state.visibleRect)},
        {QVDocumentStateTimestampKey, ReferenceDate.msecsTo(currentDate()) / 1000.0},
    };

    QVPreferences& preferences = shared();
    // The states of all documents sit under one key, so the whole dictionary is read, changed and
    // written back to keep the other documents' entries.
    QVariantMap states = preferences.mapValue(QVDocumentStateKey);
    const QString document = url.absoluteString();
    // One entry per document even when its URL was written in other letter case before;
    // but file names are case-sensitive, so a file URL in other case is another document.
    if (!url.isFileURL())
        removeKeysIgnoringCaseFrom(document, states);
    // Has to come after the removal, which also matches the exact spelling and would delete the
    // new entry.
    states.insert(document, entry);
    preferences.storeValue(QStringLiteral("documentState"), QVDocumentStateKey, states);
}

void QVPreferences::removeStateForDocumentURL(const platform::URL& url)
{
    if (url.isNull())
        return;
    QVPreferences& preferences = shared();
    const QVariant stored = preferences.defaults().objectForKey(QVDocumentStateKey);
    // Nothing is written when the key is absent or holds something other than a dictionary, so a
    // removal does not create an empty dictionary.
    if (stored.metaType().id() != QMetaType::QVariantMap)
        return;
    QVariantMap states = stored.toMap();
    // Matches the exact spelling only, unlike the replacement when storing; an entry in other
    // letter case stays.
    states.remove(url.absoluteString());
    preferences.storeValue(QStringLiteral("documentState"), QVDocumentStateKey, states);
}

void QVPreferences::removeKeysIgnoringCaseFrom(const QString& key, QVariantMap& dictionary)
{
    // The loop header has no increment because erasing invalidates the iterator and returns the
    // next one; stepping again would skip an entry. It runs to the end, since the map can hold
    // several spellings: the key "A.xml" removes both "A.xml" and "a.xml".
    for (auto it = dictionary.begin(); it != dictionary.end();) {
        if (it.key().compare(key, Qt::CaseInsensitive) == 0)
            it = dictionary.erase(it);
        else
            ++it;
    }
}
