/*
 * Works out the application's folders, mostly from environment variables, and keeps no state, so a
 * changed variable shows in the next answer. The per-user folders share one helper that picks a
 * base and appends the application's subfolder, and the crash folder hangs below the logs folder.
 * Looking up a folder never creates it; that is left to ensureFolder().
 */
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace platform {

namespace {

QString xdgFolder(const char* variable, const QString& fallbackBelowHome)
{
    QString base = qEnvironmentVariable(variable);
    // A relative value counts as unset: with HOME=/home/a and XDG_CACHE_HOME=tmp, cachesFolder()
    // answers /home/a/.cache/quorvel.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = Paths::home() + QLatin1Char('/') + fallbackBelowHome;
    return QDir::cleanPath(base + QStringLiteral("/quorvel"));
}

}  // namespace

QString Paths::home()
{
    const QString h = qEnvironmentVariable("HOME");
    return h.isEmpty() ? QDir::homePath() : h;
}

QString Paths::logsFolder() { return xdgFolder("XDG_STATE_HOME", QStringLiteral(".local/state")); }
QString Paths::crashReportsFolder() { return logsFolder() + QStringLiteral("/crashes"); }
QString Paths::configFolder() { return xdgFolder("XDG_CONFIG_HOME", QStringLiteral(".config")); }
QString Paths::applicationSupportFolder() { return xdgFolder("XDG_DATA_HOME", QStringLiteral(".local/share")); }
QString Paths::cachesFolder() { return xdgFolder("XDG_CACHE_HOME", QStringLiteral(".cache")); }

QStringList Paths::localApplicationSupportFolders()
{
    QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dirs.isEmpty())
        dirs = QStringLiteral("/usr/local/share:/usr/share");
    QStringList folders;
    // Relative entries are dropped, so a list holding nothing else gives no folders: the defaults
    // stand in only for an empty variable.
    for (const QString& d : dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(d))
            folders << QDir::cleanPath(d + QStringLiteral("/quorvel"));
    return folders;
}

QString Paths::resourcesFolder()
{
    const QString overridden = qEnvironmentVariable("QUORVEL_RESOURCES_DIR");
    if (!overridden.isEmpty())
        return QDir::cleanPath(overridden);
    // applicationDirPath() needs the application object; an executable in /usr/bin leads to
    // /usr/share/quorvel.
    if (QCoreApplication::instance()) {
        const QString installed =
            QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/quorvel"));
        if (QFileInfo(installed).isDir())
            return installed;
    }
#ifdef QUORVEL_SOURCE_DIR
    return QDir::cleanPath(QStringLiteral(QUORVEL_SOURCE_DIR "/resources"));
#else
    return QString();
#endif
}

bool Paths::ensureFolder(const QString& path)
{
    QDir dir(path);
    // A folder that already exists keeps the permissions it has.
    if (dir.exists())
        return true;
    if (!QDir().mkpath(path))
        return false;
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return true;
}

}  // namespace platform
