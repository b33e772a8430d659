/*
 * Turns what the user entered into a ticket: a factory fixes the kind, subject and tag, details()
 * lays out the readable text, and submission() wraps that text in XML. send() builds the XML and
 * hands it to QVFeedbackSubmission, which reads the subject, description and e-mail back out by
 * their element paths. The element names are therefore shared between the two classes and must
 * change together.
 */
#include "app/Reports/QVFeedback.h"

#include "app/Reports/QVFeedbackSubmission.h"
#include "platform/Format.h"

#include <libxml/tree.h>

namespace {

QString orNone(const QString& value)
{
    return value.isEmpty() ? QStringLiteral("<None provided>") : value;
}

// Only a view into `bytes`: the pointer is good as long as the array lives. The temporaries passed
// in below last until the end of their statement, by which time libxml has copied the text.
const xmlChar* utf8(const QByteArray& bytes)
{
    return reinterpret_cast<const xmlChar*>(bytes.constData());
}

}  // namespace

// Missing fields are replaced here, once, so the accessors, details() and submission() all see the
// same placeholder and need no checks for empty text.
QVFeedback::QVFeedback(Kind kind, const QString& subject, const QString& tags, const QString& comments,
                       const QString& emailAddress, const QString& technicalData,
                       QVFeedbackSubmissionDelegate* delegate)
    : m_kind(kind),
      m_subject(subject),
      m_tags(tags),
      m_comments(orNone(comments)),
      m_emailAddress(orNone(emailAddress)),
      m_technicalData(orNone(technicalData)),
      m_delegate(delegate)
{}

QVFeedback QVFeedback::feedbackBugReport(const QString& comments, const QString& emailAddress,
                                         const QString& technicalData, QVFeedbackSubmissionDelegate* delegate)
{
    return QVFeedback(Kind::BugReport, QStringLiteral("Quorvel Bug Report"), QStringLiteral("bug-report"), comments,
                      emailAddress, technicalData, delegate);
}

// This kind takes no technical data. The null string passed on is stored as the placeholder, but
// details() leaves it out for feature requests.
QVFeedback QVFeedback::feedbackFeatureRequest(const QString& comments, const QString& emailAddress,
                                              QVFeedbackSubmissionDelegate* delegate)
{
    return QVFeedback(Kind::FeatureRequest, QStringLiteral("Quorvel Feature Request"),
                      QStringLiteral("feature-request"), comments, emailAddress, QString(), delegate);
}

QVFeedback QVFeedback::feedbackSupportRequest(const QString& comments, const QString& emailAddress,
                                              const QString& technicalData, QVFeedbackSubmissionDelegate* delegate)
{
    return QVFeedback(Kind::SupportRequest, QStringLiteral("Quorvel Support Request"),
                      QStringLiteral("support-request"), comments, emailAddress, technicalData, delegate);
}

QVFeedback QVFeedback::feedbackCrashReport(const QString& comments, const QString& emailAddress,
                                           const QString& technicalData, QVFeedbackSubmissionDelegate* delegate)
{
    return QVFeedback(Kind::CrashReport, QStringLiteral("Quorvel Crash Report"), QStringLiteral("crash-report"),
                      comments, emailAddress, technicalData, delegate);
}

QVFeedback QVFeedback::feedbackErrorReport(const QString& comments, const QString& emailAddress,
                                           const QString& technicalData, QVFeedbackSubmissionDelegate* delegate)
{
    return QVFeedback(Kind::ErrorReport, QStringLiteral("Quorvel Error Report"), QStringLiteral("error-report"),
                      comments, emailAddress, technicalData, delegate);
}

// Bug and support reports append the technical data without a heading, since their text comes
// straight from an editable view; crash and error reports put a heading line before it. Kind::Base
// has no layout and falls through to the fixed text at the end.
QString QVFeedback::details() const
{
    switch (m_kind) {
    case Kind::BugReport:
    case Kind::SupportRequest:
        return platform::format("%@\n\n\nEmail address provided by user:\n%@\n\n\nComments provided by user:\n%@"
                                "\n\n\n%@\n",
                                m_subject, m_emailAddress, m_comments, m_technicalData);
    case Kind::FeatureRequest:
        return platform::format("%@\n\n\nEmail address provided by user:\n%@\n\n\nComments provided by user:\n%@",
                                m_subject, m_emailAddress, m_comments);
    case Kind::CrashReport:
        return platform::format("%@\n\n\nEmail address provided by user:\n%@\n\n\nComments provided by user:\n%@"
                                "\n\n\nCrash report:\n\n%@\n",
                                m_subject, m_emailAddress, m_comments, m_technicalData);
    case Kind::ErrorReport:
        return platform::format("%@\n\n\nEmail address provided by user:\n%@\n\n\nComments provided by user:\n%@"
                                "\n\n\nError report:\n\n%@\n",
                                m_subject, m_emailAddress, m_comments, m_technicalData);
    case Kind::Base: break;
    }
    return QStringLiteral("Subclasses need to fill this bit in...");
}

// Nodes are linked into the document as they are made, so the single xmlFreeDoc at the end
// releases the whole tree.
QByteArray QVFeedback::submission() const
{
    xmlDocPtr document = xmlNewDoc(BAD_CAST "1.0");
    xmlNodePtr ticket = xmlNewDocNode(document, nullptr, BAD_CAST "ticket", nullptr);
    xmlDocSetRootElement(document, ticket);
    // xmlNewTextChild escapes markup characters in its content, which xmlNewChild does not do for
    // '&'. An e-mail of "<None provided>" is thus written as "&lt;None provided&gt;" and parses
    // back unchanged. A bug report's tag text becomes "quorvel-submission bug-report".
    xmlNewTextChild(ticket, nullptr, BAD_CAST "current-tags",
                    utf8(platform::format("quorvel-submission %@", m_tags).toUtf8()));
    xmlNodePtr description = xmlNewChild(ticket, nullptr, BAD_CAST "description", nullptr);
    // Held in a variable because both its pointer and its byte count are needed; the count is of
    // UTF-8 bytes, not of characters.
    const QByteArray detailsText = details().toUtf8();
    xmlAddChild(description, xmlNewCDataBlock(document, utf8(detailsText), int(detailsText.size())));
    xmlNewTextChild(ticket, nullptr, BAD_CAST "subject", utf8(m_subject.toUtf8()));
    xmlNewTextChild(ticket, nullptr, BAD_CAST "ticket-type-id", BAD_CAST "2");
    xmlNodePtr submittedBy = xmlNewChild(ticket, nullptr, BAD_CAST "submitted-by", nullptr);
    xmlNewTextChild(submittedBy, nullptr, BAD_CAST "email", utf8(m_emailAddress.toUtf8()));

    xmlChar* text = nullptr;
    int length = 0;
    xmlDocDumpMemoryEnc(document, &text, &length, "UTF-8");
    // libxml allocated `text`, so it is copied into the result before xmlFree releases it.
    QByteArray result(reinterpret_cast<const char*>(text), length);
    xmlFree(text);
    xmlFreeDoc(document);
    return result;
}

// The ticket is rendered anew on each call, and the request works from those bytes, so this object
// may be a temporary that ends as soon as send() returns.
bool QVFeedback::send() const
{
    return QVFeedbackSubmission::sendRequest(submission(), m_delegate);
}
