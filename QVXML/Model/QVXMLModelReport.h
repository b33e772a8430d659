// Internal errors of the node model, in the "FATAL ERROR [%s:%d] %s %@!" form of the
// internal-error route, naming the model's source file and operation.
#pragma once

#include <QString>

// Reports and goes on.
void QVXMLModelReport(const char* file, int line, const char* operation, const QString& detail);
// Reports and ends the process: a programming error (an operation the node cannot do).
[[noreturn]] void QVXMLModelFatal(const char* file, int line, const char* operation, const QString& detail);

namespace platform {
class XMLNode;
}
// The platform class a node is an instance of ("XMLElement", "XMLDTD", ...), for reports.
QString QVXMLPlatformClassName(const platform::XMLNode& node);
