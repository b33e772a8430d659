/*
 * Answers questions about the source patterns during a conversion: the child type of a pattern,
 * the body behind a reference, and the pattern or encoding of a document. Construction first makes
 * the main document's pattern a grammar and then sends a visitor over its components. Child types
 * are computed on demand by a visitor that is given this object, and are remembered per pattern
 * with special care for recursion. Definitions are kept by name and created on first request.
 */
#include "Converter/XSD/TRXSDSchemaInfo.h"

#include "Converter/Base/TRConstants.h"
#include "Converter/Pattern/TRComponents.h"
#include "Converter/Pattern/TRPatterns.h"
#include "Converter/Pattern/TRSchemaDocument.h"
#include "Converter/XSD/TRChildTypeVisitor.h"
#include "Converter/XSD/TRGrammarVisitor.h"

#include <limits>

namespace {

// Larger than any real depth, so it never wins a minimum and passes the "final" test at every
// depth.
constexpr std::size_t kNoCycle = std::numeric_limits<std::size_t>::max();

}  // namespace

TRXSDSchemaInfo::TRXSDSchemaInfo(std::shared_ptr<TRSchemaCollection> collection, TRErrorReporterPtr errorReporter)
    : m_schemaCollection(std::move(collection)),
      m_childTypeVisitor(std::make_unique<TRChildTypeVisitor>(*this)),
      m_errorReporter(std::move(errorReporter)),
      m_lowestCycleDepth(kNoCycle)
{
    // Has to run before the cast, which would give null for a main pattern that is not a grammar.
    // The grammar stays null only if the main document or its pattern is absent.
    forceGrammar();
    m_grammar = std::dynamic_pointer_cast<TRGrammarPattern>(schemaWithURI(mainURI()));
    if (m_grammar) {
        TRGrammarVisitor visitor(*this);
        m_grammar->componentsAccept(visitor);
    }
}

TRXSDSchemaInfo::~TRXSDSchemaInfo() = default;

std::unique_ptr<TRXSDSchemaInfo> TRXSDSchemaInfo::schemaInfoWithSchemaCollectionErrorReporter(
    std::shared_ptr<TRSchemaCollection> collection, TRErrorReporterPtr errorReporter)
{
    return std::make_unique<TRXSDSchemaInfo>(std::move(collection), std::move(errorReporter));
}

std::shared_ptr<TRGrammarPattern> TRXSDSchemaInfo::convertToGrammar(const TRPatternPtr& pattern)
{
    if (auto grammar = std::dynamic_pointer_cast<TRGrammarPattern>(pattern))
        return grammar;
    // Any other pattern becomes the body of a single start definition in a new grammar, which
    // takes over its location and context.
    auto grammar = TRGrammarPattern::grammarPattern();
    grammar->setSourceLocation(pattern->sourceLocation());
    grammar->setContext(pattern->context());
    auto start = TRDefineComponent::defineComponentWithNameBody(TRStartDefineName, pattern);
    start->setSourceLocation(pattern->sourceLocation());
    grammar->components().push_back(start);
    return grammar;
}

void TRXSDSchemaInfo::forceGrammar()
{
    const auto* document = m_schemaCollection->schemaDocumentMap().find(mainURI());
    if (document && *document && (*document)->pattern())
        (*document)->setPattern(convertToGrammar((*document)->pattern()));
}

TRPatternPtr TRXSDSchemaInfo::schemaWithURI(const QString& URI) const
{
    const auto* document = m_schemaCollection->schemaDocumentMap().find(URI);
    return document && *document ? (*document)->pattern() : nullptr;
}

QString TRXSDSchemaInfo::encodingWithURI(const QString& URI) const
{
    const auto* document = m_schemaCollection->schemaDocumentMap().find(URI);
    return document && *document ? (*document)->encoding() : QString();
}

// Patterns can be recursive, so an answer is remembered only once it is final. Say A (depth 0)
// contains B (depth 1), which leads back to A. Meeting A again sets the lowest depth to 0 and
// answers "not allowed" for now. For B, 0 >= 1 fails, so its answer is returned but not stored,
// and the 0 is passed outwards. For A, 0 >= 0 holds, so A is stored; a later request for B is
// computed afresh with A known.
TRChildTypePtr TRXSDSchemaInfo::childTypeForPattern(TRPattern& pattern)
{
    if (const auto known = m_childTypeMap.find(&pattern); known != m_childTypeMap.end())
        return known->second;
    if (const auto open = m_childTypesInProgress.find(&pattern); open != m_childTypesInProgress.end()) {
        m_lowestCycleDepth = std::min(m_lowestCycleDepth, open->second);
        return TRChildTypeNotAllowed();
    }
    const std::size_t depth = m_childTypesInProgress.size();
    const std::size_t outerLowest = m_lowestCycleDepth;
    m_childTypesInProgress.emplace(&pattern, depth);
    // Starts a separate record for this pattern's subtree, so that a cycle found earlier by a
    // sibling does not keep this answer from being stored.
    m_lowestCycleDepth = kNoCycle;
    TRChildTypePtr childType;
    try {
        childType = pattern.accept(*m_childTypeVisitor);
    } catch (...) {
        // Without this cleanup a later request would take the pattern for one still open and
        // answer "not allowed".
        m_childTypesInProgress.erase(&pattern);
        m_lowestCycleDepth = outerLowest;
        throw;
    }
    m_childTypesInProgress.erase(&pattern);
    if (m_lowestCycleDepth >= depth) {
        // Final: no answer below depended on a pattern still open further out.
        m_childTypeMap.emplace(&pattern, childType);
        // A cycle closed at or below this depth does not concern the outer patterns, so their own
        // record is restored.
        m_lowestCycleDepth = outerLowest;
    } else {
        m_lowestCycleDepth = std::min(outerLowest, m_lowestCycleDepth);
    }
    return childType;
}

TRPatternPtr TRXSDSchemaInfo::bodyForRefPattern(const TRRefPattern& ref)
{
    return defineWithName(ref.name()).pattern;
}

TRPatternPtr TRXSDSchemaInfo::bodyForDefineComponent(const TRDefineComponent& component)
{
    const TRDefine& define = defineWithName(component.name());
    // Several components may share a name; only the one recorded as head gets the body, and the
    // others get null.
    return define.head.get() == &component ? define.pattern : nullptr;
}

bool TRXSDSchemaInfo::ignoresDefineComponent(const TRDefineComponent& component) const
{
    return m_ignoredDefines.contains(&component);
}

TRDefine& TRXSDSchemaInfo::defineWithName(const QString& name)
{
    if (auto* known = m_defineMap.find(name))
        return **known;
    auto define = std::make_shared<TRDefine>();
    // The map shares ownership of the define, so the reference returned outlives the local
    // pointer. Even a mere lookup of an unknown name leaves an entry here.
    m_defineMap.insertOrAssign(name, define);
    return *define;
}

void TRXSDSchemaInfo::ignoreDefineComponent(TRDefineComponent& component)
{
    m_ignoredDefines.insert(&component);
}

void TRXSDSchemaInfo::keepConvertedGrammar(std::shared_ptr<TRGrammarPattern> grammar)
{
    // Child types and ignored components are keyed by address, so a converted grammar is kept
    // alive here; a freed address could be reused and match an old entry.
    m_keptPatterns.push_back(std::move(grammar));
}
