/*
 * Keeps the comments and foreign annotations of an object in one shared block that is created only
 * when needed. Const readers answer with a static empty list while there is no block; mutable
 * access and copying create it. Lookup and description use the const readers, so neither allocates
 * anything.
 */
#include "Converter/Pattern/TRAnnotated.h"

#include "Converter/Base/TRDescription.h"
#include "platform/Format.h"

namespace {

// Read-only answers for objects whose lists were never made; immutable, so any thread may
// read them.
template <typename List>
const List& emptyList()
{
    // One instance exists for each list type, so returning a reference to it is valid at any time.
    static const List empty;
    return empty;
}

}  // namespace

TRAnnotated::TRAnnotated(const TRAnnotated& other)
    : TRSourceObject(other), m_context(other.m_context)
{
    // Without this call, copying an object that has no block would copy a null pointer, and each
    // side would later make its own lists. Because it may change `other`, copying is not a pure
    // read of the source.
    other.lists();
    m_lists = other.m_lists;
}

TRAnnotated::Lists& TRAnnotated::lists() const
{
    if (!m_lists)
        m_lists = std::make_shared<Lists>();
    return *m_lists;
}

const TRCommentList& TRAnnotated::leadingComments() const
{
    // A reference obtained before the block exists refers to the static empty list and will not
    // show comments added later.
    return m_lists ? m_lists->leadingComments : emptyList<TRCommentList>();
}

const TRAttributeAnnotationList& TRAnnotated::attributeAnnotations() const
{
    return m_lists ? m_lists->attributeAnnotations : emptyList<TRAttributeAnnotationList>();
}

const TRAnnotationChildList& TRAnnotated::childElementAnnotations() const
{
    return m_lists ? m_lists->childElementAnnotations : emptyList<TRAnnotationChildList>();
}

const TRAnnotationChildList& TRAnnotated::followingElementAnnotations() const
{
    return m_lists ? m_lists->followingElementAnnotations : emptyList<TRAnnotationChildList>();
}

QString TRAnnotated::attributeAnnotationWithNamespaceURILocalName(const QString& namespaceURI,
                                                                 const QString& localName) const
{
    for (const auto& annotation : attributeAnnotations()) {
        // Qt compares a null string equal to an empty one, so without this test an absent
        // namespace URI would match a search for "".
        if (annotation->namespaceURI().isNull() || annotation->localName().isNull())
            continue;
        if (annotation->namespaceURI() == namespaceURI && annotation->localName() == localName)
            return annotation->value();
    }
    return QString();
}

QString TRAnnotated::description() const
{
    return platform::format("[%@/%p %@]", TRClassNameOf(*this), static_cast<const void*>(this), memberDescription());
}

QString TRAnnotated::memberDescription() const
{
    return platform::format("%@; leadingComments: %@; attributeAnnotations: %@; childElementAnnotations: %@; "
                            "followingElementAnnotations: %@",
                            TRSourceObject::memberDescription(), TRDescribeList(leadingComments()),
                            TRDescribeList(attributeAnnotations()), TRDescribeList(childElementAnnotations()),
                            TRDescribeList(followingElementAnnotations()));
}
