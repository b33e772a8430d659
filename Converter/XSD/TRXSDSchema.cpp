/*
 * Creates the documents of a model and fills them with top-level items. A define method builds its
 * definition, appends it to this document's ordered list and then enters it in a name map held by
 * the context. Lookups by name therefore see the definitions of the whole model, while a walk sees
 * only the items of one document. Roots, includes and comments have no map entry and are reached
 * through the list alone. New documents, root or child, pass through the context's adopt, which
 * takes ownership and answers the handle.
 */
#include "Converter/XSD/TRXSDSchema.h"

#include "Converter/Base/TRListWalk.h"
#include "Converter/XSD/TRAttributeGroupDefinition.h"
#include "Converter/XSD/TRGroupDefinition.h"
#include "Converter/XSD/TRInclude.h"
#include "Converter/XSD/TRRootDeclaration.h"
#include "Converter/XSD/TRSimpleTypeDefinition.h"
#include "Converter/XSD/TRXSDHash.h"

#include <cstdint>

// A document is equal only to itself, so its hash seed comes from its own address, mixed because
// addresses differ in few bits.
TRXSDSchema::TRXSDSchema(TRXSDSchemaContext& context, TRXSDSchema* parent, TRSourceLocationPtr location,
                         TRAnnotationPtr annotation, const QString& URI, const QString& encoding)
    : TRXSDAnnotated(std::move(location), std::move(annotation),
                     TRXSDMixHash(quint64(reinterpret_cast<std::uintptr_t>(this)))),
      m_context(context), m_parent(parent), m_URI(URI), m_encoding(encoding),
      m_topLevel(std::make_shared<TRTopLevelList>())
{
}

TRXSDSchema::~TRXSDSchema() = default;

TRXSDSchemaPtr TRXSDSchema::schemaWithLocationAnnotationURIEncoding(TRSourceLocationPtr location,
                                                                   TRAnnotationPtr annotation, const QString& URI,
                                                                   const QString& encoding)
{
    // The context must already be held by a shared pointer when adopt runs, because handles are
    // made with shared_from_this. The local pointer ends with this method, and from then on the
    // returned handle keeps the context alive.
    const auto context = std::make_shared<TRXSDSchemaContext>();
    return context->adopt(std::unique_ptr<TRXSDSchema>(
        new TRXSDSchema(*context, nullptr, std::move(location), std::move(annotation), URI, encoding)));
}

platform::StringEncoding TRXSDSchema::stringEncoding() const
{
    // Only a null name means "absent"; an empty but non-null name still goes to the platform
    // lookup.
    if (m_encoding.isNull())
        return platform::UTF8StringEncoding;
    return platform::stringEncodingForIANACharSetName(m_encoding);
}

TRXSDSchemaPtr TRXSDSchema::parent() const
{
    // The raw parent pointer stays valid because the same context owns both documents; the caller
    // gets an owning handle instead of that pointer.
    return m_parent ? m_context.handleOf(*m_parent) : nullptr;
}

void TRXSDSchema::appendTopLevel(TRTopLevelPtr item)
{
    m_topLevel->push_back(std::move(item));
}

std::shared_ptr<TRGroupDefinition> TRXSDSchema::defineGroupWithNameParticleLocationAnnotation(
    const QString& name, TRXSDParticlePtr particle, TRSourceLocationPtr location, TRAnnotationPtr annotation)
{
    auto definition = TRGroupDefinition::groupDefinitionWithLocationAnnotationParentSchemaNameParticle(
        std::move(location), std::move(annotation), handle(), name, std::move(particle));
    appendTopLevel(definition);
    // The list keeps every definition, the map only the latest per name. Defining "a", "b" and "a"
    // again gives three list items but two map entries, with "a" leading to the third item. As the
    // map is shared, the replaced definition may come from another document.
    groupMap().insertOrAssign(name, definition);
    return definition;
}

