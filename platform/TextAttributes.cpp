/*
 * Keeps attributes in a sorted vector behind a shared pointer to const, so lookups are binary
 * searches and copies share the vector. A change goes through withValue, which copies the entries,
 * edits the copy in place of its sorted position and wraps it in a new set; the list constructor
 * and mergedWith are built on repeated calls of it.
 */
#include "platform/TextAttributes.h"

#include <algorithm>

namespace platform {

namespace {

// Takes its entry as auto because Entry is private to TextAttributes and cannot be named here.
bool byName(const auto& entry, const QString& name) { return entry.name < name; }

}  // namespace

// Going through withValue sorts the entries and settles duplicates: of {a, 1}, {a, 2} the later
// one stays, and an invalid value removes an earlier entry of that name.
TextAttributes::TextAttributes(std::initializer_list<std::pair<QString, QVariant>> entries)
{
    TextAttributes result;
    for (const auto& [name, value] : entries)
        result = result.withValue(name, value);
    m_entries = std::move(result.m_entries);
}

// Expects entries already sorted and unique. An empty vector leaves the pointer null, the same
// state as a default-constructed set.
TextAttributes::TextAttributes(Entries entries)
{
    if (!entries.empty())
        m_entries = std::make_shared<const Entries>(std::move(entries));
}

const QVariant* TextAttributes::find(const QString& name) const
{
    if (!m_entries)
        return nullptr;
    const auto it = std::lower_bound(m_entries->begin(), m_entries->end(), name, byName<Entry>);
    return it != m_entries->end() && it->name == name ? &it->value : nullptr;
}

QVariant TextAttributes::value(const QString& name) const
{
    const QVariant* found = find(name);
    return found ? *found : QVariant();
}

QStringList TextAttributes::names() const
{
    QStringList list;
    if (m_entries) {
        for (const Entry& e : *m_entries)
            list << e.name;
    }
    return list;
}

TextAttributes TextAttributes::withValue(const QString& name, const QVariant& value) const
{
    Entries entries = m_entries ? *m_entries : Entries();
    // Gives the entry of that name or else the place where it belongs, so the insertion below
    // keeps the order that find relies on.
    const auto it = std::lower_bound(entries.begin(), entries.end(), name, byName<Entry>);
    const bool present = it != entries.end() && it->name == name;
    if (!value.isValid()) {
        if (!present)
            return *this;
        entries.erase(it);
    } else if (present) {
        it->value = value;
    } else {
        entries.insert(it, Entry{name, value});
    }
    return TextAttributes(std::move(entries));
}

TextAttributes TextAttributes::mergedWith(const TextAttributes& overrides) const
{
    if (overrides.isEmpty())
        return *this;
    if (isEmpty())
        return overrides;
    TextAttributes result = *this;
    for (const Entry& e : *overrides.m_entries)
        result = result.withValue(e.name, e.value);
    return result;
}

QString TextAttributes::description() const
{
    QStringList parts;
    if (m_entries) {
        for (const Entry& e : *m_entries)
            parts << e.name + QStringLiteral(" = ") + e.value.toString() + QLatin1Char(';');
    }
    return QLatin1Char('{') + parts.join(QLatin1Char(' ')) + QLatin1Char('}');
}

bool operator==(const TextAttributes& a, const TextAttributes& b)
{
    if (a.m_entries == b.m_entries)
        return true;
    // The counts must match before std::equal runs, since it is given no end for the second range.
    if (a.count() != b.count())
        return false;
    if (a.isEmpty())
        return true;
    return std::equal(a.m_entries->begin(), a.m_entries->end(), b.m_entries->begin(),
                      [](const auto& x, const auto& y) { return x.name == y.name && x.value == y.value; });
}

}  // namespace platform
