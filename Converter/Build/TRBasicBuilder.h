// Turns the analysed grammar into the XML Schema model: one builder per grammar (the main one
// and each included one), filling one schema document with group, attribute-group and
// simple-type definitions, root declarations, includes and comments in component order.
//
// The builder owns its five pattern visitors and its component visitor; they refer back to it
// and never outlive it. The analysis, the guide and the reporter are shared by every builder
// of one conversion. Internal errors of the visitors throw TRConverterInternalError after
// reporting; the model built so far is then to be dropped.
//
// Threads: one conversion, one thread.
#pragma once

#include "Converter/Build/TRGuide.h"
#include "Converter/Base/TRName.h"
#include "Converter/Pattern/TRPatternForward.h"
#include "Converter/XSD/TRErrorReporter.h"
#include "Converter/XSD/TRXSDComment.h"
#include "Converter/XSD/TRXSDForward.h"
#include "Converter/XSD/TRXSDSchemaInfo.h"

#include <QString>

#include <memory>
#include <vector>

class TRAnnotated;
class TRElementAnnotation;
class TRNameNameClass;
class TRSimpleTypeBuilder;
class TRAttributeUseBuilder;
class TROptionalAttributeUseBuilder;
class TRXSDParticleBuilder;
class TROccursCalculator;
class TRXSDSchemaBuilder;
class TRWildcard;

class TRBasicBuilder {
public:
    // The root schema document of the analysis's main grammar (never null).
    static TRXSDSchemaPtr buildBasicSchemaWithSchemaInfoGuideErrorReporter(TRXSDSchemaInfo& schemaInfo,
                                                                           std::shared_ptr<TRGuide> guide,
                                                                           TRErrorReporterPtr errorReporter);

    TRBasicBuilder(TRXSDSchemaInfo& schemaInfo, std::shared_ptr<TRGuide> guide, TRErrorReporterPtr errorReporter,
                   TRXSDSchemaPtr schema, const QString& inheritedNamespace, const TRAnnotated& annotated,
                   bool groupEnableAbstractElements);
    ~TRBasicBuilder();
    TRBasicBuilder(const TRBasicBuilder&) = delete;
    TRBasicBuilder& operator=(const TRBasicBuilder&) = delete;

    // Built-in simple types, without annotation: "token" of length 0 (content that can only be
    // empty), a union of `type` and that empty type, and plain "string".
    static TRSimpleTypePtr emptySimpleTypeWithLocation(const TRSourceLocationPtr& location);
    static TRSimpleTypePtr unionWithEmptySimpleTypeLocation(TRSimpleTypePtr type, const TRSourceLocationPtr& location);
    static TRSimpleTypePtr stringTypeWithLocation(const TRSourceLocationPtr& location);
    // The inherited namespace when `ns` is the inherit marker itself (not merely its text).
    static QString resolveNamespaceInheritedNamespace(const QString& ns, const QString& inheritedNamespace);
    static std::vector<TRWildcardPtr> splitElementWildcard(const TRWildcardPtr& wildcard);
    // The documentation of the first documentation element annotation, or null.
    static TRAnnotationPtr annotationWithAnnotated(const TRAnnotated& annotated);
    // The joined text children; null as soon as an element child is met.
    static QString atomicValueForElementAnnotation(const TRElementAnnotation& annotation);
    // The "enableAbstractElements" attribute annotation ("true"/"false" after trimming), else
    // `current`.
    static bool groupEnableAbstractElementsWithAnnotatedCurrent(const TRAnnotated& annotated, bool current);

    // Whether a value pattern admits any string (text, or an unrestricted string-like type).
    bool patternAllowsAnyString(TRPatternPtr pattern);
    TRName nameWithNameNameClass(const TRNameNameClass& nameClass) const;
    QString resolveNamespace(const QString& ns) const;
    void addLeadingCommentsForAnnotated(const TRAnnotated& annotated);
    void addInitialChildCommentsForAnnotated(const TRAnnotated& annotated);
    void addTrailingCommentsForAnnotated(const TRAnnotated& annotated);
    void processGrammar(TRGrammarPattern& grammar);

    const TRXSDSchemaPtr& schema() const { return m_schema; }
    TRXSDSchemaInfo& schemaInfo() const { return m_schemaInfo; }
    const QString& inheritedNamespace() const { return m_inheritedNamespace; }
    TRSimpleTypeBuilder& simpleTypeBuilder() const { return *m_simpleTypeBuilder; }
    TRAttributeUseBuilder& attributeUseBuilder() const { return *m_attributeUseBuilder; }
    TROptionalAttributeUseBuilder& optionalAttributeUseBuilder() const { return *m_optionalAttributeUseBuilder; }
    TRXSDParticleBuilder& particleBuilder() const { return *m_particleBuilder; }
    TROccursCalculator& occursCalculator() const { return *m_occursCalculator; }
    const std::shared_ptr<TRGuide>& guide() const { return m_guide; }
    const TRErrorReporterPtr& errorReporter() const { return m_errorReporter; }

    // The child type of `pattern` in the analysis.
    TRChildTypePtr childType(TRPattern& pattern) const { return m_schemaInfo.childTypeForPattern(pattern); }

private:
    template <typename List>
    static void copyCommentsTo(const List& comments, TRXSDCommentList& target);
    template <typename List>
    void addComments(const List& comments);

    TRXSDSchemaPtr m_schema;
    TRXSDSchemaInfo& m_schemaInfo;
    QString m_inheritedNamespace;
    std::unique_ptr<TRSimpleTypeBuilder> m_simpleTypeBuilder;
    std::unique_ptr<TRAttributeUseBuilder> m_attributeUseBuilder;
    std::unique_ptr<TROptionalAttributeUseBuilder> m_optionalAttributeUseBuilder;
    std::unique_ptr<TRXSDParticleBuilder> m_particleBuilder;
    std::unique_ptr<TROccursCalculator> m_occursCalculator;
    std::unique_ptr<TRXSDSchemaBuilder> m_schemaBuilder;
    std::shared_ptr<TRGuide> m_guide;
    TRErrorReporterPtr m_errorReporter;
};
