// Feedback tickets and their form POST to an https service on 127.0.0.1 whose self-signed
// certificate the test makes and trusts for the run.
#include "QVServices/QVSPreferences.h"
#include "app/Reports/QVFeedback.h"
#include "app/Reports/QVFeedbackSubmission.h"
#include "app/Reports/QVFeedbackSubmissionDelegate.h"
#include "platform/UserDefaults.h"

#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Follows a feedback ticket from its text to its delivery: the wording for each kind of report,
// the percent-encoded form body with its salted hash, and a real POST over TLS. Client and server
// run in the same process and share its event loop, so a test sends, then spins the loop with
// qWaitFor until the Outcome it passed as delegate holds a result. That Outcome lives on the
// test's stack and has to outlast the send. The service address, salt, time-out and trusted
// certificates are process-wide, so they are set before a send, and the address is cleared at the
// end of a test.
struct Outcome : QVFeedbackSubmissionDelegate {
    // Empty until one of the callbacks has run, so waiting on has_value() ends on a failure as
    // well as on a success, and the test then tells the two apart by the value.
    std::optional<bool> succeeded;
    platform::Error error;
    void feedbackSubmissionDidSucceed() override { succeeded = true; }
    void feedbackSubmissionDidFailWithError(const platform::Error& e) override
    {
        succeeded = false;
        error = e;
    }
};

// One request per connection: records it whole, then answers `status` (none when 0).
class TLSServer {
public:
    // Needs the openssl program on the PATH. The steps depend on each other: key and certificate
    // files, then the server's configuration, then listening, then the client's trust. A failed
    // step doesn't stop the constructor, so a test asks valid() before it sends.
    TLSServer()
    {
        const QString cert = m_folder.filePath("cert.pem");
        const QString key = m_folder.filePath("key.pem");
        QProcess openssl;
        openssl.start("openssl",
                      {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1",
                       "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", key, "-out", cert});
        // Both files are read straight after this, so the program must have ended by then.
        openssl.waitForFinished(60000);
        QFile certFile(cert), keyFile(key);
        certFile.open(QIODevice::ReadOnly);
        keyFile.open(QIODevice::ReadOnly);
        m_certificate = QSslCertificate(certFile.readAll());
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(m_certificate);
        configuration.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa));
        m_server.setSslConfiguration(configuration);
        // No port is given, so the system picks a free one. address() reads it back, which is why
        // a test can't use a fixed address.
        m_server.listen(QHostAddress::LocalHost);

        // The client trusts this certificate (and nothing is relaxed otherwise).
        m_savedClientConfiguration = QSslConfiguration::defaultConfiguration();
        // A copy of the process-wide default plus one certificate. It must be installed before a
        // request is made, since connections take the default as it stands when they are set up.
        QSslConfiguration client = m_savedClientConfiguration;
        client.addCaCertificate(m_certificate);
        QSslConfiguration::setDefaultConfiguration(client);

        // One signal may stand for several waiting connections, so the loop takes them until the
        // queue gives null. A QSslServer queues a connection after its handshake, and read()
        // therefore sees plain HTTP.
        QObject::connect(&m_server, &QTcpServer::pendingConnectionAvailable, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                // The socket is also the context object, so the connection to the lambda ends with
                // the socket.
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { read(socket); });
            }
        });
    }
    // Later tests in the same process must not go on trusting this certificate.
    ~TLSServer() { QSslConfiguration::setDefaultConfiguration(m_savedClientConfiguration); }

    // A certificate that openssl failed to write reads as null, so this covers a missing tool as
    // well as a port that couldn't be opened.
    bool valid() const { return !m_certificate.isNull() && m_server.isListening(); }
    QString address() const { return QStringLiteral("https://127.0.0.1:%1").arg(m_server.serverPort()); }
    int status = 200;
    // Grows with each chunk read and is not cleared, so a test that looks at the request should
    // make one send per server.
    QByteArray request;

