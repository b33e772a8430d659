/*
 * Walks a name class and gathers one wildcard from it. Each any-name or namespace-name part
 * outside an exception resets the working sets, fills them by visiting its exception with
 * m_inExcept set, and joins the outcome to m_wildcard. The visits thus mean different things
 * inside and outside an exception. A separate static step splits a finished wildcard for element
 * use.
 */
#include "Converter/XSD/TRWildcardBuilder.h"

#include "Converter/Pattern/TRNameClasses.h"

namespace {

const QString& inheritMarkerText()
{
    static const QString marker = QStringLiteral("#inherit");
    return marker;
}

}  // namespace

TRWildcardPtr TRWildcardBuilder::wildcardWithNameClassInheritedNamespace(TRNameClass& nameClass,
                                                                         const QString& inheritedNamespace)
{
    TRWildcardBuilder builder(inheritedNamespace);
    nameClass.accept(builder);
    return builder.m_wildcard;
}

// Resolved by text, not by the marker's identity: any namespace that reads "#inherit" here
// stands for the inherited one.
QString TRWildcardBuilder::resolveNamespace(const QString& ns) const
{
    return ns == inheritMarkerText() ? m_inheritedNamespace : ns;
}

void TRWildcardBuilder::combineWildcard(const TRWildcardPtr& wildcard)
{
    // The first part is taken as it is, since unionAnd needs two wildcards.
    m_wildcard = m_wildcard ? TRWildcard::unionAnd(*m_wildcard, *wildcard) : wildcard;
}

TRVoidValue TRWildcardBuilder::visitChoice(TRChoiceNameClass& nameClass)
{
    nameClass.childrenAccept(*this);
    return TRVoidValueSingleton;
}

TRVoidValue TRWildcardBuilder::visitAnyName(TRAnyNameNameClass& nameClass)
{
    // Inside an exception an any-name adds nothing to the sets.
    if (m_inExcept)
        return TRVoidValueSingleton;
    // Clears what an earlier part of a choice left behind, which would otherwise be excluded here
    // too.
    m_namespaces = TRNamespaceSet();
    m_excludedNames = TRNameSet();
    if (const TRNameClassPtr except = nameClass.except()) {
        m_inExcept = true;
        except->accept(*this);
        m_inExcept = false;
    }
    combineWildcard(TRWildcard::wildcardWithPositiveNamespacesExcludedNames(false, m_namespaces, m_excludedNames));
    return TRVoidValueSingleton;
}

TRVoidValue TRWildcardBuilder::visitNamespaceName(TRNamespaceNameNameClass& nameClass)
{
    const QString ns = resolveNamespace(nameClass.ns());
    if (m_inExcept) {
        // Null means that the exception belongs to an any-name, so the whole namespace is
        // excluded. Within a namespace-name's exception it is ignored.
        if (m_inNamespace.isNull())
            m_namespaces.insert(ns);
        return TRVoidValueSingleton;
    }
    m_excludedNames = TRNameSet();
    if (const TRNameClassPtr except = nameClass.except()) {
        m_namespaces = TRNamespaceSet();
        // Set before the exception is visited, because visitName compares against it. An empty but
        // non-null string still counts as a namespace here.
        m_inNamespace = ns;
        m_inExcept = true;
        except->accept(*this);
        m_inExcept = false;
        m_inNamespace = QString();
    }
    // Starts afresh so that the positive wildcard lists this namespace alone.
    m_namespaces = TRNamespaceSet();
    m_namespaces.insert(ns);
    combineWildcard(TRWildcard::wildcardWithPositiveNamespacesExcludedNames(true, m_namespaces, m_excludedNames));
    return TRVoidValueSingleton;
}

TRVoidValue TRWildcardBuilder::visitName(TRNameNameClass& nameClass)
{
    if (!m_inExcept)
        return TRVoidValueSingleton;
    const QString ns = resolveNamespace(nameClass.namespaceURI());
    // A name from another namespace lies outside the namespace-name, so excluding it would change
    // nothing.
    if (!m_inNamespace.isNull() && m_inNamespace != ns)
        return TRVoidValueSingleton;
    m_excludedNames.insert(TRName(ns, nameClass.localName()));
    return TRVoidValueSingleton;
}

std::vector<TRWildcardPtr> TRWildcardBuilder::splitElementWildcard(const TRWildcardPtr& wildcard)
{
    if (!wildcard)
        return {};
    const TRNamespaceSet& namespaces = wildcard->namespaces();
    // With "" already excluded, or with no namespace or several, the wildcard is returned unsplit.
    if (wildcard->positive() || namespaces.contains(QString("")) || namespaces.size() != 1)
        return {wildcard};
    // Example: all but {p}, less p2:x and an unqualified y, becomes all but {p, ""} less p2:x,
    // then {""} less y.
    TRNamespaceSet withoutNamespace;
    withoutNamespace.insert(*namespaces.begin());
    withoutNamespace.insert(QString(""));
    TRNameSet namedExclusions;
    TRNameSet unnamedExclusions;
    for (const TRName& name : wildcard->excludedNames())
        (name.namespaceURI().isEmpty() ? unnamedExclusions : namedExclusions).insert(name);
    TRNamespaceSet onlyNoNamespace;
    onlyNoNamespace.insert(QString(""));
    return {TRWildcard::wildcardWithPositiveNamespacesExcludedNames(false, withoutNamespace, namedExclusions),
            TRWildcard::wildcardWithPositiveNamespacesExcludedNames(true, onlyNoNamespace, unnamedExclusions)};
}
