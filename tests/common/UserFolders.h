// Points HOME and the XDG folders at folders under `root` (made here, the runtime one private),
// so that nothing a test or fuzzer runs reads or writes the user's own. Header-only: the
// fuzzers use it without the test library.
#pragma once

#include <QDir>
#include <QFile>
#include <QString>

namespace QuorvelTest {

inline void isolateUserFolders(const QString& root)
{
    const struct {
        const char* variable;
        const char* folder;
    } folders[] = {
        {"HOME", "home"},
        {"XDG_CONFIG_HOME", "home/.config"},
        {"XDG_DATA_HOME", "home/.local/share"},
        {"XDG_STATE_HOME", "home/.local/state"},
        {"XDG_CACHE_HOME", "home/.cache"},
        {"XDG_RUNTIME_DIR", "runtime"},
    };
    for (const auto& f : folders) {
        const QString path = root + QLatin1Char('/') + QLatin1String(f.folder);
        QDir().mkpath(path);
        qputenv(f.variable, path.toLocal8Bit());
    }
    QFile::setPermissions(root + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

}  // namespace QuorvelTest
