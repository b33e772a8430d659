/*
 * Holds one process-wide factory under a mutex and asks it for a document's specification.
 */
#include "QVXML/Model/QVXMLSpecification.h"

#include <mutex>

namespace {

std::mutex g_factoryMutex;  // guards g_factory
QVXMLSpecification::Factory g_factory;

}  // namespace

std::shared_ptr<QVXMLSpecification> QVXMLSpecification::XMLSpecificationForDocument(QVXMLDocument& document)
{
    Factory factory;
    {
        std::lock_guard<std::mutex> lock(g_factoryMutex);
        factory = g_factory;
    }
    // Calls a copy with the lock released, so the factory may itself use these functions without
    // deadlock.
    return factory ? factory(document) : nullptr;
}

void QVXMLSpecification::setFactory(Factory factory)
{
    std::lock_guard<std::mutex> lock(g_factoryMutex);
    g_factory = std::move(factory);
}
