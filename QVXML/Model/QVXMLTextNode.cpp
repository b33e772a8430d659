/*
 * Decides whether a text counts as CDATA, an explicit setting outranking the serialisation, and
 * uses the answer to cut the markers from its range.
 */
#include "QVXML/Model/QVXMLTextNode.h"

bool QVXMLTextNode::isCDATA() const
{
    if (flag(QVXMLNodeFlags::isCDATASet))
        return flag(QVXMLNodeFlags::isCDATA);
    return QVXMLNodeWithFlags::isCDATA();
}

void QVXMLTextNode::setIsCDATA(bool isCDATA)
{
    setFlag(QVXMLNodeFlags::isCDATA, isCDATA);
    setFlag(QVXMLNodeFlags::isCDATASet, true);
}

platform::Range QVXMLTextNode::contentRange() const
{
    constexpr quint64 opening = 9;  // "<![CDATA["
    constexpr quint64 markers = 12; // "<![CDATA[" and "]]>"
    const platform::Range r = range();
    if (r.location == platform::NotFound || r.length == 0 || !isCDATA())
        return r;
    if (r.length < markers)
        return platform::Range{platform::NotFound, 0};
    // For "<![CDATA[abc]]>" at {10, 15} this gives {19, 3}; a length of exactly 12 gives an empty
    // range.
    return platform::Range{r.location + opening, r.length - markers};
}
