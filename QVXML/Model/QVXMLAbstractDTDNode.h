// One markup declaration of a DTD (entity, element, attribute-list or notation
// declaration). It forwards the declaration's kind, identifiers and names to the platform
// declaration it wraps, and records whether it stands in the document's internal subset,
// which decides which entity declaration binds a name.
#pragma once

#include "QVXML/Model/QVXMLNode.h"

namespace platform {
class XMLDTDNode;
}

class QVXMLAbstractDTDNode : public QVXMLNode {
public:
    using QVXMLNode::QVXMLNode;

    platform::XMLDTDNodeKind DTDKind() const;
    void setDTDKind(platform::XMLDTDNodeKind kind);
    bool isParameterEntity() const { return DTDKind() == platform::XMLDTDNodeKind::ParameterEntity; }
    bool isExternal() const;
    void setPublicID(const QString& publicID);
    QString publicID() const;
    void setSystemID(const QString& systemID);
    QString systemID() const;
    void setNotationName(const QString& name);
    QString notationName() const;
    // The element an attribute declaration belongs to, an element declaration's name; null
    // for the other kinds.
    virtual QString elementName() const;

    // Reports a node that is not a declaration and takes it all the same.
    void setNSXMLNode(platform::XMLRef<platform::XMLNode> node) override;
    void setNSXMLDTDNode(platform::XMLRef<platform::XMLNode> declaration);
    platform::XMLDTDNode* NSXMLDTDNode() const;

    // Set by the parser before it inserts the declaration into the DTD.
    void setIsDeclaredInInternalSubset(bool internal) { m_isDeclaredInInternalSubset = internal; }
    bool isDeclaredInInternalSubset() const { return m_isDeclaredInInternalSubset; }

    const char* className() const override { return "QVXMLAbstractDTDNode"; }

protected:
    void copyFieldsTo(QVXMLNode& copy) const override;

private:
    bool m_isDeclaredInInternalSubset = false;
};
