// The colour-scheme list sheet of the preferences window: the stored schemes by name, a copy
// of the selected one (or of the default scheme) added, schemes removed, the built-in ones
// merged back. The sheet works on its own copy of the list; Done stores it.
#pragma once

#include <QDialog>
#include <QVariantList>

class QListWidget;

class QVColourSchemesSheet : public QDialog {
    Q_OBJECT

public:
    explicit QVColourSchemesSheet(QWidget* parent);

    // Takes the stored schemes.
    void reload();
    QVariantList schemes() const { return m_schemes; }
    QListWidget* list() const { return m_list; }

    void addScheme();
    void removeScheme();
    // Merges the built-in schemes back into the stored ones and reloads.
    void restoreDefaultSchemes();
    // Stores the list (Done).
    void apply();

private:
    void refresh();

    QVariantList m_schemes;
    QListWidget* m_list = nullptr;
};
