// Counts the prefixes the input grammar used for each namespace (names of elements and
// attributes, prefixes bound inside values, the grammar's own namespace context) and gives
// each namespace its most used prefix that is still free. Exists only while a prefix manager
// is made.
//
// Includes are followed into the included grammar with the include's namespace standing for
// the inherit marker; an include met again while it is being walked (a cycle) is not
// followed a second time.
#pragma once

#include "Converter/Base/TROrderedMap.h"
#include "Converter/Pattern/TRAbstractVisitor.h"

#include <QSet>
#include <QString>

class TRPrefixManager;
class TRXSDSchemaInfo;

class TRPrefixSelector final : public TRAbstractVisitor {
public:
    // A selector that has already counted the input's prefixes. `prefixManager` and
    // `schemaInfo` are not owned and must outlive the selector.
    static TRPrefixSelector prefixSelectorWithPrefixManagerSchemaInfo(TRPrefixManager& prefixManager,
                                                                     const TRXSDSchemaInfo& schemaInfo);

    // Gives every counted namespace (but the absent and the XML namespace) its most counted
    // usable prefix; an equal count never displaces the earlier prefix.
    void assignPrefixes();
    // The inherit marker stands for the namespace inherited at the current place.
    QString resolveNamespace(const QString& ns) const;
    void notePrefixNamespace(const QString& prefix, const QString& ns);

    TRVoidValue visitDefine(TRDefineComponent& component) override;
    TRVoidValue visitDiv(TRDivComponent& component) override;
    TRVoidValue visitInclude(TRIncludeComponent& component) override;
    TRVoidValue visitElement(TRElementPattern& pattern) override;
    TRVoidValue visitAttribute(TRAttributePattern& pattern) override;
    TRVoidValue visitChoice(TRChoicePattern& pattern) override;
    TRVoidValue visitChoice(TRChoiceNameClass& nameClass) override;
    TRVoidValue visitComposite(TRCompositePattern& pattern) override;
    TRVoidValue visitUnary(TRUnaryPattern& pattern) override;
    TRVoidValue visitName(TRNameNameClass& nameClass) override;
    TRVoidValue visitValue(TRValuePattern& pattern) override;

private:
    TRPrefixSelector(TRPrefixManager& prefixManager, const TRXSDSchemaInfo& schemaInfo);
    void countInput();

    TRPrefixManager* m_prefixManager;  // not owned
    const TRXSDSchemaInfo* m_schemaInfo;  // not owned
    QString m_inheritedNamespace;
    // Namespace -> prefix -> uses.
    TROrderedMap<QString, TROrderedMap<QString, qint64>> m_namespacePrefixUseageMap;
    QSet<QString> m_includesBeingWalked;
};
