// What the namespace manager knows of one namespace that has been registered as a target
// namespace (the absent namespace "" included).
#pragma once

#include "Converter/Namespace/TRNamespaceStructure.h"

#include <QSet>
#include <QString>

#include <optional>
#include <vector>

struct TRTargetNamespace {
    // The document that stands for the namespace (imports point to it; moved declarations
    // are written into it); absent when it has none.
    std::optional<QString> rootSchema;
    // Declarations moved into the namespace, in the order moved; no two equal.
    std::vector<TRStructurePtr> movedStructures;
    TRStructureSet movedStructureSet;
    // The group or attribute-group name given to each moved declaration.
    TRStructureMap<QString> movedStructureNameMap;
    // Names given out in the namespace for element groups and for attribute groups.
    QSet<QString> movedElementNameSet;
    QSet<QString> movedAttributeNameSet;
    // A wildcard meaning "any namespace but this one" stands in a document of another
    // namespace (element wildcard, attribute wildcard).
    bool movedOtherElement = false;
    bool movedOtherAttribute = false;
    // Names of the groups that carry those wildcards; given on first request.
    QString otherElementName;
    QString otherAttributeName;
};
