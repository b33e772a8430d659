// The sheet of the preferences window that adds or edits one catalog entry: the entry type
// (nine kinds), the identifier or prefix it maps from and the URL it maps to. OK stores the
// entry in the catalog at once (appended, or in place of the entry being edited).
#pragma once

#include "QVXML/Catalog/QVCatalog.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

class QVCatalogEntrySheet : public QDialog {
    Q_OBJECT

public:
    // The type titles, in menu order.
    static const QStringList& entryTypes();
    // The identifier an entry of `entry`'s type shows in the map-from field ("" for External
    // Catalog).
    static QString identifierOfEntry(const QVCatalogEntry& entry);

    QVCatalogEntrySheet(std::shared_ptr<QVCatalog> catalog, QWidget* parent);

    // Fills the sheet from `entry` (null: the first type and empty fields); `index` is the
    // entry replaced on OK, platform::NotFound to append.
    void startWithEntry(const QVCatalogEntry* entry, quint64 index);

    QComboBox* typePopUp() const { return m_type; }
    QLineEdit* mapFromField() const { return m_mapFrom; }
    QLineEdit* mapToField() const { return m_mapTo; }

    // The type pop-up's action: placeholders and the map-from field's state.
    void catalogEntryMapFromTypeSelected();
    // OK: stores the entry and ends the sheet.
    void closeCatalogEntrySheet();
    void selectCatalogEntryFile();

private:
    std::shared_ptr<QVCatalog> m_catalog;
    QComboBox* m_type = nullptr;
    QLineEdit* m_mapFrom = nullptr;
    QLineEdit* m_mapTo = nullptr;
    quint64 m_index = 0;
};
