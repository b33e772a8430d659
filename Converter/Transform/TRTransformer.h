// The simplifying pass over a built XML Schema model, run once before output: all groups that
// XML Schema 1.0 cannot take become repeated choices, unions of enumerations of one base type
// become one enumeration, attribute-use choices become attribute groups, and the attribute
// wildcards of a group merge into one. Each attribute-group definition is transformed once.
//
// Reference cycles (a group or attribute group that reaches itself) end at the reference met
// again: it is left as it is.
//
// Threads: one conversion, one thread. Reports nothing.
#pragma once

#include "Converter/Base/TRName.h"
#include "Converter/XSD/TRErrorReporter.h"
#include "Converter/XSD/TRXSDSchemaTransformer.h"

#include <QSet>
#include <QString>

#include <memory>
#include <unordered_set>
#include <vector>

class TRAttributeMapper;
class TRSingleAttributeUse;

class TRTransformer final : public TRXSDSchemaTransformer {
public:
    TRTransformer(TRXSDSchemaPtr schema, TRErrorReporterPtr errorReporter);
    ~TRTransformer() override;
    static std::unique_ptr<TRTransformer> transformerWithSchemaErrorReporter(TRXSDSchemaPtr schema,
                                                                            TRErrorReporterPtr errorReporter);

    // One restriction holding every enumeration facet of `members` when each is a restriction
    // of the first one's base type with enumeration facets only (at least two members); else
    // null.
    static TRSimpleTypePtr combineEnumerationAnd(const TRSimpleTypeUnion& simpleTypeUnion,
                                                 const TRSimpleTypeMemberList& members);
    // Which branch's use of one name a merged choice keeps: the first use without type and
    // default, else the first when all agree on type and default, else -1.
    static int chooseUseIndexLength(const std::vector<const TRSingleAttributeUse*>& uses, std::size_t length);
    // Whether the element's complex content is an all group that XML Schema accepts.
    static bool containsLegalAllGroup(const TRElement& element);

    // The definition's attribute uses, transformed on the first request.
    TRAttributeUsePtr transformedAttributeGroupForName(const QString& name);

    TRSimpleTypePtr visitUnion(const TRSimpleTypeUnion& simpleTypeUnion) override;
    TRXSDParticlePtr visitAll(const TRXSDParticleAll& all) override;
    TRAttributeUsePtr visitAttributeGroup(const TRAttributeGroup& group) override;
    TRAttributeUsePtr visitAttributeUseChoice(const TRAttributeUseChoice& choice) override;
    void visitAttributeGroupDefinition(TRAttributeGroupDefinition& definition) override;
    TRXSDParticlePtr visitElement(const TRElement& element) override;

    TRAttributeMapper& attributeMapper() { return *m_attributeMapper; }
    // The particle of the group definition of `name` unless a walk through it is under way
    // (a cycle); null then, or when there is no such group.
    TRXSDParticlePtr enterGroup(const QString& name);
    void leaveGroup(const QString& name) { m_groupsInProgress.remove(name); }

private:
    // The attribute that stands for `name` when a choice's branches disagree on it.
    TRAttributeUsePtr mergedAttribute(const TRAttributeUseChoice& choice, const TRName& name,
                                      const std::vector<const TRSingleAttributeUse*>& uses, bool required);

    std::unique_ptr<TRAttributeMapper> m_attributeMapper;
    QSet<QString> m_transformedAttributeGroups;
    QSet<QString> m_attributeGroupsInProgress;
    QSet<QString> m_groupsInProgress;
    bool m_preserveAllGroup = false;
    TRErrorReporterPtr m_errorReporter;
};
