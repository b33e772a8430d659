/*
 * Answers which names fit at a place among an element's children by looking up the parent's
 * declaration and, for element content, trying each name the model mentions on the compiled
 * automaton. validElementNames() wraps validElementsForParentNextNamesMax(), which checks the
 * arguments, finds the declaration and copies out what allowedNames() collects. Nothing is kept
 * between calls except the compiled model, which stays on the declaration.
 */
#include "platform/libxml/DTDValidElements.h"

#include "platform/libxml/StructuredErrorScope.h"

#include <QByteArray>

#include <libxml/valid.h>
#include <libxml/xmlregexp.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace platform::libxml {

namespace {

using Names = std::vector<QByteArray>;

QByteArray qualifiedName(const xmlChar* name, const xmlChar* prefix)
{
    const QByteArray local(reinterpret_cast<const char*>(name));
    if (!prefix || !*prefix)
        return local;
    return QByteArray(reinterpret_cast<const char*>(prefix)) + ':' + local;
}

// A linear search keeps first-seen order, which a set would lose.
void addOnce(Names& names, const QByteArray& name)
{
    if (std::find(names.begin(), names.end(), name) == names.end())
        names.push_back(name);
}

// The names a content model mentions, in its order. Long sequences and choices are chains
// through c2, so those are followed in a loop and only c1 recurses.
void collectNames(const xmlElementContent* content, Names& names)
{
    // For (a, (b | a), c) this yields a, b, c: the second a is dropped. A null content ends the
    // loop at once and adds nothing.
    while (content) {
        switch (content->type) {
        case XML_ELEMENT_CONTENT_PCDATA:
            addOnce(names, QByteArrayLiteral("#PCDATA"));
            return;
        case XML_ELEMENT_CONTENT_ELEMENT:
            addOnce(names, qualifiedName(content->name, content->prefix));
            return;
        case XML_ELEMENT_CONTENT_SEQ:
        case XML_ELEMENT_CONTENT_OR:
            collectNames(content->c1, names);
            content = content->c2;
            break;
        }
    }
}

void declaredElements(const xmlDtd* DTD, Names& names)
{
    // A subset's children also include attribute, entity and notation declarations, hence the type
    // test; a null DTD simply adds nothing.
    for (const xmlNode* node = DTD ? DTD->children : nullptr; node; node = node->next) {
        if (node->type == XML_ELEMENT_DECL) {
            const auto* declaration = reinterpret_cast<const xmlElement*>(node);
            addOnce(names, qualifiedName(declaration->name, declaration->prefix));
        }
    }
}

// Looks in the internal subset first and in the external one only when that finds nothing. The
// caller must have checked that the parent has a document.
xmlElementPtr declarationOf(const xmlNode* parent)
{
    const QByteArray name = qualifiedName(parent->name, parent->ns ? parent->ns->prefix : nullptr);
    const auto* fullName = reinterpret_cast<const xmlChar*>(name.constData());
    xmlElementPtr declaration = xmlGetDtdElementDesc(parent->doc->intSubset, fullName);
    if (!declaration && parent->doc->extSubset)
        declaration = xmlGetDtdElementDesc(parent->doc->extSubset, fullName);
    return declaration;
}

void ignoreMessage(void*, const char*, ...) {}
void ignoreError(void*, xmlErrorPtr) {}

// The compiled content model of an element-content declaration (compiled once and kept on
// the declaration, as libxml2's validation does); null when it cannot be compiled.
xmlRegexpPtr contentModelOf(xmlElementPtr declaration)
{
    if (!declaration->contModel) {
        xmlValidCtxt context;
        // The context lives on the stack, so zeroing it gives the fields not set here a defined
        // null value for libxml2 to read.
        std::memset(&context, 0, sizeof context);
        context.error = ignoreMessage;
        context.warning = ignoreMessage;
        StructuredErrorScope silence(ignoreError, nullptr);  // "not deterministic" is no concern here
        // The return value is not used: a model reported as not deterministic can still be stored,
        // so the field itself tells whether there is one.
        xmlValidBuildContentModel(&context, declaration);
    }
    return declaration->contModel;
}

// Pushes the names; false at the first one the model refuses.
bool pushed(xmlRegExecCtxtPtr exec, const Names& names)
{
    for (const QByteArray& name : names) {
        // A push answers 1 when the model could end here, 0 when it needs more and a negative
        // value on refusal, so an incomplete sequence passes.
        if (xmlRegExecPushString(exec, reinterpret_cast<const xmlChar*>(name.constData()), nullptr) < 0)
            return false;
    }
    return true;
}

// Runs the names through a new execution each time, because pushes advance its state and a refusal
// cannot be undone. With a null `name` only `before` is tested and `after` is ignored.
bool accepts(xmlRegexpPtr model, const Names& before, const QByteArray* name, const Names& after)
{
    xmlRegExecCtxtPtr exec = xmlRegNewExecCtxt(model, nullptr, nullptr);
    if (!exec)
        return false;
    bool accepted = pushed(exec, before);
    if (accepted && name)
        accepted = pushed(exec, Names{*name}) && pushed(exec, after);
    xmlRegFreeExecCtxt(exec);
    return accepted;
}

// For the model (a, b?) with a single child b and `next` at that b, `before` is empty and `after`
// holds b: a passes because a, b is accepted, while b fails because the model cannot start with
// it.
Names elementContentNames(xmlElementPtr declaration, const xmlNode* parent, const xmlNode* next)
{
    const xmlRegexpPtr model = contentModelOf(declaration);
    if (!model)
        return {};
    Names before;
    Names after;
    bool reachedNext = false;
    for (const xmlNode* child = parent->children; child; child = child->next) {
        // Updated before the type test, so `next` may be a text or comment node and still mark the
        // place. A null `next` leaves all element children in `before`, which means the end.
        reachedNext = reachedNext || child == next;
        if (child->type == XML_ELEMENT_NODE)
            (reachedNext ? after : before).push_back(qualifiedName(child->name, child->ns ? child->ns->prefix : nullptr));
    }
    // No candidate could pass once the children before the place fail, so this saves one run per
    // name.
    if (!accepts(model, before, nullptr, after))
        return {};
    Names candidates;
    collectNames(declaration->content, candidates);
    Names allowed;
    for (const QByteArray& candidate : candidates) {
        if (accepts(model, before, &candidate, after))
            allowed.push_back(candidate);
    }
    return allowed;
}

// Only element content depends on the place; mixed content and ANY let their names stand anywhere,
// so `next` plays no part there.
Names allowedNames(xmlElementPtr declaration, const xmlNode* parent, const xmlNode* next)
{
    Names names;
    switch (declaration->etype) {
    case XML_ELEMENT_TYPE_ELEMENT:
        return elementContentNames(declaration, parent, next);
    case XML_ELEMENT_TYPE_MIXED:
        collectNames(declaration->content, names);
        break;
    case XML_ELEMENT_TYPE_ANY:
        declaredElements(parent->doc->intSubset, names);
        declaredElements(parent->doc->extSubset, names);
        break;
    case XML_ELEMENT_TYPE_EMPTY:
    case XML_ELEMENT_TYPE_UNDEFINED:
        break;
    }
    return names;
}

}  // namespace

