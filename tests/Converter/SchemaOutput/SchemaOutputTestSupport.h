// Helpers of the schema output tests: hand-built models written by the whole output stage,
// and their documents compared by lines with the indentation left out.
#pragma once

#include "Converter/Build/TRGuide.h"
#include "Converter/Namespace/TRNamespaceManager.h"
#include "Converter/Namespace/TRPrefixManager.h"
#include "Converter/Output/TRMemoryOutputDirectory.h"
#include "Converter/Output/TRXMLWriter.h"
#include "Converter/SchemaOutput/TRBasicOutput.h"
#include "Converter/Selection/TRAbstractElementTypeSelector.h"
#include "Converter/Selection/TRComplexTypeSelector.h"
#include "Converter/XSD/TRGroupDefinition.h"
#include "Converter/XSD/TRXSDModel.h"
#include "Converter/XSD/TRXSDSchema.h"
#include "tests/Converter/ConverterTestDSL.h"

#include <QMap>
#include <QStringList>

namespace schema_output_support {

inline TRXSDSchemaPtr document(const QString& uri = "main")
{
    return TRXSDSchema::schemaWithLocationAnnotationURIEncoding(nullptr, nullptr, uri, QString());
}
inline void root(const TRXSDSchemaPtr& schema, TRXSDParticlePtr particle)
{
    schema->addRootWithParticleLocationAnnotation(std::move(particle), nullptr, nullptr);
}
inline std::shared_ptr<TRGroupDefinition> group(const TRXSDSchemaPtr& schema, const QString& name,
                                                TRXSDParticlePtr particle, TRAnnotationPtr annotation = nullptr)
{
    return schema->defineGroupWithNameParticleLocationAnnotation(name, std::move(particle), nullptr,
                                                                 std::move(annotation));
}
inline TRXSDParticlePtr qel(const QString& ns, const QString& local, TRComplexTypePtr type = nullptr,
                            TRAnnotationPtr annotation = nullptr)
{
    return TRElement::elementWithLocationAnnotationNameComplexType(
        nullptr, std::move(annotation), TRName(ns, local), type ? std::move(type) : trdsl::complexContent(nullptr));
}
inline TRAttributePtr qattr(const QString& ns, const QString& local, TRSimpleTypePtr type = nullptr)
{
    return TRAttribute::attributeWithLocationAnnotationNameType(nullptr, nullptr, TRName(ns, local), std::move(type));
}

struct WriteOptions {
    bool abstractElements = true;
    // Groups whose abstract elements are the opposite of the default.
    QStringList otherGroups;
    TRBasicOutputOptions options = TRBasicOutputOptions::basicOutputOptions();
};

// Every document of the model by source URI, written by the output stage with a prefix
// manager that knows only "xml" (so urn:a gets "a").
inline QMap<QString, QString> writeModel(const TRXSDSchemaPtr& rootSchema, const WriteOptions& settings = {})
{
    TRPrefixManager prefixes;
    auto directory =
        TRMemoryOutputDirectory::memoryOutputDirectoryWithMainSourceURIMainOutputURLExtensionEncodingLineLengthIndent(
            rootSchema->URI(), platform::URL::fileURLWithPath("main.xsd"), "xsd", platform::UTF8StringEncoding, 80, 4);
    TRGuide guide(settings.abstractElements);
    for (const QString& name : settings.otherGroups)
        guide.setGroupEnableAbstractElementWithNameEnable(name, !settings.abstractElements);
    TRBasicOutput::outputForSchemaGuidePrefixManagerDirectoryOptionsErrorReporter(
        rootSchema, guide, prefixes, *directory, settings.options, TRErrorReporter::errorReporter());
    QMap<QString, QString> documents;
    for (const auto& [sourceURI, stream] : directory->outputDirectory())
        documents.insert(sourceURI, QString::fromUtf8(directory->dataForSourceURI(sourceURI)));
    return documents;
}

// The lines of `text` without their leading spaces, joined by "\n" (so fragments can be
// written without the indentation of their place).
inline QString squeezed(const QString& text)
{
    QStringList lines;
    for (const QString& line : text.split('\n', Qt::SkipEmptyParts))
        lines << line.trimmed();
    return lines.join('\n');
}

// The document between the xs:schema start and end tags, squeezed.
inline QString body(const QString& document)
{
    QStringList lines = squeezed(document).split('\n');
    // Declaration and xs:schema start tag (one line), then the end tag.
    if (lines.size() < 3)
        return QString();
    return lines.mid(2, lines.size() - 3).join('\n');
}

// One document writer over a model, for calling its operations directly: everything written
// goes inside a <t> element, and finish() answers what stands between <t> and </t>, squeezed.
class DirectOutput {
public:
    explicit DirectOutput(TRXSDSchemaPtr model) : m_model(std::move(model))
    {
        m_directory = TRMemoryOutputDirectory::
            memoryOutputDirectoryWithMainSourceURIMainOutputURLExtensionEncodingLineLengthIndent(
                m_model->URI(), platform::URL::fileURLWithPath("main.xsd"), "xsd", platform::UTF8StringEncoding, 80, 4);
        m_manager = TRNamespaceManager::namespaceManagerWithSchemaGuideSourceURIGenerator(
            m_model, [](const QString&) { return true; }, m_prefixes);
        m_types = TRComplexTypeSelector::complexTypeSelectorWithSchema(m_model);
        m_heads =
            TRAbstractElementTypeSelector::abstractElementTypeSelectorWithSchemaNamespaceManagerComplexTypeSelector(
                m_model, *m_manager, *m_types);
        m_output = TRBasicOutput::
            basicOutputWithSchemaErrorReporterDirectoryOptionsNamespaceManagerPrefixManagerComplexTypeSelectorAbstractElementTypeSelectorGlobalElementsDefinedGlobalAttributesDefined(
                m_model, nullptr, *m_directory, TRBasicOutputOptions::basicOutputOptions(), *m_manager, m_prefixes,
                *m_types, *m_heads, m_elements, m_attributes);
        m_output->writer().startElementWithName("t");
    }
    TRBasicOutput& output() { return *m_output; }
    TRNamespaceManager& manager() { return *m_manager; }
    QString finish()
    {
        m_output->writer().endElement();
        m_output->writer().close();
        const QString text = QString::fromUtf8(m_directory->dataForSourceURI(m_model->URI()));
        return body(text);
    }

private:
    TRXSDSchemaPtr m_model;
    TRPrefixManager m_prefixes;
    std::unique_ptr<TRMemoryOutputDirectory> m_directory;
    std::unique_ptr<TRNamespaceManager> m_manager;
    std::unique_ptr<TRComplexTypeSelector> m_types;
    std::unique_ptr<TRAbstractElementTypeSelector> m_heads;
    TRDefinedNameSet m_elements;
    TRDefinedNameSet m_attributes;
    std::unique_ptr<TRBasicOutput> m_output;
};

}  // namespace schema_output_support
