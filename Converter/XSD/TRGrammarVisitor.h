// Gathers the defines of the main grammar into a TRXSDSchemaInfo (used only while the
// analysis is made): combine methods, divs, includes and their overriding defines. Input
// errors are logged and the component is skipped.
#pragma once

#include "Converter/Base/TRVoidValue.h"
#include "Converter/Pattern/TRComponentVisitor.h"
#include "Converter/XSD/TRXSDSchemaInfo.h"

#include <QSet>
#include <QString>

class TRGrammarVisitor final : public TRComponentVisitor<TRVoidValue> {
public:
    explicit TRGrammarVisitor(TRXSDSchemaInfo& schemaInfo) : m_schemaInfo(schemaInfo) {}

    TRVoidValue visitDefine(TRDefineComponent& component) override;
    TRVoidValue visitDiv(TRDivComponent& component) override;
    TRVoidValue visitInclude(TRIncludeComponent& component) override;

private:
    // One overriding define met inside an include, with the status its define had before.
    struct Override {
        TRDefine* define;
        QString name;
        quint64 status;
    };

    void combineIntoDefine(TRDefineComponent& component, TRDefine& define);
    bool adoptCombine(TRDefineComponent& component, TRDefine& define);
    void readIncludedDocument(TRIncludeComponent& include, std::vector<Override>& overrides);

    TRXSDSchemaInfo& m_schemaInfo;  // not owned
    QSet<QString> m_openIncludes;
    QSet<QString> m_allIncludes;
    std::vector<Override>* m_overrides = nullptr;  // the current include's list; null at the top level
};
