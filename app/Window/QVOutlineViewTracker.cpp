/*
 * Keeps expanded rows as nested tracks, edited and read by walks along an index path. In the
 * recursive helpers `from` is the depth reached in the path and `tracks` the list at that depth.
 * Expanding adds what is missing on the way down, collapsing prunes on the way back up, and the
 * leaf listing goes depth first with one path shared by all levels.
 */
#include "app/Window/QVOutlineViewTracker.h"

#include <QStringList>

#include <algorithm>
#include <limits>

namespace {

using Tracks = std::vector<QVNodeExpansionTrack>;
using Path = QVXMLIndexPath;

// On an empty tree {2, 5} makes track 2 holding track 5. {2, 7} then adds 7 after 5, and repeating
// either path changes nothing.
void expandIndexPath(const Path& path, size_t from, Tracks& tracks)
{
    if (from >= path.size())
        return;
    bool matched = false;
    for (QVNodeExpansionTrack& track : tracks) {
        if (track.index() == path[from]) {
            expandIndexPath(path, from + 1, track.expandedNodeTracks());
            matched = true;
        }
    }
    if (matched)
        return;
    tracks.emplace_back(path[from]);
    // The reference into the new track stays valid, since the recursion adds only to lists below
    // it and not to `tracks`.
    expandIndexPath(path, from + 1, tracks.back().expandedNodeTracks());
}

// With 5 and 7 under 2, collapsing {2} removes nothing, {2, 5} removes 5 alone, and {2, 7} after
// that removes 7 and then the emptied 2.
void collapseIndexPath(const Path& path, size_t from, Tracks& tracks)
{
    if (from >= path.size() || tracks.empty())
        return;
    for (size_t i = 0; i < tracks.size();) {
        if (tracks[i].index() != path[from]) {
            ++i;
            continue;
        }
        if (path.size() - from >= 2)
            collapseIndexPath(path, from + 1, tracks[i].expandedNodeTracks());
        // Tested after the recursion, so that a track emptied by it goes in the same call.
        if (tracks[i].expandedNodeTracks().empty())
            tracks.erase(tracks.begin() + qsizetype(i));  // the next track moves into place i
        else
            ++i;
    }
}

// Leaf paths depth first; `skip` counts down the leaves to pass over first.
void collect(const Tracks& tracks, Path& accumulated, quint64& skip, quint64 length, std::vector<Path>& out)
{
    for (const QVNodeExpansionTrack& track : tracks) {
        // Leaves before anything is pushed, so `accumulated` is balanced for the caller. With
        // leaves {2, 5}, {2, 7} and {4}, skip 1 and length 1 pass over the first, store the second
        // and stop here at 4.
        if (out.size() >= length)
            return;
        accumulated.push_back(track.index());
        if (track.expandedNodeTracks().empty()) {
            if (skip > 0)
                --skip;
            else
                out.push_back(accumulated);
        } else {
            collect(track.expandedNodeTracks(), accumulated, skip, length, out);
        }
        accumulated.pop_back();
    }
}

// Calls description() on each track, which calls back here for its children, so nesting shows as
// nested parentheses; an empty list gives "()".
QString describe(const Tracks& tracks)
{
    QStringList parts;
    for (const QVNodeExpansionTrack& track : tracks)
        parts << track.description();
    return QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

}  // namespace

QString QVNodeExpansionTrack::description() const
{
    return QStringLiteral("QVNodeExpansionTrack %1 %2").arg(m_index).arg(describe(m_expandedNodeTracks));
}

void QVOutlineViewTracker::indexPathDidExpand(const Path& path)
{
    expandIndexPath(path, 0, m_expandedNodeTracks);
}

void QVOutlineViewTracker::indexPathDidCollapse(const Path& path)
{
    collapseIndexPath(path, 0, m_expandedNodeTracks);
}

bool QVOutlineViewTracker::indexPathWasExpanded(const Path& path) const
{
    // Points at the list to search next. A path that ends partway down counts as well: {2} is
    // found when only {2, 5} was recorded.
    const Tracks* level = &m_expandedNodeTracks;
    for (const quint64 index : path) {
        const auto it = std::find_if(level->begin(), level->end(),
                                     [index](const QVNodeExpansionTrack& t) { return t.index() == index; });
        if (it == level->end())
            return false;
        level = &it->expandedNodeTracks();
    }
    return true;
}

Path QVOutlineViewTracker::indexPathEligibleForCollapseAlongPath(const Path& path) const
{
    Path accumulated;
    const Tracks* level = &m_expandedNodeTracks;
    for (const quint64 index : path) {
        const auto it = std::find_if(level->begin(), level->end(),
                                     [index](const QVNodeExpansionTrack& t) { return t.index() == index; });
        // With only {2, 5} tracked, {2, 5, 9} answers {2, 5} and {4} answers the empty path.
        if (it == level->end())
            break;
        accumulated.push_back(index);
        level = &it->expandedNodeTracks();
    }
    return accumulated;
}

std::vector<Path> QVOutlineViewTracker::leafIndexPaths() const
{
    return leafIndexPaths(0, std::numeric_limits<quint64>::max());
}

std::vector<Path> QVOutlineViewTracker::leafIndexPaths(quint64 skip, quint64 length) const
{
    std::vector<Path> out;
    if (length == 0)
        return out;
    Path accumulated;
    collect(m_expandedNodeTracks, accumulated, skip, length, out);
    return out;
}

QString QVOutlineViewTracker::description() const
{
    return QStringLiteral("QVOutlineViewTracker %1").arg(describe(m_expandedNodeTracks));
}
