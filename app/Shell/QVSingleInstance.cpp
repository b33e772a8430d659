/*
 * Lets a second start of the program pass its arguments to the one already running, over a local
 * socket. start() alternates between handing over and listening until one of them works. On the
 * listening side, acceptConnection checks the peer's user and attaches a MessageReader, which
 * collects the framed JSON, answers with one byte and passes the arguments on; they leave as the
 * documentsHandedOver signal on a later turn of the event loop. The sending side blocks on its
 * socket and needs no event loop.
 */
#include "app/Shell/QVSingleInstance.h"

#include "QVServices/QVSLog.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QtEndian>

#include <functional>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// 1,048,576 bytes, counted for the JSON body alone; the 4 length bytes come on top.
constexpr qint64 MaximumMessageSize = 1 << 20;

// The kernel supplies the peer's user id, so nothing in the message has to be believed. A socket
// without a descriptor (-1) or a failed query counts as a foreign user.
bool peerIsThisUser(const QLocalSocket* socket)
{
    struct ucred credentials {};
    socklen_t length = sizeof credentials;
    const int descriptor = int(socket->socketDescriptor());
    if (descriptor < 0 || ::getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == ::getuid();
}

// Reads one message from a connected socket: the length, then the JSON object.
class MessageReader : public QObject {
public:
    explicit MessageReader(QLocalSocket* socket) : QObject(socket), m_socket(socket)
    {
        // The reader is a child of the socket, so deleting the socket on disconnect removes both.
        connect(socket, &QLocalSocket::readyRead, this, &MessageReader::read);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    }

    std::function<void(const QStringList&, const QString&)> deliver;

private:
    void read()
    {
        // A message may arrive in pieces, so bytes collect here across calls. With a length of
        // 300, nothing is parsed until 304 bytes are present.
        m_buffer += m_socket->readAll();
        if (m_buffer.size() < 4)
            return;
        const quint32 length = qFromBigEndian<quint32>(m_buffer.constData());
        // Tested before waiting for the body, so an oversized message is not collected, and 4 +
        // length below cannot overflow.
        if (length > MaximumMessageSize) {
            m_socket->abort();
            return;
        }
        if (m_buffer.size() < qsizetype(4 + length))
            return;
        const QJsonObject message = QJsonDocument::fromJson(m_buffer.mid(4, length)).object();
        m_buffer.clear();
        QStringList arguments;
        for (const QJsonValue& argument : message.value(QStringLiteral("arguments")).toArray())
            arguments.append(argument.toString());
        // The sender blocks until this byte arrives, so it is flushed out before the arguments are
        // delivered.
        m_socket->write("1");
        m_socket->flush();
        if (deliver)
            deliver(arguments, message.value(QStringLiteral("folder")).toString());
    }

    QLocalSocket* m_socket;
    QByteArray m_buffer;
};

}  // namespace

QVSingleInstance::QVSingleInstance(QObject* parent) : QObject(parent) {}

QVSingleInstance::~QVSingleInstance()
{
    stop();
}

QString QVSingleInstance::socketPath()
{
    const QByteArray folder = qgetenv("XDG_RUNTIME_DIR");
    if (folder.isEmpty())
        return QString();
    struct stat info {};
    // The mask covers all group and other bits: mode 0700 passes, while 0750 leaves 050 and is
    // refused.
    if (::stat(folder.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid()
        || (info.st_mode & 077) != 0)
        return QString();
    return QFile::decodeName(folder) + QStringLiteral("/quorvel.socket");
}

bool QVSingleInstance::handOver(const QStringList& arguments, const QString& workingFolder, int timeoutMs)
{
    const QString path = socketPath();
    if (path.isEmpty() || !QFile::exists(path))
        return false;
    QLocalSocket socket;
    socket.connectToServer(path);
    // The waits for connecting, writing and the answer each get the full timeout, so the default
    // of 5000 ms can add up to about 15 seconds.
    if (!socket.waitForConnected(timeoutMs))
        return false;
    const QByteArray body =
        QJsonDocument(QJsonObject{{QStringLiteral("folder"), workingFolder},
                                  {QStringLiteral("arguments"), QJsonArray::fromStringList(arguments)}})
            .toJson(QJsonDocument::Compact);
    QByteArray message(4, '\0');
    qToBigEndian<quint32>(quint32(body.size()), message.data());
    socket.write(message + body);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // The answer says the running instance took the documents; only then may this start end.
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
    }
    return socket.read(1) == "1";
}

QVSingleInstance::Outcome QVSingleInstance::start(const QStringList& arguments, const QString& workingFolder)
{
    if (socketPath().isEmpty()) {
        QVLog(QVLogLevelInformation, "no private runtime folder ($XDG_RUNTIME_DIR): running on its own");
        return Alone;
    }
    // Two starts at once: the one that fails to listen hands over to the other.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (handOver(arguments, workingFolder))
            return HandedOver;
        if (listen())
            return Listening;
    }
    // Three rounds found neither an instance that took the arguments nor a socket to listen on.
    return Alone;
}

bool QVSingleInstance::listen()
{
    const QString path = socketPath();
    // The server is created once and reused, so the retries in start() do not connect
    // newConnection a second time.
    if (!m_server) {
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_server, &QLocalServer::newConnection, this, &QVSingleInstance::acceptConnection);
    }
    if (m_server->listen(path))
        return true;
    if (m_server->serverError() == QAbstractSocket::AddressInUseError) {
        // A socket file that nobody answers on is left from a process that ended.
        QLocalSocket probe;
        probe.connectToServer(path);
        // Another process answers, so its socket file must stay; returning false sends start()
        // back to handOver().
        if (probe.waitForConnected(500))
            return false;
        QLocalServer::removeServer(path);
        if (m_server->listen(path))
            return true;
    }
    QVLog(QVLogLevelInformation, "could not listen on %@: %@", path, m_server->errorString());
    return false;
}

void QVSingleInstance::acceptConnection()
{
    // One newConnection signal may stand for several waiting sockets, so the queue is emptied.
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        if (!peerIsThisUser(socket)) {
            QVLog(QVLogLevelError, "refused a connection from another user");
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto* reader = new MessageReader(socket);
        reader->deliver = [this](const QStringList& arguments, const QString& folder) {
            // Opened on the next turn: the sender is answered first and a question (large
            // file) does not hold the connection.
            QMetaObject::invokeMethod(
                this, [this, arguments, folder] { emit documentsHandedOver(arguments, folder); }, Qt::QueuedConnection);
        };
    }
}

void QVSingleInstance::stop()
{
    // The server object is kept after closing, so a later listen() can use it again.
    if (m_server && m_server->isListening())
        m_server->close();  // removes the socket file
}
