// The outline rows the user expanded by hand, kept as a tree of child positions so that the
// expansions outlive the node tree they were made in: after each full markup the window
// expands the same index paths in the new tree.
//
// An index path counts, at each level, a node's position among its parent's outline children,
// starting below the document. A track without child tracks stands for an expanded row whose
// children are all collapsed; a track with child tracks for the way down to them. Tracks keep
// the order in which they were first recorded.
//
// Main thread only.
#pragma once

#include "QVXML/Model/QVXMLModelTypes.h"

#include <QString>

#include <vector>

class QVNodeExpansionTrack {
public:
    explicit QVNodeExpansionTrack(quint64 index = 0) : m_index(index) {}

    quint64 index() const { return m_index; }
    void setIndex(quint64 index) { m_index = index; }
    std::vector<QVNodeExpansionTrack>& expandedNodeTracks() { return m_expandedNodeTracks; }
    const std::vector<QVNodeExpansionTrack>& expandedNodeTracks() const { return m_expandedNodeTracks; }
    QString description() const;

private:
    quint64 m_index;
    std::vector<QVNodeExpansionTrack> m_expandedNodeTracks;
};

class QVOutlineViewTracker {
public:
    void indexPathDidExpand(const QVXMLIndexPath& path);
    // The track at the end of `path` goes only when none of its descendants is tracked; each
    // track on the way goes when it is left without child tracks.
    void indexPathDidCollapse(const QVXMLIndexPath& path);
    // Whether the whole path is tracked (the empty path is).
    bool indexPathWasExpanded(const QVXMLIndexPath& path) const;
    // The longest leading part of `path` that is tracked.
    QVXMLIndexPath indexPathEligibleForCollapseAlongPath(const QVXMLIndexPath& path) const;
    // The paths of the tracks without child tracks, depth first, in their stored order.
    std::vector<QVXMLIndexPath> leafIndexPaths() const;
    // Fast enumeration in slices: at most `length` leaf paths after the first `skip`.
    std::vector<QVXMLIndexPath> leafIndexPaths(quint64 skip, quint64 length) const;
    bool isEmpty() const { return m_expandedNodeTracks.empty(); }
    QString description() const;

private:
    std::vector<QVNodeExpansionTrack> m_expandedNodeTracks;
};
