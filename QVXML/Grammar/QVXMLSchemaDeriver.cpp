/*
 * Keeps one process-wide deriver, made on first request and replaceable at run time; callers get
 * shared ownership, so a derivation under way keeps its deriver alive when another is installed.
 */
#include "QVXML/Grammar/QVXMLSchemaDeriver.h"

#include "QVXML/Grammar/QVXMLSchemaDeriverConverter.h"

#include <mutex>

namespace {

std::mutex g_deriverMutex;  // guards g_deriver
std::shared_ptr<QVXMLSchemaDeriver> g_deriver;

}  // namespace

std::shared_ptr<QVXMLSchemaDeriver> QVXMLSchemaDeriver::sharedDeriver()
{
    std::lock_guard<std::mutex> lock(g_deriverMutex);
    if (!g_deriver)
        g_deriver = std::make_shared<QVXMLSchemaDeriverConverter>();
    return g_deriver;
}

void QVXMLSchemaDeriver::setSharedDeriver(std::shared_ptr<QVXMLSchemaDeriver> deriver)
{
    std::lock_guard<std::mutex> lock(g_deriverMutex);
    g_deriver = std::move(deriver);
}
