// A small HTTP/1.1 server on 127.0.0.1 for tests: scripted answers per path, a count of the
// requests per path, one thread per connection. Every connection is closed after one answer.
// It serves at most for a bounded time (two minutes), so a test that forgets it never hangs,
// and the destructor stops every connection (a delayed or trickling answer ends at once).
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace QuorvelTest {

struct HTTPAnswer {
    int status = 200;
    QByteArray reason = "OK";
    QList<QPair<QByteArray, QByteArray>> headers;  // Content-Length is added unless `omitLength`
    QByteArray body;
    std::chrono::milliseconds delay{0};            // before the status line
    std::chrono::milliseconds trickleInterval{0};  // > 0: the body one byte per interval
    bool omitLength = false;                       // the body ends when the connection closes

    static HTTPAnswer text(const QByteArray& body, const QByteArray& contentType = "text/xml; charset=utf-8");
    static HTTPAnswer redirect(const QByteArray& location, int status = 302);
};

class TestHTTPServer {
public:
    TestHTTPServer();
    ~TestHTTPServer();
    TestHTTPServer(const TestHTTPServer&) = delete;
    TestHTTPServer& operator=(const TestHTTPServer&) = delete;

    // `path` with its query, as requested ("/a.dtd"). A path without an answer gets 404.
    void setAnswer(const QByteArray& path, const HTTPAnswer& answer);
    // "http://127.0.0.1:<port><path>"
    QString url(const QString& path) const;
    int port() const { return m_port; }
    int requestCount(const QByteArray& path) const;
    // The request heads received (request line and headers), in order.
    QList<QByteArray> requests() const;

private:
    void acceptConnections();
    void serve(int socket);
    bool sendAll(int socket, const QByteArray& bytes);
    bool pause(std::chrono::milliseconds duration);  // false when stopping

    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    mutable std::mutex m_mutex;  // guards the members below
    QHash<QByteArray, HTTPAnswer> m_answers;
    QHash<QByteArray, int> m_counts;
    QList<QByteArray> m_requests;
    std::vector<std::thread> m_connections;
    std::thread m_acceptor;
};

}  // namespace QuorvelTest
