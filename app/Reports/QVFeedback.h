// A report for the feedback service: one of five kinds (bug report, feature request, support
// request, crash report, error report), rendered as a small ticket XML document and posted by
// QVFeedbackSubmission. Immutable after creation; main thread only.
#pragma once

#include <QString>

class QVFeedbackSubmissionDelegate;

class QVFeedback {
public:
    enum class Kind { Base, BugReport, FeatureRequest, SupportRequest, CrashReport, ErrorReport };

    // Empty or null fields become "<None provided>". `delegate` is not owned; it must outlive
    // the request or be a QObject (then a deleted delegate is not called).
    QVFeedback(Kind kind, const QString& subject, const QString& tags, const QString& comments,
               const QString& emailAddress, const QString& technicalData, QVFeedbackSubmissionDelegate* delegate);

    static QVFeedback feedbackBugReport(const QString& comments, const QString& emailAddress,
                                        const QString& technicalData, QVFeedbackSubmissionDelegate* delegate);
    static QVFeedback feedbackFeatureRequest(const QString& comments, const QString& emailAddress,
                                             QVFeedbackSubmissionDelegate* delegate);
    static QVFeedback feedbackSupportRequest(const QString& comments, const QString& emailAddress,
                                             const QString& technicalData, QVFeedbackSubmissionDelegate* delegate);
    static QVFeedback feedbackCrashReport(const QString& comments, const QString& emailAddress,
                                          const QString& technicalData, QVFeedbackSubmissionDelegate* delegate);
    static QVFeedback feedbackErrorReport(const QString& comments, const QString& emailAddress,
                                          const QString& technicalData, QVFeedbackSubmissionDelegate* delegate);

    Kind kind() const { return m_kind; }
    QString subject() const { return m_subject; }
    QString tags() const { return m_tags; }
    QString comments() const { return m_comments; }
    QString emailAddress() const { return m_emailAddress; }
    QString technicalData() const { return m_technicalData; }

    // The ticket's description, by kind.
    QString details() const;
    // The ticket document as UTF-8 XML text.
    QByteArray submission() const;
    // Posts the ticket; answers whether the request started. When it did not (no usable
    // service address), the delegate has already been told why.
    bool send() const;

private:
    Kind m_kind;
    QString m_subject;
    QString m_tags;
    QString m_comments;
    QString m_emailAddress;
    QString m_technicalData;
    QVFeedbackSubmissionDelegate* m_delegate;
};