private:
    // Runs for each chunk that arrives and returns early until the header block and the announced
    // body are both there. Answering sooner could close the connection while the client is still
    // sending.
    void read(QTcpSocket* socket)
    {
        request += socket->readAll();
        const qsizetype end = request.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        // Header names may come in any letter case. Lower-casing keeps the byte positions, so the
        // index found in the copy also fits the original; 16 is the length of "content-length: ".
        // Without the header the body counts as empty.
        const qsizetype lengthAt = request.toLower().indexOf("content-length: ");
        const qsizetype length = lengthAt < 0 ? 0 : request.mid(lengthAt + 16).split('\r').first().toLongLong();
        // With the blank line found at byte 100 and a length of 50, the request is whole at 100 +
        // 4 + 50 = 154 bytes. A status of 0 stops here too, leaving the client connected without
        // an answer.
        if (request.size() < end + 4 + length || status == 0)
            return;
        socket->write("HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Not Found")
                      + "\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
        // Closes after the pending bytes are written, so the answer isn't cut off.
        socket->disconnectFromHost();
    }

    QTemporaryDir m_folder;
    QSslCertificate m_certificate;
    QSslServer m_server;
    QSslConfiguration m_savedClientConfiguration;
};

// setString takes the value first and the key second. A null address leaves the service unset,
// which makes send() refuse.
void setServiceAddress(const QString& address)
{
    QVSPreferences::sharedPreferences()->defaults().setString(address, QVFeedbackSubmission::serviceAddressKey());
}

// The comment text is made of characters that mean something in a form body (+ = ; & ?), so a
// missed escape would change the fields. The delegate may be null when a test just builds the
// ticket and never sends it.
QVFeedback bugReport(QVFeedbackSubmissionDelegate* delegate, const QString& email = QString())
{
    return QVFeedback::feedbackBugReport("a+b=c; d&e? f", email, "tech", delegate);
}

}  // namespace

TEST(Feedback, TicketDocumentAndDetailsPerKind)
{
    // Empty comments and an empty email are both replaced by "<None provided>" in the text.
    const QVFeedback feature = QVFeedback::feedbackFeatureRequest("", "", nullptr);
    EXPECT_EQ(feature.details(),
              "Quorvel Feature Request\n\n\nEmail address provided by user:\n<None provided>\n\n\n"
              "Comments provided by user:\n<None provided>");
    EXPECT_TRUE(QVFeedback::feedbackCrashReport("c", "e", "t", nullptr).details().endsWith("Crash report:\n\nt\n"));
    EXPECT_TRUE(QVFeedback::feedbackBugReport("c", "e", "t", nullptr).details().endsWith("c\n\n\nt\n"));

    // The comments contain the mark that ends a CDATA section, followed by something that looks
    // like a tag, to prove that neither breaks the ticket's XML.
    const QByteArray ticket = QVFeedback::feedbackErrorReport("]]> <x>", "me@example.org", "t", nullptr).submission();
    EXPECT_TRUE(ticket.contains("<ticket><current-tags>quorvel-submission error-report</current-tags><description>"
                                "<![CDATA["))
        << ticket.constData();
    EXPECT_TRUE(
        ticket.contains("</description><subject>Quorvel Error Report</subject><ticket-type-id>2</ticket-type-id>"
                        "<submitted-by><email>me@example.org</email></submitted-by></ticket>"));
    // A "]]>" in the comments cannot end the section early.
    EXPECT_EQ(QUrl::fromPercentEncoding(
                  QVFeedbackSubmission::escapedStringValueForXPath("/ticket/description", ticket).toLatin1()),
              QVFeedback::feedbackErrorReport("]]> <x>", "me@example.org", "t", nullptr).details());
}

