// Small builders and printers shared by the tests of the complex type and abstract element
// type selectors: hand-built schema documents, a namespace manager over them, and a compact
// dump of an extension (its base, then the content as the model printer shows it).
#pragma once

#include "Converter/Namespace/TRNamespaceManager.h"
#include "Converter/Namespace/TRPrefixManager.h"
#include "Converter/Selection/TRComplexTypeSelector.h"
#include "Converter/Selection/TRNamedComplexType.h"
#include "Converter/XSD/TRXSDSchema.h"
#include "tests/Converter/ConverterTestDSL.h"
#include "tests/Converter/XSDModelPrinter.h"

#include <QStringList>

namespace selection_test_support {

using namespace trdsl;

inline TRXSDSchemaPtr document(const QString& uri = "main")
{
    return TRXSDSchema::schemaWithLocationAnnotationURIEncoding(nullptr, nullptr, uri, QString());
}
inline void root(const TRXSDSchemaPtr& schema, TRXSDParticlePtr particle)
{
    schema->addRootWithParticleLocationAnnotation(std::move(particle), nullptr, nullptr);
}
inline void groupDef(const TRXSDSchemaPtr& schema, const QString& name, TRXSDParticlePtr particle)
{
    schema->defineGroupWithNameParticleLocationAnnotation(name, std::move(particle), nullptr, nullptr);
}
inline void attributeGroupDef(const TRXSDSchemaPtr& schema, const QString& name, TRAttributeUsePtr uses)
{
    schema->defineAttributeGroupWithNameAttributeUsesLocationAnnotation(name, std::move(uses), nullptr, nullptr);
}
inline void simpleTypeDef(const TRXSDSchemaPtr& schema, const QString& name, TRSimpleTypePtr type)
{
    schema->defineSimpleTypeWithNameSimpleTypeLocationAnnotation(name, std::move(type), nullptr, nullptr);
}
// Complex content made only of a particle (and attributes), not mixed.
inline TRComplexTypePtr content(TRXSDParticlePtr particle, TRAttributeUsePtr uses = nullptr)
{
    return complexContent(std::move(particle), std::move(uses));
}
inline TRComplexTypePtr mixedContent(TRXSDParticlePtr particle, TRAttributeUsePtr uses = nullptr)
{
    return complexContent(std::move(particle), std::move(uses), true);
}
inline TRXSDParticlePtr emptyElement(const QString& local)
{
    return xel(local, content(nullptr));
}

// The chosen names in choice order, each with " mixed" when its type is mixed.
inline QString chosenNames(const TRComplexTypeSelector& selector)
{
    QStringList names;
    for (const auto& [name, record] : selector.complexTypeMap())
        names << name + (record->mixed() ? " mixed" : "");
    return names.join(", ");
}

// "extends G" or "no base", then the content, one line per node.
inline QString describeType(const TRComplexTypePtr& type)
{
    QString base = "no base";
    if (const auto* c = dynamic_cast<const TRComplexTypeComplexContentExtension*>(type.get()); c && !c->base().isNull())
        base = "extends " + c->base();
    if (const auto* s = dynamic_cast<const TRComplexTypeSimpleContentExtension*>(type.get()); s && !s->base().isNull())
        base = "extends " + s->base();
    xsdprint::Printer printer;
    printer.complexType(type, 0);
    return base + "\n" + printer.text();
}

// A namespace manager over the model, letting every group become an abstract head.
struct ManagedSchema {
    TRPrefixManager prefixes;
    std::unique_ptr<TRNamespaceManager> manager;
};
inline std::unique_ptr<ManagedSchema> manage(const TRXSDSchemaPtr& schema)
{
    auto made = std::make_unique<ManagedSchema>();
    made->manager = TRNamespaceManager::namespaceManagerWithSchemaGuideSourceURIGenerator(
        schema, [](const QString&) { return true; }, made->prefixes);
    return made;
}

}  // namespace selection_test_support
