// The prefix bindings in force where an annotated object stands. The converter itself never
// sets one (inferred grammars carry no context); a reader of written grammars would.
#pragma once

#include <QString>
#include <QStringList>

class TRContext {
public:
    virtual ~TRContext() = default;
    // The bound prefixes.
    virtual QStringList prefixes() const = 0;
    // The namespace URI bound to `prefix`; null when it is not bound.
    virtual QString resolveNamespaceWithPrefix(const QString& prefix) const = 0;
};