TEST(Feedback, FormBodyEncodesEveryFieldInFull)
{
    // The number and salt are passed in, so the body is the same on each run and can be compared
    // whole.
    const QByteArray body = QVFeedbackSubmission::formBody(bugReport(nullptr).submission(), 12345, "salt");
    // Values are escaped but the brackets in the field names are not: "a+b=c;" becomes
    // "a%2Bb%3Dc%3B" and a line feed becomes "%0A". The hash is taken over the number's digits
    // followed directly by the salt, here "12345salt".
    EXPECT_EQ(body,
              "report[report_type]=Quorvel%20Bug%20Report"
              "&report[report]=Quorvel%20Bug%20Report%0A%0A%0AEmail%20address%20provided%20by%20user%3A%0A"
              "%3CNone%20provided%3E%0A%0A%0AComments%20provided%20by%20user%3A%0Aa%2Bb%3Dc%3B%20d%26e%3F%20f"
              "%0A%0A%0Atech%0A"
              "&report[email]=%3CNone%20provided%3E&security_data=12345&security_hash="
                  + QVFeedbackSubmission::MD5("12345salt").toLatin1());
    // Pins the digest's form as well as its value: 32 hex digits in upper case. The hash is sent
    // as text, so a change of case would change the body.
    EXPECT_EQ(QVFeedbackSubmission::MD5(""), "D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_NE(QVFeedbackSubmission::MD5("1salt"), QVFeedbackSubmission::MD5("2salt"));
    // A path that matches nothing gives a null string, which isNull() tells apart from an element
    // that is merely empty.
    EXPECT_TRUE(
        QVFeedbackSubmission::escapedStringValueForXPath("/ticket/missing", bugReport(nullptr).submission()).isNull());
}

TEST(Feedback, PostsToTheHTTPSService)
{
    TLSServer server;
    ASSERT_TRUE(server.valid());
    // The trailing slash is deliberate: the request line checked below must still be /reports with
    // a single slash. The failure test gives the address without one.
    setServiceAddress(server.address() + "/");
    // Must be stored before send(), because the hash checked at the end is built with it.
    QVSPreferences::sharedPreferences()->defaults().setString("pepper", QVFeedbackSubmission::saltKey());
    Outcome outcome;
    ASSERT_TRUE(bugReport(&outcome, "me+x@example.org").send());
    // The wait also drives the server, whose sockets live on this thread. Blocking here without an
    // event loop would leave the request unanswered.
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.succeeded.has_value(); }, 20000));
    EXPECT_TRUE(*outcome.succeeded) << outcome.error.description().toStdString();

    const qsizetype split = server.request.indexOf("\r\n\r\n");
    const QByteArray head = server.request.left(split);
    const QByteArray body = server.request.mid(split + 4);
    EXPECT_TRUE(head.startsWith("POST /reports HTTP/1.1\r\n")) << head.constData();
    EXPECT_TRUE(head.contains("\r\nContent-Type: application/x-www-form-urlencoded\r\n"));
    EXPECT_TRUE(head.contains("\r\nContent-length: " + QByteArray::number(body.size()) + "\r\n"));
    // Counted in lower case, so a second length header added in other letter case would be
    // noticed.
    EXPECT_EQ(head.toLower().count("\r\ncontent-length:"), 1);
    EXPECT_TRUE(body.contains("&report[email]=me%2Bx%40example.org&security_data="));
    // 14 is the length of "security_data=". The number differs from send to send, so the expected
    // hash is worked out again from the value that was posted.
    const QByteArray data = body.mid(body.indexOf("security_data=") + 14).split('&').first();
    EXPECT_TRUE(body.endsWith("&security_hash=" + QVFeedbackSubmission::MD5(data + "pepper").toLatin1()));
    setServiceAddress(QString());
}

TEST(Feedback, FailuresReachTheDelegate)
{
    TLSServer server;
    ASSERT_TRUE(server.valid());

    // An error status, whatever its body.
    server.status = 404;
    setServiceAddress(server.address());
    Outcome notFound;
    ASSERT_TRUE(bugReport(&notFound).send());
    ASSERT_TRUE(QTest::qWaitFor([&] { return notFound.succeeded.has_value(); }, 20000));
    EXPECT_FALSE(*notFound.succeeded);
    EXPECT_EQ(notFound.error.code, 404);
    EXPECT_EQ(notFound.error.localizedDescription(), "Unable to retrieve document at " + server.address() + "/reports");

    // No answer within the time-out.
    server.status = 0;
    // The server now reads the request but keeps silent, so the wait ends through this 300 ms
    // limit well before the test's own 20 seconds.
    QVFeedbackSubmission::setTimeoutForTesting(300);
    Outcome silent;
    ASSERT_TRUE(bugReport(&silent).send());
    ASSERT_TRUE(QTest::qWaitFor([&] { return silent.succeeded.has_value(); }, 20000));
    QVFeedbackSubmission::setTimeoutForTesting(0);
    EXPECT_FALSE(*silent.succeeded);

    // No usable address: nothing is sent and the delegate is told.
    for (const QString& address : {QString(), QString("http://127.0.0.1:1"), QString("not a url")}) {
        setServiceAddress(address);
        Outcome refused;
        EXPECT_FALSE(bugReport(&refused).send());
        ASSERT_TRUE(refused.succeeded.has_value()) << address.toStdString();
        EXPECT_FALSE(*refused.succeeded);
    }
    setServiceAddress(QString());
}
