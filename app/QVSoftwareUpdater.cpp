/*
 * Holds one process-wide record of the installed updater, its two feed addresses and a disabled
 * switch, which the static methods read and write. Setting the addresses only stores them; no
 * updater is told.
 */
#include "app/QVSoftwareUpdater.h"

namespace {

struct UpdaterState {
    std::shared_ptr<QVSoftwareUpdater> updater;
    QString normalFeed;
    QString cuttingEdgeFeed;
    bool disabled = false;
};

UpdaterState& state()
{
    static auto* s = new UpdaterState;  // outlives exit
    return *s;
}

}  // namespace

QVSoftwareUpdater::~QVSoftwareUpdater() = default;

QVSoftwareUpdater* QVSoftwareUpdater::sharedSoftwareUpdater()
{
    // Disabling only hides the updater, so enabling brings the same one back. The raw pointer does
    // not keep it alive once another is installed.
    return state().disabled ? nullptr : state().updater.get();
}

void QVSoftwareUpdater::disableSoftwareUpdater()
{
    state().disabled = true;
}

void QVSoftwareUpdater::enableSoftwareUpdater()
{
    state().disabled = false;
}

void QVSoftwareUpdater::setSharedSoftwareUpdater(std::shared_ptr<QVSoftwareUpdater> updater)
{
    state().updater = std::move(updater);
}

QString QVSoftwareUpdater::feedURLString(bool cuttingEdge)
{
    return cuttingEdge ? state().cuttingEdgeFeed : state().normalFeed;
}

void QVSoftwareUpdater::setFeedURLStrings(const QString& normalFeed, const QString& cuttingEdgeFeed)
{
    state().normalFeed = normalFeed;
    state().cuttingEdgeFeed = cuttingEdgeFeed;
}
