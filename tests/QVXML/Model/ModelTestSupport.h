// Helpers of the node model's tests: documents built from XML text, and a capture of the
// internal errors reported while a test runs.
#pragma once

#include "QVServices/QVErrorRecoveryAttempter.h"
#include "QVServices/QVSLog.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLElement.h"
#include "QVXML/Model/QVXMLNodeRef.h"
#include "platform/xml/XMLDocument.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace ModelTest {

// The model over the platform parse of `xml` (no ranges: the parser stores those).
inline QVXMLRef<QVXMLDocument> parse(const char* xml)
{
    platform::Error error;
    auto platformDocument = platform::XMLDocument::documentWithDataOptionsError(QByteArray(xml), 0, &error);
    EXPECT_TRUE(platformDocument) << error.description().toStdString();
    return QVXMLDocument::documentWithNSXMLDocument(platform::XMLRef<platform::XMLNode>(platformDocument));
}

inline QVXMLRef<QVXMLElement> element(const QVXMLNodePtr& node)
{
    return QVXMLNodeAs<QVXMLElement>(node);
}

// Internal errors reported while an instance lives, as the reporter presents them (their
// log lines are kept out of the test output).
class InternalErrors {
public:
    InternalErrors()
    {
        reports().clear();
        QVErrorRecoveryAttempter::setPresentationHandler(
            [](const platform::Error& e) { reports() << e.localizedDescription(); });
        quorvel_log_client->setSink([](int, const QByteArray&) {}, false);
    }
    ~InternalErrors()
    {
        QVErrorRecoveryAttempter::setPresentationHandler(nullptr);
        quorvel_log_client->setSink(nullptr, true);
    }
    static QStringList& reports()
    {
        static QStringList list;
        return list;
    }
    bool reported(const QString& fragment) const
    {
        return std::any_of(reports().begin(), reports().end(), [&](const QString& r) { return r.contains(fragment); });
    }
};

}  // namespace ModelTest
