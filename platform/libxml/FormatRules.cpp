#include "platform/libxml/FormatRules.h"

#include <libxml/chvalid.h>
#include <libxml/valid.h>

namespace platform::libxml {

namespace {

int spaceSettingOf(const xmlChar* value)
{
    if (value && xmlStrEqual(value, BAD_CAST("preserve")))
        return 1;
    if (value && xmlStrEqual(value, BAD_CAST("default")))
        return 0;
    return -1;
}

// The xml:space value that the document's internal subset gives `element` by default (the
// formatter reads no external subset); -1 when it gives none.
int declaredSpaceSetting(xmlNodePtr element)
{
    const xmlDtdPtr subset = element->doc ? element->doc->intSubset : nullptr;
    if (!subset || !subset->attributes)
        return -1;
    xmlChar buffer[64];
    const xmlChar* prefix = element->ns ? element->ns->prefix : nullptr;
    xmlChar* name = prefix ? xmlBuildQName(element->name, prefix, buffer, sizeof buffer) : nullptr;
    const xmlChar* const qualified = name ? name : element->name;
    // libxml2's tree builder keeps "xml:space" whole, without a prefix.
    xmlAttributePtr declaration = xmlGetDtdQAttrDesc(subset, qualified, BAD_CAST("xml:space"), nullptr);
    if (!declaration)
        declaration = xmlGetDtdQAttrDesc(subset, qualified, BAD_CAST("space"), BAD_CAST("xml"));
    if (name && name != buffer && name != element->name)
        xmlFree(name);
    return declaration ? spaceSettingOf(declaration->defaultValue) : -1;
}

// 1 for xml:space="preserve", 0 for "default", -1 when the element does not say (nor does
// the internal subset for it). Read from the attribute list directly: this runs for every
// element of large documents.
int spaceSetting(xmlNodePtr element)
{
    for (xmlAttrPtr attribute = element->properties; attribute; attribute = attribute->next) {
        const bool inXMLNamespace = attribute->ns && attribute->ns->href
            && xmlStrEqual(attribute->ns->href, XML_XML_NAMESPACE) && xmlStrEqual(attribute->name, BAD_CAST("space"));
        // Trees built without namespaces keep the prefix in the name.
        if (!inXMLNamespace && !(!attribute->ns && xmlStrEqual(attribute->name, BAD_CAST("xml:space"))))
            continue;
        xmlChar* value = xmlNodeListGetString(element->doc, attribute->children, 1);
        const int setting = spaceSettingOf(value);
        xmlFree(value);
        return setting;
    }
    return declaredSpaceSetting(element);
}

}  // namespace

bool FormatRules::isBlank(const xmlChar* text)
{
    for (; text && *text; ++text) {
        if (!xmlIsBlank_ch(*text))
            return false;
    }
    return true;
}

bool FormatRules::isBlank(const xmlChar* text, int length)
{
    for (int i = 0; i < length; ++i) {
        if (!xmlIsBlank_ch(text[i]))
            return false;
    }
    return true;
}

bool FormatRules::preserves(xmlNodePtr element, bool inherited)
{
    const int setting = spaceSetting(element);
    return setting >= 0 ? setting == 1 : inherited;
}

}  // namespace platform::libxml
