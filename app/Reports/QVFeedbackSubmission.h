// Posts a ticket document to the feedback service as a form: the subject, the description and
// the e-mail address, with a random number and the MD5 of that number followed by the salt.
// The service address and the salt are settings; the address must be https, and without one
// nothing is sent (the delegate is told, the caller keeps the report). Every field is
// percent-encoded outside the unreserved characters, so '+' and '=' arrive as written.
//
// A submission keeps itself alive until its request ends, then tells its delegate on the main
// thread. Main thread only.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;
class QVFeedbackSubmissionDelegate;

class QVFeedbackSubmission : public QObject {
    Q_OBJECT

public:
    // Settings keys.
    static QString serviceAddressKey() { return QStringLiteral("QVFeedbackServiceAddress"); }
    static QString saltKey() { return QStringLiteral("QVFeedbackSalt"); }

    // Starts posting `ticketDocument`; answers whether the request started.
    static bool sendRequest(const QByteArray& ticketDocument, QVFeedbackSubmissionDelegate* delegate);

    // The string value of the first node `xpath` selects in `ticketDocument`, percent-encoded
    // for a form body; null when nothing matches.
    static QString escapedStringValueForXPath(const QString& xpath, const QByteArray& ticketDocument);
    // The form body for `ticketDocument` with the given random number and salt.
    static QByteArray formBody(const QByteArray& ticketDocument, quint32 securityData, const QString& salt);
    // 32 upper-case hexadecimal digits of the MD5 of the UTF-8 text (up to a first NUL).
    static QString MD5(const QString& text);

    // The request's time-out (15 s); tests shorten it. Zero restores the default.
    static void setTimeoutForTesting(int milliseconds);
    static int timeout();

private:
    QVFeedbackSubmission(QVFeedbackSubmissionDelegate* delegate);
    bool send(const QByteArray& ticketDocument);
    void finished();

    QVFeedbackSubmissionDelegate* m_delegate;
    QPointer<QObject> m_delegateObject;  // set when the delegate is a QObject
    QNetworkAccessManager* m_network;
    QNetworkReply* m_reply = nullptr;
    bool m_ended = false;
};
