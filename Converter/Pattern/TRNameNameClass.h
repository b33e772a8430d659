// Exactly one name: a namespace URI ("" for none) and a local name. The prefix is how the
// name is to be written; it plays no part in what the class admits.
#pragma once

#include "Converter/Pattern/TRNameClass.h"

#include <QString>

class TRNameNameClass : public TRNameClass {
public:
    // No prefix.
    TRNameNameClass(const QString& namespaceURI, const QString& localName)
        : m_namespaceURI(namespaceURI), m_localName(localName) {}
    static std::shared_ptr<TRNameNameClass> nameNameClassWithNamespaceURILocalName(const QString& namespaceURI,
                                                                                   const QString& localName)
    {
        return std::make_shared<TRNameNameClass>(namespaceURI, localName);
    }

    // May be the TRInheritNamespace marker in grammars that include others.
    const QString& namespaceURI() const { return m_namespaceURI; }
    void setNamespaceURI(const QString& namespaceURI) { m_namespaceURI = namespaceURI; }
    const QString& localName() const { return m_localName; }
    void setLocalName(const QString& localName) { m_localName = localName; }
    // Null when absent. Inference sets it only for a name with a namespace that has a prefix.
    const QString& prefix() const { return m_prefix; }
    void setPrefix(const QString& prefix) { m_prefix = prefix; }

    // "prefix:localName" when the prefix is present and not empty, else the local name.
    QString qualifiedName() const;

    // The name's element holds text, so its documentation follows it.
    bool mayContainText() const override { return true; }

    // "[TRNameNameClass/<address> namespaceURI: %@; localName: %@; prefix: %@; super: %@]".
    QString description() const override;

protected:
    void acceptVisitSite(TRNameClassVisitSite& site) override { site.visit(*this); }

private:
    QString m_namespaceURI;
    QString m_localName;
    QString m_prefix;
};
