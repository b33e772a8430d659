// Which kinds of node a document search may stop in: a mask of four categories, tested
// against the node at a match's first character.
#pragma once

#include <QtGlobal>

class QVXMLNode;

class QVSearchFilter {
public:
    // The categories' bits.
    static constexpr qint32 Attributes = 1;  // attribute nodes
    static constexpr qint32 Elements = 2;    // element nodes
    static constexpr qint32 Other = 4;       // every other kind
    static constexpr qint32 Text = 8;        // text nodes (CDATA and entity references too)
    static constexpr qint32 All = 15;

    explicit QVSearchFilter(bool emptyFilterMaskIsEquivalentToAll) : m_emptyIsAll(emptyFilterMaskIsEquivalentToAll) {}

    qint32 searchFilterMask() const { return m_mask; }
    void setSearchFilterMask(qint32 mask) { m_mask = mask; }
    bool emptyFilterMaskIsEquivalentToAll() const { return m_emptyIsAll; }
    void setEmptyFilterMaskIsEquivalentToAll(bool on) { m_emptyIsAll = on; }

    // Every bit of `mask` is set; any `mask` when the mask is 0 and that means all.
    bool searchFilterIsSetFor(qint32 mask) const;
    // State 1 sets the bits of `mask`, any other state clears them.
    void setFilterTypeToState(qint32 mask, int state);
    // False for null; else whether the category of the node's kind is set.
    bool matchesNode(const QVXMLNode* node) const;
    static qint32 categoryOfNode(const QVXMLNode& node);

private:
    qint32 m_mask = 0;
    bool m_emptyIsAll;
};
