// Types shared by the node classes of the document model.
#pragma once

#include "QVXML/Model/QVXMLNodeRef.h"
#include "platform/SmallObjectPool.h"
#include "platform/xml/XMLNode.h"

#include <QString>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

class QVXMLAbstractNode;
class QVXMLNode;
class QVXMLNodeWithFlags;
class QVXMLTextNode;
class QVXMLAbstractElement;
class QVXMLElement;
class QVXMLAbstractDocument;
class QVXMLDocument;
class QVXMLAbstractDTD;
class QVXMLDTD;
class QVXMLAbstractDTDNode;
class QVXMLDTDNode;

// Node kinds, numbered as the platform tree numbers them (0 invalid ... 12 notation).
using QVXMLNodeKind = platform::XMLNodeKind;

using QVXMLNodePtr = QVXMLRef<QVXMLNode>;
using QVXMLNodeArray = std::vector<QVXMLNodePtr>;

// A new model node of class T: its block, with the counts' header, comes from the
// small-object pool (QVXMLAbstractNode's operator new; see platform/SmallObjectPool.h).
template <class T, class... Arguments>
QVXMLRef<T> QVXMLMakeNode(Arguments&&... arguments)
{
    return QVXMLRef<T>(new T(std::forward<Arguments>(arguments)...));
}

// A position in the outline's tree: index i is the node's position among the outline
// children of its ancestor at depth i (index 0 belongs to the document).
using QVXMLIndexPath = std::vector<quint64>;
// The path without its first index; the path must not be empty.
QVXMLIndexPath indexPathByRemovingFirstIndex(const QVXMLIndexPath& path);

// One value of an XPath or XQuery result: a model node, a number, a string or a boolean.
using QVXMLResult = std::variant<QVXMLNodePtr, double, QString, bool>;