QStringList DTDValidElements::validElementNames(xmlNodePtr parent, xmlNodePtr next, int max, bool* filled)
{
    std::vector<xmlChar*> names(size_t(std::max(max, 0)), nullptr);
    const int count = validElementsForParentNextNamesMax(parent, next, names.data(), max);
    // The query stops at `max`, so exactly 3 names with `max` 3 also count as filled although
    // nothing was cut.
    if (filled)
        *filled = count >= max;
    QStringList result;
    // An answer of -1 skips the loop and leaves the list empty.
    for (int i = 0; i < count && i < max; ++i) {
        result.append(QString::fromUtf8(reinterpret_cast<const char*>(names[size_t(i)])));
        xmlFree(names[size_t(i)]);
    }
    return result;
}

int DTDValidElements::validElementsForParentNextNamesMax(xmlNodePtr parent, xmlNodePtr next, xmlChar** names, int max)
{
    if (!parent || parent->type != XML_ELEMENT_NODE || !parent->doc || !names || max <= 0)
        return -1;
    // Without this check the walk over the children would never meet `next` and would treat the
    // place as the end.
    if (next && next->parent != parent)
        return -1;
    const xmlElementPtr declaration = declarationOf(parent);
    // libxml2 makes an undefined entry for an element that only has an attribute list, so it
    // counts as undeclared. A declared EMPTY parent answers 0 instead.
    if (!declaration || declaration->etype == XML_ELEMENT_TYPE_UNDEFINED)
        return -1;
    int count = 0;
    for (const QByteArray& name : allowedNames(declaration, parent, next)) {
        if (count >= max)
            break;
        // Copied because the list of names is destroyed when the loop ends.
        names[count++] = xmlStrdup(reinterpret_cast<const xmlChar*>(name.constData()));
    }
    return count;
}

}  // namespace platform::libxml
