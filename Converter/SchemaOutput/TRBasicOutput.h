// Writes one schema document of the XML Schema model as XML Schema text, and (class
// operation) runs the whole output stage of a conversion: it makes the deciders that every
// document shares (namespace manager, complex-type selector, abstract-element-type selector)
// and then one document writer per schema document, root first.
//
// A document writer owns its ten sub-writers, which hold it by reference and write only
// through its XML writer; it lays down the frame of its document (declaration, xs:schema with
// its namespace declarations, includes, sorted imports, the body, the structures moved into
// the document, the "##other" wildcard groups, comments) and offers the sub-writers the
// shared helpers below (qualified names, annotations, attribute uses, wildcard namespaces and
// the layout of complex types).
//
// Lifetime: a document writer is made, sent output() once and dropped; the shared objects
// (managers, selectors, the two "already declared" sets, the directory) outlive it.
// Errors: nothing is reported; an exception of the XML writer ends the stage.
// Threads: one conversion, one thread.
#pragma once

#include "Converter/Base/TRName.h"
#include "Converter/SchemaOutput/TRBasicOutputOptions.h"
#include "Converter/XSD/TRErrorReporter.h"
#include "Converter/XSD/TRXSDComment.h"
#include "Converter/XSD/TRXSDForward.h"

#include <QSet>
#include <QString>

#include <memory>
#include <optional>

class TRAbstractElementTypeSelector;
class TRAttributeUseOutput;
class TRAttributeWildcardOutput;
class TRComplexTypeOutput;
class TRComplexTypeSelector;
class TRGlobalAttributeOutput;
class TRGlobalElementOutput;
class TRGuide;
class TRMovedStructureOutput;
class TRNamespaceManager;
class TROutputDirectory;
class TRPrefixManager;
class TRSimpleTypeNamer;
class TRSimpleTypeOutput;
class TRXMLWriter;
class TRXSDParticleOutput;
class TRXSDSchemaOutput;

// Names of global declarations already written, one set per conversion.
using TRDefinedNameSet = QSet<TRName>;

class TRBasicOutput {
public:
    // Writes every schema document of the model whose root is `schema` into `directory`.
    // The namespace manager made here may add documents to the model.
    static void outputForSchemaGuidePrefixManagerDirectoryOptionsErrorReporter(
        const TRXSDSchemaPtr& schema, const TRGuide& guide, TRPrefixManager& prefixManager,
        TROutputDirectory& directory, const TRBasicOutputOptions& options, const TRErrorReporterPtr& reporter);

    // A writer for one document; opens its stream and writes the XML declaration. The
    // reporter is not kept (the writers report nothing).
    static std::unique_ptr<TRBasicOutput>
    basicOutputWithSchemaErrorReporterDirectoryOptionsNamespaceManagerPrefixManagerComplexTypeSelectorAbstractElementTypeSelectorGlobalElementsDefinedGlobalAttributesDefined(
        const TRXSDSchemaPtr& schema, const TRErrorReporterPtr& reporter, TROutputDirectory& directory,
        const TRBasicOutputOptions& options, TRNamespaceManager& namespaceManager, TRPrefixManager& prefixManager,
        TRComplexTypeSelector& complexTypeSelector, TRAbstractElementTypeSelector& abstractElementTypeSelector,
        TRDefinedNameSet& globalElementsDefined, TRDefinedNameSet& globalAttributesDefined);
    ~TRBasicOutput();
    TRBasicOutput(const TRBasicOutput&) = delete;
    TRBasicOutput& operator=(const TRBasicOutput&) = delete;

    // Writes the whole document and closes its stream.
    void output();

    // ---- What the sub-writers reach.
    TRXMLWriter& writer() { return *m_writer; }
    TRXSDSchema& schema() { return *m_schema; }
    TRSimpleTypeOutput& simpleTypeOutput() { return *m_simpleTypeOutput; }
    TRComplexTypeOutput& complexTypeOutput() { return *m_complexTypeOutput; }
    TRAttributeUseOutput& attributeUseOutput() { return *m_attributeUseOutput; }
    TRAttributeWildcardOutput& attributeWildcardOutput() { return *m_attributeWildcardOutput; }
    TRXSDParticleOutput& particleOutput() { return *m_particleOutput; }
    TRGlobalElementOutput& globalElementOutput() { return *m_globalElementOutput; }
    TRGlobalAttributeOutput& globalAttributeOutput() { return *m_globalAttributeOutput; }
    TRXSDSchemaOutput& schemaOutput() { return *m_schemaOutput; }
    TRMovedStructureOutput& movedStructureOutput() { return *m_movedStructureOutput; }
    TRSimpleTypeNamer& simpleTypeNamer() { return *m_simpleTypeNamer; }
    TRNamespaceManager& namespaceManager() { return m_namespaceManager; }
    TRPrefixManager& prefixManager() { return m_prefixManager; }
    // The document's target namespace; "" for none.
    const QString& targetNamespace() const { return m_targetNamespace; }
    TRComplexTypeSelector& complexTypeSelector() { return m_complexTypeSelector; }
    TRAbstractElementTypeSelector& abstractElementTypeSelector() { return m_abstractElementTypeSelector; }
    TRDefinedNameSet& globalElementsDefined() { return m_globalElementsDefined; }
    TRDefinedNameSet& globalAttributesDefined() { return m_globalAttributesDefined; }
    const TRBasicOutputOptions& options() const { return m_options; }

