// The single-instance socket: only in a runtime folder that is the user's own and closed to
// others, and a socket left by an ended process is taken over.
#include "app/Shell/QVSingleInstance.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Points XDG_RUNTIME_DIR at a folder of the test's own while it lives.
class RuntimeFolder {
public:
    explicit RuntimeFolder(QFileDevice::Permissions permissions) : m_saved(qgetenv("XDG_RUNTIME_DIR"))
    {
        QFile::setPermissions(m_folder.path(), permissions);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_folder.path()));
    }
    ~RuntimeFolder() { qputenv("XDG_RUNTIME_DIR", m_saved); }
    QString path() const { return m_folder.path(); }

private:
    QTemporaryDir m_folder;
    QByteArray m_saved;
};

constexpr QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

}  // namespace

TEST(SingleInstance, TheSocketLivesOnlyInAPrivateRuntimeFolder)
{
    {
        RuntimeFolder folder(OwnerOnly);
        EXPECT_EQ(QVSingleInstance::socketPath(), folder.path() + "/quorvel.socket");
    }
    {
        RuntimeFolder folder(OwnerOnly | QFileDevice::ReadGroup | QFileDevice::ExeGroup);
        EXPECT_TRUE(QVSingleInstance::socketPath().isEmpty());
        QVSingleInstance instance;
        EXPECT_EQ(instance.start({"a.xml"}, "/"), QVSingleInstance::Alone);
    }
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_TRUE(QVSingleInstance::socketPath().isEmpty());
    qputenv("XDG_RUNTIME_DIR", saved);
}

TEST(SingleInstance, ASocketNobodyServesIsTakenOver)
{
    RuntimeFolder folder(OwnerOnly);
    // A socket file left behind by a process that ended without removing it.
    const QByteArray path = QFile::encodeName(QVSingleInstance::socketPath());
    const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()) + 1);
    ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(stale);
    ASSERT_TRUE(QFile::exists(QString::fromLocal8Bit(path)));

    QVSingleInstance instance;
    EXPECT_FALSE(QVSingleInstance::handOver({"a.xml"}, "/", 500));
    EXPECT_EQ(instance.start({"a.xml"}, "/"), QVSingleInstance::Listening);
    instance.stop();
    EXPECT_FALSE(QFile::exists(QString::fromLocal8Bit(path)));
}
