/*
 * Listens on a free loopback port and answers each connection on a thread of its own. The acceptor
 * thread polls the listener and starts those threads. Each one reads a request head, looks up the
 * path under `m_mutex`, then sends the reply without the lock and closes its socket. Waits for
 * input and pauses are cut into short steps that look at `m_stopping`, so the destructor can join
 * the threads soon after setting it.
 */
#include "TestHTTPServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace QuorvelTest {

namespace {

constexpr auto ServingTime = std::chrono::minutes(2);
constexpr int PollMilliseconds = 20;
// Checked before a read of up to 4096 bytes, so a head can pass this size by at most 4095 bytes.
constexpr qsizetype LargestRequestHead = 64 * 1024;

}  // namespace

HTTPAnswer HTTPAnswer::text(const QByteArray& body, const QByteArray& contentType)
{
    HTTPAnswer answer;
    answer.headers.append({"Content-Type", contentType});
    answer.body = body;
    return answer;
}

HTTPAnswer HTTPAnswer::redirect(const QByteArray& location, int status)
{
    HTTPAnswer answer;
    answer.status = status;
    answer.reason = "Found";
    answer.headers.append({"Location", location});
    return answer;
}

TestHTTPServer::TestHTTPServer()
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 makes the kernel pick a free port, and getsockname() below reads back which one, so
    // servers running side by side don't collide.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listener, 64) != 0 || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        qFatal("TestHTTPServer: cannot listen on 127.0.0.1");
    m_port = ntohs(address.sin_port);
    m_acceptor = std::thread([this] { acceptConnections(); });
}

TestHTTPServer::~TestHTTPServer()
{
    m_stopping = true;
    // The acceptor is joined first, so no thread can be added to `m_connections` afterwards. The
    // connection threads are joined outside the lock, because serve() takes `m_mutex` and would
    // deadlock with a destructor holding it.
    m_acceptor.join();
    ::close(m_listener);
    std::vector<std::thread> connections;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        connections.swap(m_connections);
    }
    for (std::thread& t : connections)
        t.join();
}

void TestHTTPServer::setAnswer(const QByteArray& path, const HTTPAnswer& answer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_answers.insert(path, answer);
}

QString TestHTTPServer::url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
}

int TestHTTPServer::requestCount(const QByteArray& path) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_counts.value(path);
}

QList<QByteArray> TestHTTPServer::requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

void TestHTTPServer::acceptConnections()
{
    const auto end = std::chrono::steady_clock::now() + ServingTime;
    while (!m_stopping && std::chrono::steady_clock::now() < end) {
        pollfd listener{m_listener, POLLIN, 0};
        if (::poll(&listener, 1, PollMilliseconds) <= 0)
            continue;
        const int socket = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0)
            continue;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_connections.emplace_back([this, socket] {
            serve(socket);
            ::close(socket);
        });
    }
}

bool TestHTTPServer::pause(std::chrono::milliseconds duration)
{
    const auto end = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < end) {
        if (m_stopping)
            return false;
        // Sleeps in slices of at most 20 ms, so a stop is noticed midway. A 50 ms pause takes
        // three slices, about 60 ms; a zero pause skips the loop.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min<qint64>(PollMilliseconds, duration.count())));
    }
    return !m_stopping;
}

bool TestHTTPServer::sendAll(int socket, const QByteArray& bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        // send() may take just part of the bytes, hence the loop. MSG_NOSIGNAL turns a client that
        // hung up into an error return instead of a SIGPIPE that would end the test process.
        const ssize_t n = ::send(socket, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

void TestHTTPServer::serve(int socket)
{
    QByteArray head;
    while (!head.contains("\r\n\r\n") && head.size() < LargestRequestHead) {
        pollfd client{socket, POLLIN, 0};
        if (m_stopping)
            return;
        if (::poll(&client, 1, PollMilliseconds) <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = ::recv(socket, buffer, sizeof buffer, 0);
        if (n <= 0)
            return;
        head.append(buffer, n);
    }
    const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
    // "GET /a.dtd?x=1 HTTP/1.1" gives "/a.dtd?x=1". A line without a space gives an empty path
    // instead of an out-of-range access.
    const QByteArray path = requestLine.value(1);
    HTTPAnswer answer;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Counted before the delay, so a request counts even if its client gives up waiting. The
        // answer is copied below, so a later setAnswer() doesn't alter this reply.
        m_counts[path] += 1;
        m_requests.append(head.left(head.indexOf("\r\n\r\n")));
        answer = m_answers.value(path, HTTPAnswer{404, "Not Found", {}, "no such path", {}, {}, false});
    }
    if (!pause(answer.delay))
        return;
    QByteArray response = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + answer.reason + "\r\n";
    for (const auto& [name, value] : std::as_const(answer.headers))
        response += name + ": " + value + "\r\n";
    if (!answer.omitLength)
        response += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
    response += "Connection: close\r\n\r\n";
    if (answer.trickleInterval.count() == 0) {
        sendAll(socket, response + answer.body);
        return;
    }
    if (!sendAll(socket, response))
        return;
    // The interval comes before each byte: three bytes at 10 ms take at least 30 ms after the
    // headers.
    for (char byte : std::as_const(answer.body))
        if (!pause(answer.trickleInterval) || !sendAll(socket, QByteArray(1, byte)))
            return;
}

}  // namespace QuorvelTest
