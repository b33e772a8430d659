// Laying "XML" node values on a text (QVXMLNodeAttributeName): the one rule that the markup
// pass, the edit engine, the document window and the markup templates follow.
//
// The value holds `node` guarded by the liveness link of `owner` (the document, or the DTD
// for declarations and comments inside a DTD), so the text never keeps a document alive and
// answers none once the document is gone. An owner without a link is logged ("attribute
// link is nil for document %p for %@...") and the value then owns its node; with no owner
// at all the value owns its node silently. The value replaces whatever "XML" value lay on
// `range`.
#pragma once

#include "QVXML/Model/QVXMLNodeRef.h"
#include "platform/AttributedString.h"
#include "platform/Range.h"

#include <memory>

class QVMarkedUpText;
class QVXMLNode;

void add_xml_node_attribute(platform::AttributedString& text, const QVXMLRef<QVXMLNode>& node, platform::Range range,
                            const QVXMLNode* owner);
void add_xml_node_attribute(QVMarkedUpText& text, const QVXMLRef<QVXMLNode>& node, platform::Range range,
                            const QVXMLNode* owner);
