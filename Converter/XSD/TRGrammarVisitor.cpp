/*
 * Walks a grammar's components and gathers the bodies of each define name into one TRDefine
 * record. Bodies that share a name are joined under a choice or interleave wrapper. An include is
 * handled in two steps: its own overriding components are gathered first, then the included
 * document is read with those names set to Require, so its versions are passed over. The visitor's
 * include sets and current override list are shared by all these steps.
 */
#include "Converter/XSD/TRGrammarVisitor.h"

#include "Converter/Base/TRConstants.h"
#include "Converter/Pattern/TRComponents.h"
#include "Converter/Pattern/TRPatterns.h"
#include "QVServices/QVSLog.h"

TRVoidValue TRGrammarVisitor::visitDefine(TRDefineComponent& component)
{
    const QString& name = component.name();
    TRDefine& define = m_schemaInfo.defineWithName(name);
    // Inside an include the record's address is kept for later status changes, so it must stay
    // valid while further names are looked up.
    if (m_overrides)
        m_overrides->push_back({&define, name, define.status});
    if (define.status != TRDefine::Keep) {
        m_schemaInfo.ignoreDefineComponent(component);
        // For an overridden name this changes Require to Ignore, which later shows that the
        // included document did have something to replace.
        define.status = TRDefine::Ignore;
        return TRVoidValueSingleton;
    }
    if (!adoptCombine(component, define))
        return TRVoidValueSingleton;
    combineIntoDefine(component, define);
    return TRVoidValueSingleton;
}

// Answers whether the component may be gathered; logs why not.
bool TRGrammarVisitor::adoptCombine(TRDefineComponent& component, TRDefine& define)
{
    const TRCombine* combine = component.combine();
    if (!combine) {
        // One component per name may lack a combine method; a second is rejected even if others in
        // between had one.
        if (define.hadImplicit) {
            QVLog(QVLogLevelInformation, "input error - %@/%@: multiple_define", component.name(),
                  component.sourceLocation());
            return false;
        }
        define.hadImplicit = true;
    } else if (!define.combine) {
        // The first method met decides the wrapper, and later ones must be the same object, as
        // methods are compared by pointer. The wrapper starts empty and is not yet the pattern.
        define.combine = combine;
        if (combine == TRCombineChoice())
            define.wrapper = TRChoicePattern::choicePattern();
        else
            define.wrapper = TRInterleavePattern::interleavePattern();
        define.wrapper->setSourceLocation(component.sourceLocation());
    } else if (define.combine != combine) {
        QVLog(QVLogLevelInformation, "input error - %@/%@: inconsistent_combine", component.name(),
              component.sourceLocation());
        return false;
    }
    return true;
}

void TRGrammarVisitor::combineIntoDefine(TRDefineComponent& component, TRDefine& define)
{
    // With bodies b1, b2 and b3, the first is stored bare. The second moves b1 into the wrapper,
    // adds b2 and makes the wrapper the pattern. The third finds the wrapper in place and only
    // adds b3.
    if (!define.pattern) {
        define.pattern = component.body();
        define.head = TRShared(component);
        return;
    }
    // A second body without any combine method cannot reach here (multiple_define), so a
    // wrapper exists.
    if (define.pattern != define.wrapper)
        define.wrapper->children().push_back(define.pattern);
    define.wrapper->children().push_back(component.body());
    define.pattern = define.wrapper;
}

TRVoidValue TRGrammarVisitor::visitDiv(TRDivComponent& component)
{
    component.componentsAccept(*this);
    return TRVoidValueSingleton;
}

TRVoidValue TRGrammarVisitor::visitInclude(TRIncludeComponent& include)
{
    std::vector<Override> overrides;
    std::vector<Override>* const outer = m_overrides;
    // Defines met among the include's own components, also inside its divs, land in this local
    // list. The outer list is put back before the included document is read, so that document's
    // defines are not taken for overrides of this include.
    m_overrides = &overrides;
    include.componentsAccept(*this);
    m_overrides = outer;

    const QString& href = include.href();
    // This test must come first: a document still being read is in both sets, and would otherwise
    // be reported as multiple_include. After either error the overrides stay gathered.
    if (m_openIncludes.contains(href)) {
        QVLog(QVLogLevelInformation, "input error - %@: include_loop: %@", include.sourceLocation(), href);
        return TRVoidValueSingleton;
    }
    if (m_allIncludes.contains(href)) {
        QVLog(QVLogLevelInformation, "input error - %@: multiple_include: %@", include.sourceLocation(), href);
        return TRVoidValueSingleton;
    }
    readIncludedDocument(include, overrides);
    return TRVoidValueSingleton;
}

void TRGrammarVisitor::readIncludedDocument(TRIncludeComponent& include, std::vector<Override>& overrides)
{
    for (Override& record : overrides) {
        // The status is read again here, since visitDefine may have changed it after making the
        // record. A name overridden once goes from Keep to Require, to Ignore when the included
        // document defines it, and back to Keep at the end.
        record.status = record.define->status;
        record.define->status = TRDefine::Require;
    }
    const QString& href = include.href();
    // The href stays in m_allIncludes for good but in m_openIncludes only during the reading,
    // which tells a repeated include from a loop.
    m_allIncludes.insert(href);
    m_openIncludes.insert(href);
    if (const TRPatternPtr included = m_schemaInfo.schemaWithURI(href)) {
        // An included document that is not a grammar counts as one whose start is its pattern.
        auto grammar = TRXSDSchemaInfo::convertToGrammar(included);
        if (grammar != included)
            m_schemaInfo.keepConvertedGrammar(grammar);
        grammar->componentsAccept(*this);
    }
    m_openIncludes.remove(href);
    for (const Override& record : overrides) {
        // Still Require means that no component of that name was met in the included document, or
        // that no document was obtained. The test must precede the restoring of the status below.
        if (record.define->status == TRDefine::Require) {
            if (record.name == TRStartDefineName)
                QVLog(QVLogLevelInformation, "input error - %@: missing_start_replacement", include.sourceLocation());
            else
                QVLog(QVLogLevelInformation, "input error - %@/%@: missing_define_replacement", record.name,
                      include.sourceLocation());
        }
        record.define->status = record.status;
    }
}
