// The model objects that the output stage can move from one schema document to another:
// elements (TRElement) and attributes (TRAttribute). TRStructureVisitor has one visit for
// each; a class that is both a particle visitor and a structure visitor with the same R
// serves both visitElement calls with one override.
#pragma once

#include "Converter/Base/TRName.h"
#include "Converter/XSD/TRXSDForward.h"

#include <optional>
#include <utility>

template <typename R>
class TRStructureVisitor {
public:
    virtual ~TRStructureVisitor() = default;
    virtual R visitElement(const TRElement& element) = 0;
    virtual R visitAttribute(const TRAttribute& attribute) = 0;
};

class TRStructureVisitSite {
public:
    virtual void visit(const TRElement& structure) = 0;
    virtual void visit(const TRAttribute& structure) = 0;

protected:
    ~TRStructureVisitSite() = default;
};

template <typename R>
class TRStructureVisitAdapter final : public TRStructureVisitSite {
public:
    explicit TRStructureVisitAdapter(TRStructureVisitor<R>& visitor) : m_visitor(visitor) {}
    void visit(const TRElement& s) override { m_result.emplace(m_visitor.visitElement(s)); }
    void visit(const TRAttribute& s) override { m_result.emplace(m_visitor.visitAttribute(s)); }
    R takeResult() { return std::move(*m_result); }

private:
    TRStructureVisitor<R>& m_visitor;
    std::optional<R> m_result;
};

class TRStructure {
public:
    virtual ~TRStructure() = default;
    virtual const TRName& name() const = 0;

    // Calls visitElement or visitAttribute of `visitor` and answers its result.
    template <typename R>
    R acceptStructureVisitor(TRStructureVisitor<R>& visitor) const
    {
        TRStructureVisitAdapter<R> adapter(visitor);
        acceptStructureVisitSite(adapter);
        return adapter.takeResult();
    }

protected:
    virtual void acceptStructureVisitSite(TRStructureVisitSite& site) const = 0;
};
