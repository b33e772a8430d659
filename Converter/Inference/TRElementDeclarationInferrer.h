// Element declaration inference for one element name over every occurrence of it, in one
// document or several.
//
// Per occurrence, in this order (the instance reader drives it):
//   1. the first occurrence makes the inferrer with its attribute names; every later one calls
//      addAttributeNames();
//   2. addAttributeWithNameValue() for each attribute;
//   3. the content in document order: addElement() when a child starts; addText() for
//      character data that holds something other than space, tab, LF and CR;
//   4. at the end: addValue() with the collected character data while wantValue() is true,
//      otherwise endSequence().
// infer() may then run at any time after the last occurrence; it changes nothing.
//
// Content modes, told by which fields are set:
//   value   - no content-model inferrer, no mixed names (the start; occurrences end as values);
//   element - a content-model inferrer;
//   mixed   - mixed names (final; the other two inferrers are gone).
// The value inferrer and the content-model inferrer never exist at the same time.
//
// One inferrer, one thread.
#pragma once

#include "Converter/Base/TRName.h"
#include "Converter/Base/TROrderedMap.h"
#include "Converter/Base/TROrderedSet.h"
#include "Converter/Datatype/TRDatatypeInferrer.h"
#include "Converter/Inference/TRContentModelInferrer.h"
#include "Converter/Inference/TRElementDeclaration.h"

#include <memory>
#include <optional>
#include <vector>

class TRElementDeclarationInferrer {
public:
    // Value mode; the required attributes are exactly `attributeNames` (those of the first
    // occurrence).
    TRElementDeclarationInferrer(std::shared_ptr<const TRDatatypeRepertoire> datatypes,
                                 const std::vector<TRName>& attributeNames);
    static std::unique_ptr<TRElementDeclarationInferrer> elementDeclarationInferrerWithDatatypeRepertoireAttributeNames(
        std::shared_ptr<const TRDatatypeRepertoire> datatypes, const std::vector<TRName>& attributeNames)
    {
        return std::make_unique<TRElementDeclarationInferrer>(std::move(datatypes), attributeNames);
    }

    // The declaration: attributes with their datatypes (required exactly when present on every
    // occurrence), then content by the first rule that applies: the inferred content model
    // (null on its illegal states), the mixed content model, empty (all values blank), the
    // values' datatype, text.
    std::shared_ptr<TRElementDeclaration> infer() const;
    // (#text | <a> | <b> ...)+ over the mixed names in the order first added.
    TRParticlePtr mixedContentModel() const;

    // True in value mode: the reader collects character data only then.
    bool wantValue() const { return !m_contentModelInferrer && !m_mixedContentNames; }

    // An occurrence opens or closes (the reader calls them around steps 1-4); an occurrence
    // that opens inside an open one of the same element records its own child sequence.
    void beginOccurrence();
    void endOccurrence() { --m_openOccurrences; }

    void addElement(const TRName& name);
    void endSequence();
    // The collected character data of an occurrence that ends in value mode (maybe "").
    void addValue(const QString& value);
    void addText() { useMixedContent(); }
    // Switches to mixed mode, taking the content-model inferrer's names; nothing when mixed.
    void useMixedContent();

    void addAttributeNames(const std::vector<TRName>& attributeNames);
    void addAttributeWithNameValue(const TRName& name, const QString& value);

private:
    std::shared_ptr<const TRDatatypeRepertoire> m_datatypes;
    std::unique_ptr<TRContentModelInferrer> m_contentModelInferrer;
    std::optional<TRDatatypeInferrer> m_valueInferrer;
    // Every value taken was "": only then is the content empty. White space is character
    // content, which empty content does not allow, so blank values make text.
    bool m_allValuesEmpty = true;
    TROrderedMap<TRName, TRDatatypeInferrer> m_attributeTypeMap;
    // Few members (an element's attributes): kept as a list.
    std::vector<TRName> m_requiredAttributeNames;
    std::optional<TROrderedSet<TRName>> m_mixedContentNames;
    int m_openOccurrences = 0;
};
