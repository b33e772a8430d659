#include "platform/libxml/DTDValidator.h"

#include <memory>

namespace platform::libxml {

bool DTDValidator::validate(xmlDocPtr document, void* userData, xmlValidityErrorFunc error,
                            xmlValidityWarningFunc warning)
{
    struct ContextFree {
        void operator()(xmlValidCtxtPtr context) const { xmlFreeValidCtxt(context); }
    };
    const std::unique_ptr<xmlValidCtxt, ContextFree> context(xmlNewValidCtxt());
    if (!context || !document)
        return false;
    context->userData = userData;
    context->error = error;
    context->warning = warning;
    return xmlValidateDocument(context.get(), document) == 1;
}

}  // namespace platform::libxml
