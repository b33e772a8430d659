// The base of every pattern, name class, grammar component and data parameter: an object
// that can carry foreign attributes, foreign elements and comments around it, and a
// namespace context.
//
// Inference makes no annotations, so these lists stay empty in derived grammars; the
// builders of the XML Schema model still ask them for every object they convert.
//
// The four lists are made empty with the object and stay the same list objects for its
// life; a shallow copy shares them (see TRSourceObject). They are allocated on first
// use, so an object nobody annotates costs no list.
#pragma once

#include "Converter/Base/TRListWalk.h"
#include "Converter/Base/TRSourceObject.h"
#include "Converter/Pattern/TRAnnotationChild.h"
#include "Converter/Pattern/TRAttributeAnnotation.h"
#include "Converter/Pattern/TRComment.h"
#include "Converter/Pattern/TRContext.h"
#include "Converter/Pattern/TRPatternForward.h"

#include <QString>

class TRAnnotated : public TRSourceObject {
public:
    // Absent (null) unless set.
    const std::shared_ptr<TRContext>& context() const { return m_context; }
    void setContext(std::shared_ptr<TRContext> context) { m_context = std::move(context); }

    // Comments that stand before the object.
    TRCommentList& leadingComments() { return lists().leadingComments; }
    const TRCommentList& leadingComments() const;
    // Foreign attributes on the object.
    TRAttributeAnnotationList& attributeAnnotations() { return lists().attributeAnnotations; }
    const TRAttributeAnnotationList& attributeAnnotations() const;
    // Foreign elements and comments inside the object, before its content.
    TRAnnotationChildList& childElementAnnotations() { return lists().childElementAnnotations; }
    const TRAnnotationChildList& childElementAnnotations() const;
    // Foreign elements and comments that follow the object.
    TRAnnotationChildList& followingElementAnnotations() { return lists().followingElementAnnotations; }
    const TRAnnotationChildList& followingElementAnnotations() const;

    // Whether the object's own element can hold text, which places its documentation after
    // it (followingElementAnnotations) rather than inside it. False here; a single-name
    // class and a data parameter answer true.
    virtual bool mayContainText() const { return false; }

    // The value of the first foreign attribute, in list order, whose namespace URI and local
    // name equal these exactly (the prefix is ignored); null when none matches. An
    // annotation whose namespace URI or local name is absent never matches.
    QString attributeAnnotationWithNamespaceURILocalName(const QString& namespaceURI, const QString& localName) const;

    // Visit each member of one list in order; the answers are dropped.
    template <typename R>
    void leadingCommentsAccept(TRAnnotationChildVisitor<R>& visitor)
    {
        walk(&Lists::leadingComments, [&](TRComment& c) { c.accept(visitor); }, "TRAnnotated::leadingCommentsAccept");
    }
    template <typename R>
    void attributeAnnotationsAccept(TRAttributeAnnotationVisitor<R>& visitor)
    {
        walk(&Lists::attributeAnnotations, [&](TRAttributeAnnotation& a) { a.accept(visitor); },
             "TRAnnotated::attributeAnnotationsAccept");
    }
    template <typename R>
    void childElementAnnotationsAccept(TRAnnotationChildVisitor<R>& visitor)
    {
        walk(&Lists::childElementAnnotations, [&](TRAnnotationChild& c) { c.accept(visitor); },
             "TRAnnotated::childElementAnnotationsAccept");
    }
    template <typename R>
    void followingElementAnnotationsAccept(TRAnnotationChildVisitor<R>& visitor)
    {
        walk(&Lists::followingElementAnnotations, [&](TRAnnotationChild& c) { c.accept(visitor); },
             "TRAnnotated::followingElementAnnotationsAccept");
    }

    // "[<class>/<address> <memberDescription>]".
    QString description() const override;
    // The source object's part, then "; leadingComments: %@; attributeAnnotations: %@;
    // childElementAnnotations: %@; followingElementAnnotations: %@".
    QString memberDescription() const override;

protected:
    TRAnnotated() = default;
    // Shares the context and the four lists of `other`.
    TRAnnotated(const TRAnnotated& other);

private:
    struct Lists {
        TRCommentList leadingComments;
        TRAttributeAnnotationList attributeAnnotations;
        TRAnnotationChildList childElementAnnotations;
        TRAnnotationChildList followingElementAnnotations;
    };

    // Makes the lists on first use; a copy made before then shares them too, because the
    // copy constructor makes them in the original first.
    Lists& lists() const;

    template <typename List, typename Visit>
    void walk(List Lists::*member, Visit&& visit, const char* operation)
    {
        if (!m_lists)
            return;
        // Aliasing pointer: holds the lists while one of them is walked.
        TRWalkList(std::shared_ptr<List>(m_lists, &((*m_lists).*member)), visit, operation);
    }

    std::shared_ptr<TRContext> m_context;
    mutable std::shared_ptr<Lists> m_lists;
};
