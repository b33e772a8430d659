// The round trip of a derived schema, the converter's strongest check: derive the schema
// documents of one or several instances, compile the main one as the editor does (texts lent
// to the resource cache under in-memory URLs, the XML namespace's schema answered through the
// catalog), and validate every instance against it with libxml2.
//
// Nothing is ever fetched from the web: while a round trip runs, the resource cache's
// delegate answers every http(s) URL with an empty text (so it can neither download nor
// compile) and records it; a round trip that asked for one fails.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <vector>

namespace DerivedRoundTrip {

struct Instance {
    QString name;      // for messages; a file path for instances read from disk
    QByteArray bytes;  // the document as stored
};

// The main schema's name, as the editor derives it.
extern const QString MainSchemaName;

// The documents derived from one instance through the editor's deriver; *failure (never
// null) says why there are none.
QMap<QString, QString> schemasDerivedFromText(const Instance& instance, QString* failure);
// The documents derived from several files in one run (the converter's entry point over URLs).
QMap<QString, QString> schemasDerivedFromFiles(const QStringList& paths, QString* failure);

// Empty when `schemas` compile and every instance validates against them; otherwise the
// compile or validation problems with their lines, followed by the derived texts with line
// numbers.
QString roundTripFailure(const QMap<QString, QString>& schemas, const std::vector<Instance>& instances);

// Derive from one instance and check it: empty when it passes.
QString roundTripFailureOfText(const Instance& instance);

// `paths` read whole (a path that cannot be read makes an instance without bytes).
std::vector<Instance> instancesOfFiles(const QStringList& paths);

// The files under `folder` (recursively) whose names match `patterns`, sorted; every `step`-th
// one when step > 1 (a fixed sample of a large folder).
QStringList filesUnder(const QString& folder, const QStringList& patterns, int step = 1);

}  // namespace DerivedRoundTrip
