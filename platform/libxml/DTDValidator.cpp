#include "platform/libxml/DTDValidator.h"

#include <memory>

namespace platform::libxml {

namespace {

// libxml2 looks for an enclosing XInclude section for every problem at a node of a document
// that has a URL, walking back over all the node's preceding siblings and ancestors: one walk
// per problem, so a large document with a problem at every element takes quadratic time
// (minutes at tens of megabytes). Without a URL no walk is made. The URL is lifted for the
// validation when nothing in it reads the URL: the external subset is already there (or there
// is none to load). The problems' file is then the document's URL again (see documentURL).
class LiftedURL {
public:
    explicit LiftedURL(xmlDocPtr document) : m_document(document)
    {
        const xmlDtdPtr internal = document ? document->intSubset : nullptr;
        const bool needsExternalSubset =
            internal && (internal->SystemID || internal->ExternalID) && !document->extSubset;
        if (document && !needsExternalSubset) {
            m_URL = document->URL;
            document->URL = nullptr;
        }
    }
    ~LiftedURL()
    {
        if (m_document && m_URL)
            m_document->URL = m_URL;
    }
    LiftedURL(const LiftedURL&) = delete;
    LiftedURL& operator=(const LiftedURL&) = delete;

private:
    xmlDocPtr m_document;
    const xmlChar* m_URL = nullptr;
};

}  // namespace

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
    const LiftedURL lifted(document);
    return xmlValidateDocument(context.get(), document) == 1;
}

const char* DTDValidator::fileOfProblem(const xmlError* problem, const char* documentURL)
{
    if (!problem)
        return nullptr;
    // A problem at a node of the validated document: libxml2 names the document's URL.
    return problem->file || !problem->node ? problem->file : documentURL;
}

}  // namespace platform::libxml
