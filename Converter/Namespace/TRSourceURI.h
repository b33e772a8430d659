// What the namespace manager knows of one schema document, keyed by its source URI.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

struct TRSourceURI {
    // The document's target namespace; "" for none, absent while undecided.
    std::optional<QString> targetNamespace;
    // Source URIs of the documents it includes directly, in top-level order (repeats kept).
    QStringList includes;
};
