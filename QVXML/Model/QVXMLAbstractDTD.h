// The DTD node of the model. Its children are the DTD's markup declarations, comments and
// processing instructions, in step with the platform DTD it wraps. Beside the list it keeps,
// for every entity name, the declaration that binds it, in two tables: general entities and
// parameter entities are separate name spaces, as in XML. Element, attribute-list and
// notation declarations are found by scanning the list from its end.
//
// The binding declaration of a name is the first (lowest index) declared in the internal
// subset when there is any, otherwise the first in the DTD: the internal subset counts as
// read before the external subset. Changes are announced for the key "children".
#pragma once

#include "QVXML/Model/QVXMLNode.h"
#include "QVXML/Model/QVXMLChildList.h"
#include "QVXML/Model/QVXMLNodeRef.h"

#include <QHash>
#include <QSet>

namespace platform {
class XMLDTD;
}

class QVXMLAbstractDTD : public QVXMLContainer<QVXMLNode> {
public:
    // A new empty platform DTD.
    QVXMLAbstractDTD();
    ~QVXMLAbstractDTD() override;
    // Wraps a platform DTD; the model's children and tables start empty, whatever the
    // platform DTD holds.
    explicit QVXMLAbstractDTD(platform::XMLRef<platform::XMLNode> DTD);

    void setPublicID(const QString& publicID);
    QString publicID() const;
    void setSystemID(const QString& systemID);
    QString systemID() const;

    quint64 childCount() const override;
    // A snapshot of the declarations; nullopt before the first insertion.
    std::optional<QVXMLNodeArray> children() const override;
    std::span<const QVXMLNodePtr> childNodes() const override
    {
        return m_children ? std::span<const QVXMLNodePtr>(*m_children) : std::span<const QVXMLNodePtr>();
    }
    QVXMLNodePtr childAtIndex(quint64 index) const override;
    // Detaches and inserts the node (model and platform) and updates the entity tables.
    // std::out_of_range for an index above the count.
    void insertChildAtIndex(const QVXMLNodePtr& child, quint64 index) override;
    void removeChildAtIndex(quint64 index) override;
    // With a non-empty list: removes every child, then inserts the new ones. With none or an
    // empty list only the model's list is dropped (tables and platform DTD keep theirs).
    void setChildren(const std::optional<QVXMLNodeArray>& children);

    // The binding general entity declaration of that name.
    QVXMLRef<QVXMLDTDNode> entityDeclarationForName(const QString& name) const;
    // The binding parameter entity declaration of that name.
    QVXMLRef<QVXMLDTDNode> parameterEntityDeclarationForName(const QString& name) const;
    // The last declaration of that kind and name.
    QVXMLRef<QVXMLDTDNode> notationDeclarationForName(const QString& name) const;
    QVXMLRef<QVXMLDTDNode> elementDeclarationForName(const QString& name) const;
    QVXMLRef<QVXMLDTDNode> attributeDeclarationForNameElementName(const QString& name,
                                                                  const QString& elementName) const;
    // A new declaration of a predefined entity (amp, lt, gt, quot, apos); null otherwise.
    static QVXMLRef<QVXMLDTDNode> predefinedEntityDeclarationForName(const QString& name);

    // The names of the declared entities of each kind; nullopt before the first.
    std::optional<QSet<QString>> generalEntityNames() const override;
    std::optional<QSet<QString>> parameterEntityNames() const override;

    // Reports a node that is not a DTD and takes it all the same.
    void setNSXMLNode(platform::XMLRef<platform::XMLNode> node) override;
    void setNSXMLDTD(platform::XMLRef<platform::XMLNode> DTD);
    platform::XMLDTD* NSXMLDTD() const;

    // A model-only addition of a declaration whose platform node is already in the platform
    // DTD (building the model over a platform tree, copies).
    void adoptChild(const QVXMLNodePtr& child);

    const char* className() const override { return "QVXMLAbstractDTD"; }

protected:
    void copyChildrenTo(QVXMLNode& copy) const override;

private:
    using EntityTable = QHash<QString, QVXMLRef<QVXMLDTDNode>>;
    // The table of an entity declaration's kind (made when `create` is set).
    EntityTable* tableFor(const QVXMLDTDNode& declaration, bool create);
    void registerEntity(const QVXMLRef<QVXMLDTDNode>& declaration);
    void unregisterEntity(const QVXMLRef<QVXMLDTDNode>& declaration);
    QVXMLRef<QVXMLDTDNode> lastDeclaration(const std::function<bool(const QVXMLDTDNode&)>& matches) const;

    std::unique_ptr<QVXMLNodeArray> m_children;     // owned; null until the first insertion
    std::unique_ptr<EntityTable> m_generalEntities;  // owned; null until the first
    std::unique_ptr<EntityTable> m_parameterEntities;
};
