/*
 * Keeps a container's model child list and its children's parent pointers in step, for the two
 * list types a container may use. A container runs the checks first, then edits its list through
 * insert or erase. The batch and replace operations work a level higher, calling the container's
 * own single-child operations inside one change announcement.
 */
#include "QVXML/Model/QVXMLChildList.h"

#include "QVXML/Model/QVXMLNodeList.h"
#include "QVXML/Model/QVXMLObservedKeys.h"

#include <stdexcept>
#include <string>

void QVXMLChildList::insertChildren(QVXMLNode& container, const QVXMLNodeArray& children, quint64 index)
{
    container.willChangeValueForKey(QVXMLChildrenKey);
    // Adding i keeps the order: two nodes inserted at 2 land at 2 and 3.
    for (quint64 i = 0; i < children.size(); ++i)
        container.insertChildAtIndex(children[i], index + i);
    container.didChangeValueForKey(QVXMLChildrenKey);
}

void QVXMLChildList::replaceChild(QVXMLNode& container, quint64 index, const QVXMLNodePtr& node)
{
    container.willChangeValueForKey(QVXMLChildrenKey);
    container.removeChildAtIndex(index);
    container.insertChildAtIndex(node, index);
    container.didChangeValueForKey(QVXMLChildrenKey);
}

bool QVXMLChildList::prepareInsertion(const QVXMLNode& container, const QVXMLNodePtr& child, quint64 index,
                                      const char* operation)
{
    if (!child)
        return false;
    // Detaching comes before the range check because the child may already be in this container.
    // With three children, moving one leaves a count of two, so index 2 appends and index 3
    // throws.
    child->detachCompletely();
    if (index > container.childCount())
        throw std::out_of_range(std::string(operation) + ": index beyond the children");
    return true;
}

void QVXMLChildList::checkRemoval(const QVXMLNode& container, quint64 index, const char* operation)
{
    if (index >= container.childCount())
        throw std::out_of_range(std::string(operation) + ": index beyond the children");
}

void QVXMLChildList::insert(QVXMLNodeArray& list, QVXMLNode& container, const QVXMLNodePtr& child, quint64 index)
{
    list.insert(list.begin() + static_cast<qint64>(index), child);
    child->m_parent = &container;
}

QVXMLNodePtr QVXMLChildList::erase(QVXMLNodeArray& list, quint64 index)
{
    // This handle keeps the child alive once the list drops its own, so its parent can still be
    // cleared.
    QVXMLNodePtr removed = list[index];
    list.erase(list.begin() + static_cast<qint64>(index));
    removed->m_parent = nullptr;
    return removed;
}

void QVXMLChildList::insert(QVXMLNodeList& list, QVXMLNode& container, const QVXMLNodePtr& child, quint64 index)
{
    list.insert(list.begin() + index, child);
    child->m_parent = &container;
}

QVXMLNodePtr QVXMLChildList::erase(QVXMLNodeList& list, quint64 index)
{
    QVXMLNodePtr removed = list[index];
    list.erase(list.begin() + index);
    removed->m_parent = nullptr;
    return removed;
}

QVXMLNodePtr QVXMLChildList::copyInPlace(const QVXMLNodePtr& child, const platform::XMLNode* source,
                                         const platform::XMLNodeList& copies)
{
    const platform::XMLNode* original = child->NSXMLNode().get();
    // The platform index picks the copy, so it must lie within copies before it is used as a
    // subscript.
    const bool inPlace = original && original->parent().get() == source && original->index() < copies.size();
    return inPlace ? child->copyWrapping(copies[original->index()]) : child->copy();
}
