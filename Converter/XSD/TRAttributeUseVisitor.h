// The attribute-use visitor: one visit per attribute-use class, and the machinery behind
// TRAttributeUse::accept. R as for TRXSDParticleVisitor (a transformer answers
// TRAttributeUsePtr). Derive from TRAbstractAttributeUseVisitor to have attribute-use
// choices handled as groups.
#pragma once

#include "Converter/XSD/TRXSDForward.h"

#include <optional>
#include <utility>

// Lets a visitor answer any type R although the uses dispatch through a virtual function, which
// C++ does not allow to be a template. TRAttributeUse::accept wraps the visitor in an adapter and
// hands it to the use's acceptVisitSite; the use calls visit with itself, its static class picks
// the overload, and the adapter forwards to the visitor and keeps the answer until takeResult.
template <typename R>
class TRAttributeUseVisitor {
public:
    virtual ~TRAttributeUseVisitor() = default;
    virtual R visitAttribute(const TRAttribute& attribute) = 0;
    virtual R visitOptionalAttribute(const TROptionalAttribute& optionalAttribute) = 0;
    virtual R visitAttributeGroupRef(const TRAttributeGroupRef& attributeGroupRef) = 0;
    virtual R visitAttributeGroup(const TRAttributeGroup& attributeGroup) = 0;
    virtual R visitAttributeUseChoice(const TRAttributeUseChoice& attributeUseChoice) = 0;
    virtual R visitWildcardAttribute(const TRWildcardAttribute& wildcardAttribute) = 0;
};

// The overload is chosen at compile time inside each acceptVisitSite, so a derived use must
// override that function itself: without its own override a choice would arrive as a
// TRAttributeGroup.
class TRAttributeUseVisitSite {
public:
    virtual void visit(const TRAttribute& use) = 0;
    virtual void visit(const TROptionalAttribute& use) = 0;
    virtual void visit(const TRAttributeGroupRef& use) = 0;
    virtual void visit(const TRAttributeGroup& use) = 0;
    virtual void visit(const TRAttributeUseChoice& use) = 0;
    virtual void visit(const TRWildcardAttribute& use) = 0;

protected:
    // Protected and non-virtual: a site cannot be deleted through this base, and accept keeps its
    // adapter on the stack.
    ~TRAttributeUseVisitSite() = default;
};

template <typename R>
class TRAttributeUseVisitAdapter final : public TRAttributeUseVisitSite {
public:
    explicit TRAttributeUseVisitAdapter(TRAttributeUseVisitor<R>& visitor) : m_visitor(visitor) {}
    void visit(const TRAttribute& u) override { m_result.emplace(m_visitor.visitAttribute(u)); }
    void visit(const TROptionalAttribute& u) override { m_result.emplace(m_visitor.visitOptionalAttribute(u)); }
    void visit(const TRAttributeGroupRef& u) override { m_result.emplace(m_visitor.visitAttributeGroupRef(u)); }
    void visit(const TRAttributeGroup& u) override { m_result.emplace(m_visitor.visitAttributeGroup(u)); }
    void visit(const TRAttributeUseChoice& u) override { m_result.emplace(m_visitor.visitAttributeUseChoice(u)); }
    void visit(const TRWildcardAttribute& u) override { m_result.emplace(m_visitor.visitWildcardAttribute(u)); }
    // Call it once, after a visit has filled the result; dereferencing an empty optional is
    // undefined, and the value is moved out.
    R takeResult() { return std::move(*m_result); }

private:
    TRAttributeUseVisitor<R>& m_visitor;
    // Starts empty, so R needs no default constructor.
    std::optional<R> m_result;
};
