/*
 * Checks the loaded libxml2's version before any set-up, so a refused library is left
 * uninitialised.
 */
#include "platform/libxml/Library.h"

#include "platform/libxml/SchemaCompletions.h"

#include <libxml/parser.h>
#include <libxml/xmlversion.h>

#include <mutex>

namespace platform::libxml {

int Library::runtimeVersion()
{
    // Text that is not wholly a number converts to 0, which initialize() then refuses.
    return QString::fromLatin1(xmlParserVersion).toInt();
}

bool Library::initialize(QString* problem)
{
    const int version = runtimeVersion();
    // Two digits each for minor and patch: 2.9.14 is 20914, and 2.10.0 is 21000, the first
    // refused.
    if (version < 20914 || version >= 21000) {
        if (problem)
            *problem = QStringLiteral("libxml2 %1 is loaded; 2.9.14 or a later 2.9 release is required").arg(version);
        return false;
    }
    ensureInitialized();
    SchemaCompletions::isAvailable();  // the start-up self-test: logs and switches them off if it fails
    return true;
}

void Library::ensureInitialized()
{
    static std::once_flag once;
    // Threads arriving during the first call wait here until it has finished.
    std::call_once(once, [] { xmlInitParser(); });
}

}  // namespace platform::libxml
