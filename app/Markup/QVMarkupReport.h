// Internal errors of the markup exchange, in the "FATAL ERROR [%s:%d] %s %@!" form of the
// internal-error route, naming the reporting class as the source file (QVMarkupCoordinator on
// the thread, QVDocumentWindowController on the window's side). Reports and goes on.
#pragma once

#include <QString>

void QVMarkupReportInternalError(const char* file, int line, const char* operation, const QString& detail);
