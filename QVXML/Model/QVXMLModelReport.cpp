/*
 * Sends internal errors of the node model to the application's shared error handler, and names
 * platform classes for such messages. The fatal variant reports first and then ends the process.
 */
#include "QVXML/Model/QVXMLModelReport.h"

#include "QVServices/QVErrorRecoveryAttempter.h"
#include "platform/Format.h"
#include "platform/xml/XMLNode.h"

#include <cstdlib>

void QVXMLModelReport(const char* file, int line, const char* operation, const QString& detail)
{
    QVErrorRecoveryAttempter::sharedErrorRecoveryAttempter()->applicationError(
        platform::format("FATAL ERROR [%s:%d] %s %@!", file, line, operation, detail));
}

void QVXMLModelFatal(const char* file, int line, const char* operation, const QString& detail)
{
    QVXMLModelReport(file, line, operation, detail);
    // abort() runs no destructors or exit handlers, so the report has to come before it.
    std::abort();
}

QString QVXMLPlatformClassName(const platform::XMLNode& node)
{
    using platform::XMLNodeKind;
    switch (node.kind()) {
    case XMLNodeKind::Document: return QStringLiteral("XMLDocument");
    case XMLNodeKind::Element: return QStringLiteral("XMLElement");
    case XMLNodeKind::DTD: return QStringLiteral("XMLDTD");
    // The four declaration kinds share one class.
    case XMLNodeKind::EntityDeclaration:
    case XMLNodeKind::AttributeDeclaration:
    case XMLNodeKind::ElementDeclaration:
    case XMLNodeKind::NotationDeclaration: return QStringLiteral("XMLDTDNode");
    default: return QStringLiteral("XMLNode");
    }
}
