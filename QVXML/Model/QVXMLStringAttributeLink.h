// The liveness flag shared by the text attributes that point at the nodes of one document
// or DTD. The document (or DTD) makes one live link and clears it when it is destroyed;
// attribute values keep the link and so learn that their node is gone.
//
// Copying this handle shares the flag (every holder sees the change); copy() makes a
// separate link. Safe to read on any thread.
#pragma once

#include <atomic>
#include <memory>

class QVXMLStringAttributeLink {
public:
    // No link: the handle of a value that owns its node.
    QVXMLStringAttributeLink() = default;

    static QVXMLStringAttributeLink liveStringAttributeLink();

    bool isNull() const { return !m_flag; }
    // False for no link.
    bool referencedObjectIsLive() const { return m_flag && m_flag->load(std::memory_order_acquire); }
    // Does nothing on no link.
    void setReferencedObjectIsLive(bool live);
    // A new, separate link with the flag's value at this moment; it does not follow later changes.
    QVXMLStringAttributeLink copy() const;

    // The address that identifies the link (null for no link), for descriptions.
    const void* identity() const { return m_flag.get(); }
    friend bool operator==(const QVXMLStringAttributeLink& a, const QVXMLStringAttributeLink& b)
    {
        return a.m_flag == b.m_flag;
    }

private:
    std::shared_ptr<std::atomic<bool>> m_flag;
};
