// Told by an edit about the live nodes it changes (the document window controller, which
// refreshes its outline). Every operation is optional: the defaults do nothing.
//
// Threads: the main thread.
#pragma once

#include "QVXML/Model/QVXMLNodeRef.h"

#include <memory>

class QVXMLNode;

class QVEditDelegate {
public:
    virtual ~QVEditDelegate() = default;

    virtual void willChangeNode(const QVXMLRef<QVXMLNode>& node) { (void)node; }
    virtual void didChangeNode(const QVXMLRef<QVXMLNode>& node) { (void)node; }
    virtual void willChangeChildrenForNode(const QVXMLRef<QVXMLNode>& node) { (void)node; }
    virtual void didChangeChildrenForNode(const QVXMLRef<QVXMLNode>& node) { (void)node; }
};
