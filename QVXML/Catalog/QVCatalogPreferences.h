// The catalog as the preferences keep it: the built-in catalog, and the user's catalog stored
// under the key QVCatalog as a list of dictionaries (type, URL, the identifier the type maps
// from). The preferences store the list (QVSPreferences::storedCatalog); this turns it into
// catalog entries and back, which takes the XML library's catalog classes.
//
// Main thread only.
#pragma once

#include <memory>
#include <vector>

class QVCatalog;
class QVCatalogEntry;
class QVSPreferences;

class QVCatalogPreferences {
public:
    // Adds the built-in mappings to the shared catalog when `force` or when QVCatalog holds
    // no value in `preferences` (an empty list is a value: a catalog the user emptied stays
    // empty).
    static void registerDefaultCatalog(const QVSPreferences& preferences, bool force);
    // A new catalog (not the shared one) built from the stored entries, resource URLs
    // translated into this installation's resource folder.
    static std::shared_ptr<QVCatalog> catalog(const QVSPreferences& preferences);
    // Stores `entries` under QVCatalog, targets inside the resource folder as resource URLs;
    // entries without a type or a URL are left out.
    static void setCatalog(QVSPreferences& preferences, const std::vector<std::shared_ptr<QVCatalogEntry>>& entries);
    // The mappings of the built-in catalog, in the order `registerDefaultCatalog` adds them.
    static std::vector<std::shared_ptr<QVCatalogEntry>> builtInCatalogEntries();
};
