// The user's folders, following the XDG base-directory rules. Every path the system writes
// goes through here, so tests can point HOME and XDG_* at a temporary folder.
#pragma once

#include <QString>
#include <QStringList>

namespace platform {

class Paths {
public:
    static QString home();
    // $XDG_STATE_HOME/quorvel: log files.
    static QString logsFolder();
    // $XDG_STATE_HOME/quorvel/crashes: crash notes and reports.
    static QString crashReportsFolder();
    // $XDG_CONFIG_HOME/quorvel: preferences.
    static QString configFolder();
    // $XDG_DATA_HOME/quorvel: the user's application-support folder (templates, catalogs).
    static QString applicationSupportFolder();
    // $XDG_DATA_DIRS/<dir>/quorvel, in order: the local (machine-wide) domain.
    static QStringList localApplicationSupportFolders();
    // $XDG_CACHE_HOME/quorvel.
    static QString cachesFolder();
    // The application's resources: $QUORVEL_RESOURCES_DIR when set, else share/quorvel beside
    // the installed executable, else the source tree's resources/ folder.
    static QString resourcesFolder();

    // Creates `path` (and its parents) with owner-only access when missing; answers success.
    static bool ensureFolder(const QString& path);

    // The application's bundle name: the file names of the log and preferences use it.
    static QString bundleName() { return QStringLiteral("Quorvel"); }
    // The reverse-DNS identifier of the application.
    static QString bundleIdentifier() { return QStringLiteral("org.quorvel.Quorvel"); }
};

}  // namespace platform
