// What the complex type selector learned about the references to one name in one of its
// maps (group, attribute group or simple type references).
//
// Elements are kept by value: two equal element declarations (name, complex type,
// annotation, as TRElement equality says) count as one referencing element. Sets keep
// first-added order; only their contents matter (compared as sets).
#pragma once

#include "Converter/Base/TROrderedSet.h"
#include "Converter/XSD/TRElement.h"

#include <QString>

#include <cstddef>
#include <memory>

struct TRElementValueHash {
    std::size_t operator()(const std::shared_ptr<const TRElement>& element) const
    {
        return std::size_t(element->hash());
    }
};
struct TRElementValueEqual {
    bool operator()(const std::shared_ptr<const TRElement>& a, const std::shared_ptr<const TRElement>& b) const
    {
        return a == b || a->isEqual(*b);
    }
};

using TRElementValueSet = TROrderedSet<std::shared_ptr<const TRElement>, TRElementValueHash, TRElementValueEqual>;

class TRRefs {
public:
    static std::shared_ptr<TRRefs> refs() { return std::make_shared<TRRefs>(); }

    // Elements in whose own content the name stands in a type position.
    TRElementValueSet& referencingElements() { return m_referencingElements; }
    const TRElementValueSet& referencingElements() const { return m_referencingElements; }
    // Top-level definitions whose content (outside any element) references the name in a
    // type position.
    TROrderedSet<QString>& referencingDefinitions() { return m_referencingDefinitions; }
    const TROrderedSet<QString>& referencingDefinitions() const { return m_referencingDefinitions; }

    // Set once a reference stands where only a group, attribute group or simple type can stand.
    bool nonTypeReference() const { return m_nonTypeReference; }
    void setNonTypeReference(bool value) { m_nonTypeReference = value; }
    // Set once a reference stands where a named type would be worth having.
    bool desirable() const { return m_desirable; }
    void setDesirable(bool value) { m_desirable = value; }

    // Both sets hold the same members, whatever their order.
    bool hasSameReferencesAs(const TRRefs& other) const;

private:
    TRElementValueSet m_referencingElements;
    TROrderedSet<QString> m_referencingDefinitions;
    bool m_nonTypeReference = false;
    bool m_desirable = false;
};