std::shared_ptr<TRAttributeGroupDefinition> TRXSDSchema::defineAttributeGroupWithNameAttributeUsesLocationAnnotation(
    const QString& name, TRAttributeUsePtr attributeUses, TRSourceLocationPtr location, TRAnnotationPtr annotation)
{
    auto definition = TRAttributeGroupDefinition::attributeGroupDefinitionWithLocationAnnotationParentSchemaNameAttributeUses(
        std::move(location), std::move(annotation), handle(), name, std::move(attributeUses));
    appendTopLevel(definition);
    attributeGroupMap().insertOrAssign(name, definition);
    return definition;
}

std::shared_ptr<TRSimpleTypeDefinition> TRXSDSchema::defineSimpleTypeWithNameSimpleTypeLocationAnnotation(
    const QString& name, TRSimpleTypePtr simpleType, TRSourceLocationPtr location, TRAnnotationPtr annotation)
{
    auto definition = TRSimpleTypeDefinition::simpleTypeDefinitionWithLocationAnnotationParentSchemaNameSimpleType(
        std::move(location), std::move(annotation), handle(), name, std::move(simpleType));
    // The list gets a copy of the pointer, so `definition` is still usable for the map and for the
    // result.
    appendTopLevel(definition);
    simpleTypeMap().insertOrAssign(name, definition);
    return definition;
}

std::shared_ptr<TRRootDeclaration> TRXSDSchema::addRootWithParticleLocationAnnotation(TRXSDParticlePtr particle,
                                                                                      TRSourceLocationPtr location,
                                                                                      TRAnnotationPtr annotation)
{
    // A root declaration takes neither a name nor this document as parent, so it cannot be found
    // through the lookup methods.
    auto root = TRRootDeclaration::rootDeclarationWithLocationAnnotationParticle(std::move(location),
                                                                                 std::move(annotation),
                                                                                 std::move(particle));
    appendTopLevel(root);
    return root;
}

TRXSDSchemaPtr TRXSDSchema::addIncludeWithURIEncodingLocationAnnotation(const QString& URI, const QString& encoding,
                                                                       TRSourceLocationPtr location,
                                                                       TRAnnotationPtr annotation)
{
    // Location and annotation are copied into the child here, because the include made next needs
    // them too and may then move them. The child has to be adopted first, since the include is
    // built from its handle.
    TRXSDSchemaPtr child = m_context.adopt(
        std::unique_ptr<TRXSDSchema>(new TRXSDSchema(m_context, this, location, annotation, URI, encoding)));
    appendTopLevel(TRInclude::includeWithLocationAnnotationIncludedSchema(std::move(location),
                                                                          std::move(annotation), child));
    return child;
}

std::shared_ptr<TRXSDComment> TRXSDSchema::addCommentWithContentLocation(const QString& content,
                                                                        TRSourceLocationPtr location)
{
    auto comment = TRXSDComment::commentWithLocationContent(std::move(location), content);
    appendTopLevel(comment);
    return comment;
}

std::shared_ptr<TRGroupDefinition> TRXSDSchema::groupForName(const QString& name) const
{
    // Searches the model's shared map, so a group defined in a parent, child or sibling document
    // is found as well.
    return groupMap().value(name);
}

std::shared_ptr<TRSimpleTypeDefinition> TRXSDSchema::simpleTypeForName(const QString& name) const
{
    return simpleTypeMap().value(name);
}

std::shared_ptr<TRAttributeGroupDefinition> TRXSDSchema::attributeGroupForName(const QString& name) const
{
    return attributeGroupMap().value(name);
}

void TRXSDSchema::accept(TRXSDSchemaVisitor& visitor)
{
    // Items are passed by non-const reference, so a visitor can change a definition in place, but
    // it must not add items to this list during the walk.
    TRWalkList(m_topLevel, [&](TRTopLevel& item) { item.accept(visitor); }, "TRXSDSchema::accept");
}
