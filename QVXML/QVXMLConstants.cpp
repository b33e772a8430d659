#include "QVXML/QVXMLConstants.h"

#include "platform/Colour.h"

#include <mutex>

namespace {

QVXMLConstants::Values initialValues()
{
    const platform::TextAttributes black{
        {platform::ForegroundColourAttributeName, QVariant::fromValue(platform::Colour::black())}};
    QVXMLConstants::Values v;
    v.elementMarkupDictionary = v.attributeNameMarkupDictionary = v.attributeValueMarkupDictionary = black;
    v.namespaceNameMarkupDictionary = v.namespaceValueMarkupDictionary = black;
    v.processingInstructionMarkupDictionary = v.commentMarkupDictionary = black;
    v.textMarkupDictionary = v.directiveMarkupDictionary = black;
    return v;
}

std::mutex g_mutex;  // guards current(), held only to copy or replace the pointer

std::shared_ptr<const QVXMLConstants::Values>& current()
{
    static std::shared_ptr<const QVXMLConstants::Values> values =
        std::make_shared<const QVXMLConstants::Values>(initialValues());
    return values;
}

}  // namespace

QVXMLConstants::Values QVXMLConstants::values()
{
    std::shared_ptr<const Values> snapshot;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        snapshot = current();
    }
    return *snapshot;
}

void QVXMLConstants::setValues(const Values& values)
{
    auto replacement = std::make_shared<const Values>(values);
    std::lock_guard<std::mutex> lock(g_mutex);
    current() = std::move(replacement);
}
