/*
 * Walks the input grammar as a visitor, tallying which prefix goes with which namespace, then
 * grants the winners through the prefix manager. The factory finishes the counting walk before
 * assignPrefixes can run, so the totals and the reservations made by visitValue are complete
 * before the first of these grants. Names and values reach notePrefixNamespace with the inherit
 * marker already replaced by m_inheritedNamespace, which visitInclude swaps for the length of an
 * include.
 */
#include "Converter/Namespace/TRPrefixSelector.h"

#include "Converter/Base/TRConstants.h"
#include "Converter/Namespace/TRPrefixManager.h"
#include "Converter/Pattern/TRComponents.h"
#include "Converter/Pattern/TRContext.h"
#include "Converter/Pattern/TRNameClasses.h"
#include "Converter/Pattern/TRPatterns.h"
#include "Converter/XSD/TRXSDSchemaInfo.h"

TRPrefixSelector TRPrefixSelector::prefixSelectorWithPrefixManagerSchemaInfo(TRPrefixManager& prefixManager,
                                                                            const TRXSDSchemaInfo& schemaInfo)
{
    TRPrefixSelector selector(prefixManager, schemaInfo);
    selector.countInput();
    return selector;
}

// Outside an include the inherit marker means the absent namespace.
TRPrefixSelector::TRPrefixSelector(TRPrefixManager& prefixManager, const TRXSDSchemaInfo& schemaInfo)
    : m_prefixManager(&prefixManager), m_schemaInfo(&schemaInfo), m_inheritedNamespace(QStringLiteral(""))
{
}

void TRPrefixSelector::countInput()
{
    const auto& grammar = m_schemaInfo->grammar();
    if (!grammar)
        return;
    for (const auto& component : grammar->components())
        component->accept(*this);
    if (const auto& context = grammar->context()) {
        // Each declared prefix counts as one use, after the components, so an unused declaration
        // is still a candidate but loses a tie to a prefix met there.
        for (const QString& prefix : context->prefixes())
            if (!prefix.isEmpty())
                notePrefixNamespace(prefix, resolveNamespace(context->resolveNamespaceWithPrefix(prefix)));
    }
}

// Namespaces are served in first-met order, so an earlier one takes a contested prefix even if a
// later one used it more. With counts a: 2, b: 5, c: 5 the choice is b, or c if b is taken. A
// namespace without a usable prefix is left for prefixForNamespace to settle.
void TRPrefixSelector::assignPrefixes()
{
    for (const auto& [ns, usages] : m_namespacePrefixUseageMap) {
        if (ns.isEmpty() || ns == TRXMLNamespaceURI)
            continue;
        QString best;
        qint64 bestCount = 0;
        for (const auto& [prefix, count] : usages) {
            if ((best.isNull() || count > bestCount) && m_prefixManager->canUsePrefixForNamespace(prefix, ns)) {
                best = prefix;
                bestCount = count;
            }
        }
        if (!best.isNull())
            m_prefixManager->usePrefixForNamespace(best, ns);
    }
}

QString TRPrefixSelector::resolveNamespace(const QString& ns) const
{
    return TRIsInheritNamespace(ns) ? m_inheritedNamespace : ns;
}

void TRPrefixSelector::notePrefixNamespace(const QString& prefix, const QString& ns)
{
    if (prefix.isNull() || ns.isEmpty())
        return;
    ++m_namespacePrefixUseageMap[ns][prefix];
}

TRVoidValue TRPrefixSelector::visitDefine(TRDefineComponent& component)
{
    if (component.body())
        component.body()->accept(*this);
    return TRVoidValueSingleton;
}

TRVoidValue TRPrefixSelector::visitDiv(TRDivComponent& component)
{
    for (const auto& child : component.components())
        child->accept(*this);
    return TRVoidValueSingleton;
}

TRVoidValue TRPrefixSelector::visitInclude(TRIncludeComponent& component)
{
    const QString href = component.href();
    const TRPatternPtr included = m_schemaInfo->schemaWithURI(href);
    if (!included || m_includesBeingWalked.contains(href))
        return TRVoidValueSingleton;
    // The set holds just the includes now open, so a document included twice side by side is
    // counted twice, each time under that include's namespace.
    m_includesBeingWalked.insert(href);
    const QString saved = m_inheritedNamespace;
    // Resolved while the outer namespace is still in force: an inheriting include inside one with
    // namespace "u" passes on "u".
    m_inheritedNamespace = resolveNamespace(component.ns());
    if (auto* grammar = dynamic_cast<TRGrammarPattern*>(included.get())) {
        for (const auto& child : grammar->components())
            child->accept(*this);
    } else {
        included->accept(*this);
    }
    m_inheritedNamespace = saved;
    m_includesBeingWalked.remove(href);
    return TRVoidValueSingleton;
}

// Visiting the name before the content puts outer names first in the first-met order that settles
// ties.
TRVoidValue TRPrefixSelector::visitElement(TRElementPattern& pattern)
{
    if (pattern.nameClass())
        pattern.nameClass()->accept(*this);
    if (pattern.child())
        pattern.child()->accept(*this);
    return TRVoidValueSingleton;
}

TRVoidValue TRPrefixSelector::visitAttribute(TRAttributePattern& pattern)
{
    if (pattern.nameClass())
        pattern.nameClass()->accept(*this);
    return TRVoidValueSingleton;
}

TRVoidValue TRPrefixSelector::visitChoice(TRChoicePattern& pattern)
{
    return visitComposite(pattern);
}

TRVoidValue TRPrefixSelector::visitChoice(TRChoiceNameClass& nameClass)
{
    for (const auto& child : nameClass.children())
        child->accept(*this);
    return TRVoidValueSingleton;
}

TRVoidValue TRPrefixSelector::visitComposite(TRCompositePattern& pattern)
{
    for (const auto& child : pattern.children())
        child->accept(*this);
    return TRVoidValueSingleton;
}

TRVoidValue TRPrefixSelector::visitUnary(TRUnaryPattern& pattern)
{
    if (pattern.child())
        pattern.child()->accept(*this);
    return TRVoidValueSingleton;
}

// Each occurrence adds one, so a prefix written on many names outweighs one written on few.
TRVoidValue TRPrefixSelector::visitName(TRNameNameClass& nameClass)
{
    notePrefixNamespace(nameClass.prefix(), resolveNamespace(nameClass.namespaceURI()));
    return TRVoidValueSingleton;
}

TRVoidValue TRPrefixSelector::visitValue(TRValuePattern& pattern)
{
    for (const auto& [prefix, boundNamespace] : pattern.prefixMap()) {
        if (prefix.isEmpty())
            continue;
        const QString ns = resolveNamespace(boundNamespace);
        notePrefixNamespace(prefix, ns);
        // Applies even to a binding to the absent namespace, which is not counted. If a value
        // binds "xs" to "u", the XML Schema namespace must look further, to "xsd" for instance,
        // while "u" may still get "xs".
        if (ns != TRXSDNamespaceURI)
            m_prefixManager->reservePrefix(prefix);
    }
    return TRVoidValueSingleton;
}
