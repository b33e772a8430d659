// XML catalog files in the OASIS format (namespace "urn:oasis:names:tc:entity:xmlns:xml:catalog"):
// reading one into rules (groups flattened, xml:base and prefer honoured, targets made
// absolute, entries lacking a required attribute skipped, as libxml2 reads them), and writing
// catalog entries as one.
//
// Thread-safe: files are parsed with a parser context of their own, without network access.
#pragma once

#include "QVXML/Catalog/QVCatalogEntry.h"
#include "QVXML/Catalog/QVCatalogRule.h"
#include "platform/Error.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

class QVCatalogFile {
public:
    inline static const QString catalogNamespace = QStringLiteral("urn:oasis:names:tc:entity:xmlns:xml:catalog");

    // The rules of the catalog file at `fileURL` (a file URL). False, with the reason in
    // `error`, when the file cannot be read, is not well-formed or is not an OASIS catalog.
    static bool readRules(const platform::URL& fileURL, QVCatalogRuleList* rules, platform::Error* error);
    // The same for catalog text already loaded; `baseURL` makes relative targets absolute.
    static bool parseRules(const QByteArray& data, const QString& baseURL, QVCatalogRuleList* rules,
                           platform::Error* error);

    // The catalog entry a rule stands for.
    static std::shared_ptr<QVCatalogEntry> entryForRule(const QVCatalogRule& rule);

    // Initialises libxml2 once for the process, so that catalog files can then be parsed on
    // several threads at once (its lazy global set-up is not thread-safe).
    static void initializeParser();

    // Writes `entries` as a catalog file to `path`, replacing it at once (nothing is written
    // when the file cannot be written). False, with the reason in `error`, on failure.
    static bool write(const std::vector<std::shared_ptr<QVCatalogEntry>>& entries, const QString& path,
                      platform::Error* error);
};
