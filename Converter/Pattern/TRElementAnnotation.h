// A foreign element annotation, with its foreign attributes and its children (nested
// element annotations, text annotations and comments).
#pragma once

#include "Converter/Base/TRListWalk.h"
#include "Converter/Pattern/TRAnnotationChild.h"
#include "Converter/Pattern/TRAttributeAnnotation.h"
#include "Converter/Pattern/TRContext.h"

#include <QString>

// Forms one node of a tree of foreign markup: its names are plain strings, while its attributes
// and children are ordered lists filled in place through the accessors. The two lists are walked
// separately, each with its own visitor type, and neither walk goes below the direct members. A
// visitor that wants the whole tree calls childrenAccept again from its visit of a nested element.
class TRElementAnnotation : public TRAnnotationChild {
public:
    // Prefix and context absent, both lists empty.
    TRElementAnnotation(const QString& namespaceURI, const QString& localName);

    const QString& namespaceURI() const { return m_namespaceURI; }
    void setNamespaceURI(const QString& namespaceURI) { m_namespaceURI = namespaceURI; }
    // Null when absent.
    const QString& prefix() const { return m_prefix; }
    void setPrefix(const QString& prefix) { m_prefix = prefix; }
    const QString& localName() const { return m_localName; }
    void setLocalName(const QString& localName) { m_localName = localName; }
    // Null until setContext is called, so test it before resolving a prefix through it.
    const std::shared_ptr<TRContext>& context() const { return m_context; }
    void setContext(std::shared_ptr<TRContext> context) { m_context = std::move(context); }

    // The live list, not a copy: what a caller adds or removes changes this annotation at once.
    TRAttributeAnnotationList& attributes() { return *m_attributes; }
    const TRAttributeAnnotationList& attributes() const { return *m_attributes; }
    TRAnnotationChildList& children() { return *m_children; }
    const TRAnnotationChildList& children() const { return *m_children; }

    // Visit each member in list order; the answers are dropped.
    template <typename R>
    void attributesAccept(TRAttributeAnnotationVisitor<R>& visitor)
    {
        TRWalkList(m_attributes, [&](TRAttributeAnnotation& a) { a.accept(visitor); },
                   "TRElementAnnotation::attributesAccept");
    }
    template <typename R>
    void childrenAccept(TRAnnotationChildVisitor<R>& visitor)
    {
        // The visitor must not add or remove children of this element during the walk (see
        // TRWalkList).
        TRWalkList(m_children, [&](TRAnnotationChild& c) { c.accept(visitor); }, "TRElementAnnotation::childrenAccept");
    }

protected:
    // The type of *this selects the overload here, so each concrete class needs its own override
    // although the text is the same.
    void acceptVisitSite(TRAnnotationChildVisitSite& site) override { site.visit(*this); }

private:
    QString m_namespaceURI;
    QString m_prefix;
    QString m_localName;
    std::shared_ptr<TRContext> m_context;
    std::shared_ptr<TRAttributeAnnotationList> m_attributes;
    std::shared_ptr<TRAnnotationChildList> m_children;
};
