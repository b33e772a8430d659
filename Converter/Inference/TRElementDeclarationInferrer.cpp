/*
 * Gathers the attributes and content of one element name over its occurrences and builds a
 * declaration from them on request. Content begins as plain values, becomes an ordered child model
 * when a child arrives, and becomes a set of names without sequence once useMixedContent() runs.
 * Which optional members are set is itself the mode, so each switch must drop the inferrer it
 * leaves. The list of required attributes starts with the first occurrence and can only shrink.
 */
#include "Converter/Inference/TRElementDeclarationInferrer.h"

#include "Converter/Inference/TRParticles.h"

#include <algorithm>

TRElementDeclarationInferrer::TRElementDeclarationInferrer(std::shared_ptr<const TRDatatypeRepertoire> datatypes,
                                                           const std::vector<TRName>& attributeNames)
    : m_datatypes(std::move(datatypes))
{
    // Duplicates are skipped, so each required name is listed once.
    for (const TRName& name : attributeNames) {
        if (std::find(m_requiredAttributeNames.begin(), m_requiredAttributeNames.end(), name)
            == m_requiredAttributeNames.end())
            m_requiredAttributeNames.push_back(name);
    }
}

void TRElementDeclarationInferrer::addAttributeNames(const std::vector<TRName>& attributeNames)
{
    // Intersects the list with this occurrence's names. Names that are new here are not added,
    // because an earlier occurrence lacked them: a, b followed by b, c leaves only b.
    std::erase_if(m_requiredAttributeNames, [&](const TRName& required) {
        return std::find(attributeNames.begin(), attributeNames.end(), required) == attributeNames.end();
    });
}

void TRElementDeclarationInferrer::addAttributeWithNameValue(const TRName& name, const QString& value)
{
    // One inferrer per attribute sees all its values. An attribute first met on a later occurrence
    // enters this map but not the required list, so infer() makes it optional.
    if (TRDatatypeInferrer* inferrer = m_attributeTypeMap.find(name))
        inferrer->addValue(value);
    else
        m_attributeTypeMap.insertOrAssign(name, TRDatatypeInferrer(m_datatypes, value));
}

void TRElementDeclarationInferrer::addElement(const TRName& name)
{
    // A value inferrer at this point means that earlier occurrences ended as values, which must be
    // settled before the first child is recorded.
    if (m_valueInferrer) {
        if (m_valueInferrer->isAllWhiteSpace()) {
            // The earlier occurrences were empty: together they count as one empty sequence.
            if (!m_contentModelInferrer)
                m_contentModelInferrer = TRContentModelInferrer::contentModelInferrer();
            // Lets the model accept an element without children as well. It has to come before
            // addElement() below, which would otherwise have its sequence ended here.
            m_contentModelInferrer->endSequence();
            m_valueInferrer.reset();
        } else {
            // An earlier value held real text, so text and children both occur and the child order
            // is given up.
            useMixedContent();
        }
    }
    if (m_mixedContentNames) {
        m_mixedContentNames->insert(name);
        return;
    }
    if (!m_contentModelInferrer)
        m_contentModelInferrer = TRContentModelInferrer::contentModelInferrer();
    m_contentModelInferrer->addElement(name);
}

// The count rises in every mode, so endOccurrence() can lower it without a test.
void TRElementDeclarationInferrer::beginOccurrence()
{
    // An enclosing occurrence has a child, so this element is in element or mixed mode here;
    // mixed content keeps no order, and the mode never goes back.
    if (m_openOccurrences++ > 0 && m_contentModelInferrer)
        m_contentModelInferrer->beginNestedSequence();
}

void TRElementDeclarationInferrer::endSequence()
{
    if (m_contentModelInferrer)
        m_contentModelInferrer->endSequence();
}

void TRElementDeclarationInferrer::addValue(const QString& value)
{
    // Kept apart from the value inferrer because infer() must tell "" from blanks. One value of a
    // single space makes this false for good.
    m_allValuesEmpty = m_allValuesEmpty && value.isEmpty();
    if (m_valueInferrer)
        m_valueInferrer->addValue(value);
    else
        m_valueInferrer.emplace(m_datatypes, value);
}

void TRElementDeclarationInferrer::useMixedContent()
{
    if (m_mixedContentNames)
        return;
    // The set marks mixed mode even while it is empty; with no names the model is one or more of
    // text.
    m_mixedContentNames.emplace();
    if (m_contentModelInferrer) {
        // The names have to be copied before the reset below destroys their source.
        for (const TRName& name : m_contentModelInferrer->elementNames())
            m_mixedContentNames->insert(name);
        m_contentModelInferrer.reset();
    }
    m_valueInferrer.reset();
}

TRParticlePtr TRElementDeclarationInferrer::mixedContentModel() const
{
    TRParticlePtr particle = std::make_shared<TRTextParticle>();
    if (m_mixedContentNames) {
        // Nests to the left: the names a and b give choice(choice(text, a), b).
        for (const TRName& name : *m_mixedContentNames)
            particle = TRChoiceParticle::choiceParticleWithParticle1Particle2(
                particle, TRElementParticle::elementParticleWithName(name));
    }
    return std::make_shared<TROneOrMoreParticle>(particle);
}

std::shared_ptr<TRElementDeclaration> TRElementDeclarationInferrer::infer() const
{
    auto declaration = std::make_shared<TRElementDeclaration>();
    for (const auto& [name, inferrer] : m_attributeTypeMap) {
        const bool required = std::find(m_requiredAttributeNames.begin(), m_requiredAttributeNames.end(), name)
                              != m_requiredAttributeNames.end();
        declaration->attributeDeclarations().insertOrAssign(name, TRAttributeDeclaration(inferrer.typeName(), !required));
    }
    // The modes are tested before the values. The last branch gives text both when no value was
    // ever taken and when the values have no common type name.
    if (m_contentModelInferrer)
        declaration->setContentModel(m_contentModelInferrer->inferContentModel());
    else if (m_mixedContentNames)
        declaration->setContentModel(mixedContentModel());
    else if (m_valueInferrer && m_valueInferrer->isAllWhiteSpace())
        declaration->setContentModel(m_allValuesEmpty ? TRParticlePtr(std::make_shared<TREmptyParticle>())
                                                      : TRParticlePtr(std::make_shared<TRTextParticle>()));
    else if (std::optional<TRName> type = m_valueInferrer ? m_valueInferrer->typeName() : std::nullopt)
        declaration->setDatatype(std::move(type));
    else
        declaration->setContentModel(std::make_shared<TRTextParticle>());
    return declaration;
}
