// The value transformer through which the catalog table shows the catalog: a list of catalog
// entries (each a QVariant holding a std::shared_ptr<QVCatalogEntry>) <-> a list of maps with
// "catalogEntryType", "mapFrom", "URL" and the identifier under "publicID", "systemID" or
// "URI" by type. Entries of no type are left out; the order is kept. A value of the wrong kind
// throws the internal-inconsistency QVException.
#pragma once

#include "QVXML/Catalog/QVCatalogEntry.h"
#include "app/Window/QVValueTransformer.h"

#include <memory>

Q_DECLARE_METATYPE(std::shared_ptr<QVCatalogEntry>)

class QVTransformerArrayOfDictionaryToArrayOfCatalogEntry : public QVValueTransformer {
public:
    QMetaType transformedValueClass() const override { return QMetaType::fromType<QVariantList>(); }
    bool allowsReverseTransformation() const override { return true; }
    QVariant transformedValue(const QVariant& value) const override;
    QVariant reverseTransformedValue(const QVariant& value) const override;

    // "publicID", "systemID" or "URI" for the types of that family; null otherwise.
    static QString identifierKeyOfType(const QString& type);
    // Registers an instance under the class's name.
    static void registerTransformer();
};
