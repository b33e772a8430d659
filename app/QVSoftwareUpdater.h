// The software-update component that the application hands its update feed to.
//
// Linux builds ship none: `sharedSoftwareUpdater` answers null, and no feed address is
// configured, so nothing checks for updates or sends anything. Tests (or a packager that
// brings an updater) install one with `setSharedSoftwareUpdater` and give the two feed
// addresses with `setFeedURLStrings`. Main thread only.
#pragma once

#include "platform/URL.h"

#include <QString>
#include <memory>

class QVSoftwareUpdater {
public:
    virtual ~QVSoftwareUpdater();

    // The installed updater, or null (always null unless one was installed, and null while
    // updating is disabled).
    static QVSoftwareUpdater* sharedSoftwareUpdater();
    static void disableSoftwareUpdater();
    static void enableSoftwareUpdater();
    // Null removes it.
    static void setSharedSoftwareUpdater(std::shared_ptr<QVSoftwareUpdater> updater);

    // The feed address configured for the application: the pre-release feed when
    // `cuttingEdge`, else the normal one; null when none is configured.
    static QString feedURLString(bool cuttingEdge);
    static void setFeedURLStrings(const QString& normalFeed, const QString& cuttingEdgeFeed);

    virtual void setFeedURL(const platform::URL& feed) = 0;
    // Both stay off until the user turns them on: nothing here switches them on by itself.
    virtual void setAutomaticallyChecksForUpdates(bool checks) = 0;
    virtual void setSendsSystemProfile(bool sends) = 0;
    // Whether the feed request may carry the run statistics; false unless an updater says so.
    virtual bool sendsSystemProfile() const { return false; }
};
