#include "platform/libxml/DTDValidator.h"

#include "platform/libxml/ValidationStop.h"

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

// xmlValidateElement's walk over `root`'s subtree (pre-order, one node at a time, XInclude
// markers and entity references passed over), asking for a stop request every few hundred
// nodes. Answers libxml2's result; `stopped` tells a walk that ended early.
int validateSubtree(xmlValidCtxtPtr context, xmlDocPtr document, xmlNodePtr root, bool& stopped)
{
    constexpr unsigned StepsBetweenChecks = 256;
    int valid = 1;
    unsigned steps = 0;
    for (xmlNodePtr node = root; node;) {
        if (++steps % StepsBetweenChecks == 0 && ValidationStop::requested()) {
            stopped = true;
            return 0;
        }
        const bool passedOver =
            node->type == XML_XINCLUDE_START || node->type == XML_XINCLUDE_END || node->type == XML_ENTITY_REF_NODE;
        if (!passedOver) {
            valid &= xmlValidateOneElement(context, document, node);
            if (node->type == XML_ELEMENT_NODE) {
                for (xmlAttrPtr attribute = node->properties; attribute; attribute = attribute->next) {
                    xmlChar* value = xmlNodeListGetString(document, attribute->children, 0);
                    valid &= xmlValidateOneAttribute(context, document, node, attribute, value);
                    xmlFree(value);
                }
                for (xmlNsPtr ns = node->nsDef; ns; ns = ns->next)
                    valid &= xmlValidateOneNamespace(context, document, node, node->ns ? node->ns->prefix : nullptr, ns,
                                                     ns->href);
            }
        }
        if (!passedOver && node->children) {
            node = node->children;
            continue;
        }
        while (node != root && !node->next)
            node = node->parent;
        if (node == root)
            break;
        node = node->next;
    }
    return valid;
}

// xmlValidateDocument in steps, so that a stop request (ValidationStop) ends it between
// nodes; the same checks in the same order, so the same problems. A document without a DTD,
// or whose external subset is still to be read, is left to xmlValidateDocument whole.
int validateDocumentInSteps(xmlValidCtxtPtr context, xmlDocPtr document)
{
    const xmlDtdPtr internal = document->intSubset;
    if ((!internal && !document->extSubset)
        || (internal && (internal->SystemID || internal->ExternalID) && !document->extSubset))
        return xmlValidateDocument(context, document);
    // IDs and references are collected afresh by the walk (the parse recorded them too).
    if (document->ids) {
        xmlFreeIDTable(static_cast<xmlIDTablePtr>(document->ids));
        document->ids = nullptr;
    }
    if (document->refs) {
        xmlFreeRefTable(static_cast<xmlRefTablePtr>(document->refs));
        document->refs = nullptr;
    }
    int valid = xmlValidateDtdFinal(context, document);
    if (!xmlValidateRoot(context, document))
        return 0;
    bool stopped = false;
    valid &= validateSubtree(context, document, xmlDocGetRootElement(document), stopped);
    if (stopped)
        return 0;
    valid &= xmlValidateDocumentFinal(context, document);
    return valid;
}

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
    return validateDocumentInSteps(context.get(), document) == 1;
}

const char* DTDValidator::fileOfProblem(const xmlError* problem, const char* documentURL)
{
    if (!problem)
        return nullptr;
    // A problem at a node of the validated document: libxml2 names the document's URL.
    return problem->file || !problem->node ? problem->file : documentURL;
}

}  // namespace platform::libxml