    // ---- Names.
    // The XML Schema prefix, ":" and the local name.
    QString xsNameForName(const QString& localName) const;
    // The local name alone for no namespace (""), else the namespace's prefix, ":", the name.
    QString qualifyNameWithNamespaceLocalName(const QString& namespaceURI, const QString& localName);
    QString qualifyName(const TRName& name);
    // The same for the target namespace of the document with that source URI.
    QString qualifyRefWithSchemaURILocalName(const QString& schemaURI, const QString& localName);
    // None when the namespace is no target namespace of the run; "" for no namespace; else
    // its prefix (which every document declares).
    std::optional<QString> topLevelPrefixForNamespace(const QString& namespaceURI);
    // The document's own target namespace or no namespace.
    bool namespaceIsLocal(const QString& namespaceURI) const;
    // The URI of the document that defines the group, attribute group or simple type of that
    // name; this document's when the model has no such definition.
    QString schemaURIForGroupName(const QString& name) const;
    QString schemaURIForAttributeGroupName(const QString& name) const;
    QString schemaURIForSimpleTypeName(const QString& name) const;

    // ---- Shared pieces of output.
    // The attribute declarations and references of the uses, then their wildcards.
    void outputAttributeUse(const TRAttributeUse& attributeUses);
    // The namespace attribute of an xs:any or xs:anyAttribute (or nothing), into the open tag.
    void namespaceAttributeForWildcard(const TRWildcard& wildcard);
    // xs:annotation with its documentation; nothing for a null object or one without.
    void outputAnnotationWithAnnotated(const TRXSDAnnotated* annotated);
    void outputCommentList(const TRXSDCommentList& comments);
    void outputInclude(const QString& sourceURI);
    void outputImportHref(const QString& namespaceURI, const QString& sourceURI);
    void outputImportURL(const QString& namespaceURI, const QString& url);
    // The "##other" element and attribute wildcard groups of this document's namespace.
    void outputOther();

    // ---- Types of declarations (the declaration's start tag is open).
    // Substitution group, abstractness and type of an element declaration, with the parent's
    // annotation. `abstractWritten`: the caller already wrote abstract="true".
    void outputComplexTypeWithNameComplexTypeParent(const TRName& name, TRComplexTypePtr complexType,
                                                    const TRXSDAnnotated* parent, bool abstractWritten = false);
    // Writes substitutionGroup when the element is a member of a head; answers whether the
    // type is then to be left out (it equals the head's type).
    bool outputSubstitutionGroupForNameComplexType(const TRName& name, const TRComplexTypePtr& complexType);
    // `name` null: an anonymous type (or a type reference) of the declaration `parent`.
    void outputComplexTypeComplexContentNameParent(const TRComplexTypeComplexContentExtension& type,
                                                   const QString& name, const TRXSDAnnotated* parent);
    void outputComplexTypeSimpleContentNameParent(const TRComplexTypeSimpleContentExtension& type, const QString& name,
                                                  const TRXSDAnnotated* parent);

private:
    TRBasicOutput(const TRXSDSchemaPtr& schema, TROutputDirectory& directory, const TRBasicOutputOptions& options,
                  TRNamespaceManager& namespaceManager, TRPrefixManager& prefixManager,
                  TRComplexTypeSelector& complexTypeSelector,
                  TRAbstractElementTypeSelector& abstractElementTypeSelector, TRDefinedNameSet& globalElementsDefined,
                  TRDefinedNameSet& globalAttributesDefined);

    void outputSchemaStartTag();
    void outputIncludes();
    void outputImports();
    void outputMovedStructures();
    void emptyElementWithAttribute(const QString& localName, const QString& attribute, const QString& value);

    std::unique_ptr<TRSimpleTypeOutput> m_simpleTypeOutput;
    std::unique_ptr<TRComplexTypeOutput> m_complexTypeOutput;
    std::unique_ptr<TRAttributeUseOutput> m_attributeUseOutput;
    std::unique_ptr<TRAttributeWildcardOutput> m_attributeWildcardOutput;
    std::unique_ptr<TRXSDParticleOutput> m_particleOutput;
    std::unique_ptr<TRGlobalElementOutput> m_globalElementOutput;
    std::unique_ptr<TRGlobalAttributeOutput> m_globalAttributeOutput;
    std::unique_ptr<TRXSDSchemaOutput> m_schemaOutput;
    std::unique_ptr<TRMovedStructureOutput> m_movedStructureOutput;
    std::unique_ptr<TRSimpleTypeNamer> m_simpleTypeNamer;
    TRXSDSchemaPtr m_schema;
    TRNamespaceManager& m_namespaceManager;
    TRPrefixManager& m_prefixManager;
    QString m_targetNamespace;
    TROutputDirectory& m_outputDirectory;
    QString m_sourceURI;
    TRComplexTypeSelector& m_complexTypeSelector;
    TRAbstractElementTypeSelector& m_abstractElementTypeSelector;
    TRDefinedNameSet& m_globalElementsDefined;
    TRDefinedNameSet& m_globalAttributesDefined;
    QString m_xsPrefix;
    TRBasicOutputOptions m_options;
    std::unique_ptr<TRXMLWriter> m_writer;
};
