/*
 * Walks a document with one namespace held as current and compares each qualified name it meets
 * with that namespace. A declaration that belongs elsewhere is noted in its name's record, then
 * added to its own namespace's list. A moved element's content, and each included document, is
 * walked by a new mover with its own current namespace. The movers share only the namespace
 * manager, where the results collect.
 */
#include "Converter/Namespace/TRStructureMover.h"

#include "Converter/Namespace/TRNamespaceManager.h"
#include "Converter/XSD/TRInclude.h"
#include "Converter/XSD/TRWildcardAttribute.h"
#include "Converter/XSD/TRWildcardElement.h"
#include "Converter/XSD/TRXSDSchema.h"

TRVoidValue TRStructureMover::visitElement(const TRElement& element)
{
    const QString& ns = element.name().namespaceURI();
    TRNameInfo& info = m_namespaceManager->lookupElementName(element.name());
    const TRStructurePtr self = TRXSDShared(element);
    // In a document of namespace "a", an element of "b" moves. An unqualified one stays if it
    // differs from its name's global declaration, and its content is still walked under "a".
    if (ns == m_currentNamespace || (ns.isEmpty() && !TRStructureEquals(self, info.globalType))) {
        TRXSDSchemaWalker::visitElement(element);
        return TRVoidValueSingleton;
    }
    noteMovedNameInfo(info, self);
    moveStructure(self, ns);
    // The content goes with the element, so it is judged against the new namespace: an element of
    // "a" inside a moved element of "b" moves back to "a".
    TRStructureMover inner(*m_namespaceManager, ns);
    inner.TRXSDSchemaWalker::visitElement(element);
    return TRVoidValueSingleton;
}

TRVoidValue TRStructureMover::visitAttribute(const TRAttribute& attribute)
{
    const QString& ns = attribute.name().namespaceURI();
    if (ns.isEmpty() || ns == m_currentNamespace)
        return TRVoidValueSingleton;
    const TRStructurePtr self = TRXSDShared(attribute);
    noteMovedNameInfo(m_namespaceManager->lookupAttributeName(attribute.name()), self);
    moveStructure(self, ns);
    return TRVoidValueSingleton;
}

TRVoidValue TRStructureMover::visitWildcardElement(const TRWildcardElement& wildcard)
{
    visitWildcard(*wildcard.wildcard(), true);
    return TRVoidValueSingleton;
}

TRVoidValue TRStructureMover::visitWildcardAttribute(const TRWildcardAttribute& wildcard)
{
    visitWildcard(*wildcard.wildcard(), false);
    return TRVoidValueSingleton;
}

void TRStructureMover::visitInclude(TRInclude& include)
{
    const TRXSDSchemaPtr included = include.includedSchema();
    if (!included)
        return;
    // Target namespaces must be chosen before this walk, because an undecided one is read here as
    // the absent namespace.
    TRStructureMover mover(*m_namespaceManager,
                           m_namespaceManager->targetNamespaceForSchemaURI(included->URI()).value_or(QString("")));
    included->accept(mover);
}

void TRStructureMover::noteMovedNameInfo(TRNameInfo& info, const TRStructurePtr& structure)
{
    // The first move makes the structure the name's global declaration. A second, different one
    // clears it, as neither can then speak for the name. Marks above Moved are left alone.
    if (info.occur < TRNameInfo::Moved) {
        info.occur = TRNameInfo::Moved;
        info.globalType = structure;
    } else if (info.occur == TRNameInfo::Moved && !TRStructureEquals(structure, info.globalType)) {
        info.globalType = nullptr;
    }
}

void TRStructureMover::moveStructure(const TRStructurePtr& structure, const QString& namespaceURI)
{
    TRTargetNamespace& record = m_namespaceManager->lookupTargetNamespace(namespaceURI);
    // The set rejects an equal declaration and the vector keeps the order, so both must grow
    // together.
    if (record.movedStructureSet.insert(structure).second)
        record.movedStructures.push_back(structure);
}

void TRStructureMover::visitWildcard(const TRWildcard& wildcard, bool isElement)
{
    const std::optional<QString> other = TRNamespaceManager::otherNamespaceForWildcard(wildcard);
    if (!other || *other == m_currentNamespace)
        return;
    TRTargetNamespace& record = m_namespaceManager->lookupTargetNamespace(*other);
    (isElement ? record.movedOtherElement : record.movedOtherAttribute) = true;
}
