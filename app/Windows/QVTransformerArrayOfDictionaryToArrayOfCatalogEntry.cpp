/*
 * Converts a list of shared QVCatalogEntry pointers into a list of variant maps, and back in the
 * reverse call; despite the class name, the forward direction starts from the entries. Both
 * directions let identifierKeyOfType choose the map key for the identifier, so that function
 * defines the format they share. An invalid variant passes through as invalid, while a value of
 * the wrong type throws.
 */
#include "app/Windows/QVTransformerArrayOfDictionaryToArrayOfCatalogEntry.h"

#include "QVServices/QVException.h"
#include "platform/Format.h"

namespace {

[[noreturn]] void raiseInconsistency(const QString& reason)
{
    throw QVException(QStringLiteral("NSInternalInconsistencyException"), reason);
}

QString typeName(const QVariant& value)
{
    return QString::fromLatin1(value.metaType().name());
}

}  // namespace

// Only the ending of the type counts, and case matters: a type ending in "System ID" gives
// "systemID". Other types give a null string, for which transformedValue stores no identifier.
QString QVTransformerArrayOfDictionaryToArrayOfCatalogEntry::identifierKeyOfType(const QString& type)
{
    if (type.endsWith(QLatin1String("Public ID")))
        return QStringLiteral("publicID");
    if (type.endsWith(QLatin1String("System ID")))
        return QStringLiteral("systemID");
    if (type.endsWith(QLatin1String("URI")))
        return QStringLiteral("URI");
    return QString();
}

namespace {

QVariantList listOf(const QVariant& value)
{
    // The type must match exactly; a QStringList is refused although QVariant could convert it.
    if (value.metaType() != QMetaType::fromType<QVariantList>())
        raiseInconsistency(platform::format("Value (%@/%@) is not an NSArray.", typeName(value), value.toString()));
    return value.toList();
}

}  // namespace

QVariant QVTransformerArrayOfDictionaryToArrayOfCatalogEntry::transformedValue(const QVariant& value) const
{
    if (!value.isValid())
        return QVariant();
    const QVariantList entries = listOf(value);
    QVariantList rows;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QVariant& element = entries[i];
        const auto entry = element.metaType() == QMetaType::fromType<std::shared_ptr<QVCatalogEntry>>()
                               ? element.value<std::shared_ptr<QVCatalogEntry>>()
                               : nullptr;
        // A null pointer of the right type is refused like a foreign type. The throw abandons the
        // whole list, so callers never get a partial result.
        if (!entry)
            raiseInconsistency(platform::format("Value (%@/%@) at index %lu is not an QVCatalogEntry.",
                                                typeName(element), element.toString(), static_cast<unsigned long>(i)));
        const QString type = entry->catalogEntryType();
        // Entries without a type are left out, so the result can be shorter than the input and
        // positions need not match.
        if (type.isEmpty())
            continue;
        QVariantMap row{{QStringLiteral("catalogEntryType"), type}};
        // Optional keys are tested with isNull(), so an empty but non-null string is still stored.
        if (!entry->mapFrom().isNull())
            row[QStringLiteral("mapFrom")] = entry->mapFrom();
        if (!entry->URL().isNull())
            row[QStringLiteral("URL")] = entry->URL().absoluteString();
        const QString key = identifierKeyOfType(type);
        const QString identifier = key == QLatin1String("publicID")   ? entry->publicID()
                                   : key == QLatin1String("systemID") ? entry->systemID()
                                   : key == QLatin1String("URI")      ? entry->URI()
                                                                      : QString();
        if (!identifier.isNull())
            row[key] = identifier;
        rows << row;
    }
    return rows;
}

QVariant QVTransformerArrayOfDictionaryToArrayOfCatalogEntry::reverseTransformedValue(const QVariant& value) const
{
    if (!value.isValid())
        return QVariant();
    const QVariantList rows = listOf(value);
    QVariantList entries;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QVariant& element = rows[i];
        if (element.metaType() != QMetaType::fromType<QVariantMap>())
            raiseInconsistency(platform::format("Value (%@/%@) at index %lu is not an NSDictionary.", typeName(element),
                                                element.toString(), static_cast<unsigned long>(i)));
        const QVariantMap row = element.toMap();
        const QString type = row.value(QStringLiteral("catalogEntryType")).toString();
        const QString url = row.value(QStringLiteral("URL")).toString();
        // The type also selects the key under which the identifier is looked up, and a missing or
        // empty URL text becomes a null URL.
        const auto entry = QVCatalogEntry::catalogEntryWithTypeFromURL(
            type, row.value(identifierKeyOfType(type)).toString(),
            url.isEmpty() ? platform::URL() : platform::URL::URLWithString(url));
        entries << QVariant::fromValue(entry);
    }
    return entries;
}

void QVTransformerArrayOfDictionaryToArrayOfCatalogEntry::registerTransformer()
{
    setValueTransformerForName(std::make_shared<QVTransformerArrayOfDictionaryToArrayOfCatalogEntry>(),
                               QStringLiteral("QVTransformerArrayOfDictionaryToArrayOfCatalogEntry"));
}
