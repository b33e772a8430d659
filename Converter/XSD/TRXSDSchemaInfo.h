// The grammar analysis: the first stage of XML Schema construction. Made once per conversion
// from the inferred schema collection, it forces the main document's pattern into a grammar,
// gathers that grammar's defines (combine methods, divs, includes and their overriding
// defines) and then answers the builders' questions: define and ref bodies, ignored define
// components, child types (memoised per pattern object), documents and encodings.
//
// Input errors met while gathering are logged ("input error - ...") and the offending
// component is skipped; they never reach the reporter, which the analysis only hands on.
//
// Child types: a pattern reached again while its own child type is being computed (a define
// that refers to itself with no element in between, e.g. a = optional(ref a)) counts as not
// allowed there, so the computation ends; results that depended on such a provisional answer
// for an outer pattern are not kept.
//
// Keeps the collection (and through it every pattern it keys by address) alive. One
// conversion, one thread; never copied.
#pragma once

#include "Converter/Pattern/TRSchemaCollection.h"
#include "Converter/XSD/TRChildType.h"
#include "Converter/XSD/TRDefine.h"
#include "Converter/XSD/TRErrorReporter.h"

#include "Converter/Base/TRConstants.h"
#include "Converter/Base/TROrderedMap.h"

#include <QString>

#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class TRChildTypeVisitor;

class TRXSDSchemaInfo {
public:
    // Analyses `collection` (forcing its main pattern into a grammar, in place).
    TRXSDSchemaInfo(std::shared_ptr<TRSchemaCollection> collection, TRErrorReporterPtr errorReporter);
    ~TRXSDSchemaInfo();
    TRXSDSchemaInfo(const TRXSDSchemaInfo&) = delete;
    TRXSDSchemaInfo& operator=(const TRXSDSchemaInfo&) = delete;
    static std::unique_ptr<TRXSDSchemaInfo> schemaInfoWithSchemaCollectionErrorReporter(
        std::shared_ptr<TRSchemaCollection> collection, TRErrorReporterPtr errorReporter);

    // `pattern` itself when it is a grammar; otherwise a new grammar (with the pattern's
    // location and context) whose one define "#start" has the pattern as body.
    static std::shared_ptr<TRGrammarPattern> convertToGrammar(const TRPatternPtr& pattern);
    // Replaces the main document's pattern by convertToGrammar of it (nothing without one).
    void forceGrammar();

    const QString& mainURI() const { return m_schemaCollection->mainURI(); }
    // The pattern of the document with that URI; null without one.
    TRPatternPtr schemaWithURI(const QString& URI) const;
    // That document's encoding name; null when it has none or does not exist.
    QString encodingWithURI(const QString& URI) const;

    // Computed once per pattern object (see the cycle rule above).
    TRChildTypePtr childTypeForPattern(TRPattern& pattern);

    TRPatternPtr start() { return defineWithName(TRStartDefineName).pattern; }
    // The gathered pattern of the reference's define; null when nothing was gathered.
    TRPatternPtr bodyForRefPattern(const TRRefPattern& ref);
    // The gathered pattern when `component` is its define's head; null for other components.
    TRPatternPtr bodyForDefineComponent(const TRDefineComponent& component);
    bool ignoresDefineComponent(const TRDefineComponent& component) const;
    // The record of `name`, made (status keep, nothing gathered) on the first request.
    TRDefine& defineWithName(const QString& name);

    const std::shared_ptr<TRSchemaCollection>& schemaCollection() const { return m_schemaCollection; }
    // The forced main grammar; null when the collection has no main document.
    const std::shared_ptr<TRGrammarPattern>& grammar() const { return m_grammar; }
    const TROrderedMap<QString, std::shared_ptr<TRDefine>>& defineMap() const { return m_defineMap; }
    const TRErrorReporterPtr& errorReporter() const { return m_errorReporter; }

private:
    friend class TRGrammarVisitor;
    void ignoreDefineComponent(TRDefineComponent& component);
    // Keeps a grammar made for an included document that was not one, so that the define
    // components gathered from it stay alive (and their addresses unique).
    void keepConvertedGrammar(std::shared_ptr<TRGrammarPattern> grammar);

    std::shared_ptr<TRSchemaCollection> m_schemaCollection;
    std::shared_ptr<TRGrammarPattern> m_grammar;
    std::unordered_map<const TRPattern*, TRChildTypePtr> m_childTypeMap;
    std::unique_ptr<TRChildTypeVisitor> m_childTypeVisitor;
    TROrderedMap<QString, std::shared_ptr<TRDefine>> m_defineMap;
    std::unordered_set<const TRDefineComponent*> m_ignoredDefines;
    std::vector<std::shared_ptr<TRPattern>> m_keptPatterns;
    TRErrorReporterPtr m_errorReporter;

    // Patterns whose child type is being computed, with their depth in that computation; and
    // the least depth a cycle has reached back to in the computation under way.
    std::unordered_map<const TRPattern*, std::size_t> m_childTypesInProgress;
    std::size_t m_lowestCycleDepth;
};
