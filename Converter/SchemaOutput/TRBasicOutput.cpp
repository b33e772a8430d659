/*
 * Writes a set of schemas as XSD documents, one TRBasicOutput for each. The static entry point
 * builds the namespace manager and type selectors once and shares them, so that names and proxies
 * agree across documents. Each object then opens its stream in the constructor and writes
 * everything in output(). The part writers hold a reference back to it and call its naming and
 * wildcard helpers, while it calls them for types, particles and attributes. They all write to the
 * same m_writer, so an XML attribute must be written before any content of its element.
 */
#include "Converter/SchemaOutput/TRBasicOutput.h"

#include "Converter/Base/TRConstants.h"
#include "Converter/Build/TRGuide.h"
#include "Converter/Namespace/TRNamespaceManager.h"
#include "Converter/Namespace/TRPrefixManager.h"
#include "Converter/Output/TROutputDirectory.h"
#include "Converter/Output/TRXMLWriter.h"
#include "Converter/SchemaOutput/TRAttributeUseOutput.h"
#include "Converter/SchemaOutput/TRAttributeWildcardOutput.h"
#include "Converter/SchemaOutput/TRComplexTypeOutput.h"
#include "Converter/SchemaOutput/TRGlobalAttributeOutput.h"
#include "Converter/SchemaOutput/TRGlobalElementOutput.h"
#include "Converter/SchemaOutput/TRMovedStructureOutput.h"
#include "Converter/SchemaOutput/TRSimpleTypeNamer.h"
#include "Converter/SchemaOutput/TRSimpleTypeOutput.h"
#include "Converter/SchemaOutput/TRXSDParticleOutput.h"
#include "Converter/SchemaOutput/TRXSDSchemaOutput.h"
#include "Converter/Selection/TRAbstractElementTypeSelector.h"
#include "Converter/Selection/TRComplexTypeSelector.h"
#include "Converter/XSD/TRXSDModel.h"
#include "Converter/XSD/TRXSDSchema.h"

#include <algorithm>

// The namespace manager is built first because the abstract element selector needs it. The
// manager, the selectors and the two name sets are passed by reference and must outlive every
// document written in the loop.
void TRBasicOutput::outputForSchemaGuidePrefixManagerDirectoryOptionsErrorReporter(
    const TRXSDSchemaPtr& schema, const TRGuide& guide, TRPrefixManager& prefixManager, TROutputDirectory& directory,
    const TRBasicOutputOptions& options, const TRErrorReporterPtr& reporter)
{
    auto namespaceManager = TRNamespaceManager::namespaceManagerWithSchemaGuideSourceURIGenerator(
        schema, [&guide](const QString& name) { return guide.groupEnableAbstractElementWithName(name); },
        prefixManager);
    auto complexTypeSelector = TRComplexTypeSelector::complexTypeSelectorWithSchema(schema);
    auto abstractElementTypeSelector =
        TRAbstractElementTypeSelector::abstractElementTypeSelectorWithSchemaNamespaceManagerComplexTypeSelector(
            schema, *namespaceManager, *complexTypeSelector);
    // One pair of sets serves all the documents, so a name recorded while writing one is seen
    // while writing the next.
    TRDefinedNameSet globalElementsDefined;
    TRDefinedNameSet globalAttributesDefined;
    // The namespace manager may have added documents: read the list only now.
    for (const TRXSDSchemaPtr& document : schema->subschemas()) {
        auto output =
            basicOutputWithSchemaErrorReporterDirectoryOptionsNamespaceManagerPrefixManagerComplexTypeSelectorAbstractElementTypeSelectorGlobalElementsDefinedGlobalAttributesDefined(
                document, reporter, directory, options, *namespaceManager, prefixManager, *complexTypeSelector,
                *abstractElementTypeSelector, globalElementsDefined, globalAttributesDefined);
        output->output();
    }
}

std::unique_ptr<TRBasicOutput> TRBasicOutput::
    basicOutputWithSchemaErrorReporterDirectoryOptionsNamespaceManagerPrefixManagerComplexTypeSelectorAbstractElementTypeSelectorGlobalElementsDefinedGlobalAttributesDefined(
        const TRXSDSchemaPtr& schema, const TRErrorReporterPtr&, TROutputDirectory& directory,
        const TRBasicOutputOptions& options, TRNamespaceManager& namespaceManager, TRPrefixManager& prefixManager,
        TRComplexTypeSelector& complexTypeSelector, TRAbstractElementTypeSelector& abstractElementTypeSelector,
        TRDefinedNameSet& globalElementsDefined, TRDefinedNameSet& globalAttributesDefined)
{
    return std::unique_ptr<TRBasicOutput>(new TRBasicOutput(schema, directory, options, namespaceManager, prefixManager,
                                                            complexTypeSelector, abstractElementTypeSelector,
                                                            globalElementsDefined, globalAttributesDefined));
}

// The part writers receive *this before construction has finished: their constructors may keep the
// reference but must not call through it.
TRBasicOutput::TRBasicOutput(const TRXSDSchemaPtr& schema, TROutputDirectory& directory,
                             const TRBasicOutputOptions& options, TRNamespaceManager& namespaceManager,
                             TRPrefixManager& prefixManager, TRComplexTypeSelector& complexTypeSelector,
                             TRAbstractElementTypeSelector& abstractElementTypeSelector,
                             TRDefinedNameSet& globalElementsDefined, TRDefinedNameSet& globalAttributesDefined)
    : m_simpleTypeOutput(std::make_unique<TRSimpleTypeOutput>(*this)),
      m_complexTypeOutput(std::make_unique<TRComplexTypeOutput>(*this)),
      m_attributeUseOutput(std::make_unique<TRAttributeUseOutput>(*this)),
      m_attributeWildcardOutput(std::make_unique<TRAttributeWildcardOutput>(*this)),
      m_particleOutput(std::make_unique<TRXSDParticleOutput>(*this)),
      m_globalElementOutput(std::make_unique<TRGlobalElementOutput>(*this)),
      m_globalAttributeOutput(std::make_unique<TRGlobalAttributeOutput>(*this)),
      m_schemaOutput(std::make_unique<TRXSDSchemaOutput>(*this)),
      m_movedStructureOutput(std::make_unique<TRMovedStructureOutput>(*this)),
      m_simpleTypeNamer(std::make_unique<TRSimpleTypeNamer>(*this)),
      m_schema(schema),
      m_namespaceManager(namespaceManager),
      m_prefixManager(prefixManager),
      m_outputDirectory(directory),
      m_sourceURI(schema->URI()),
      m_complexTypeSelector(complexTypeSelector),
      m_abstractElementTypeSelector(abstractElementTypeSelector),
      m_globalElementsDefined(globalElementsDefined),
      m_globalAttributesDefined(globalAttributesDefined),
      m_options(options)
{
    // A schema without a target namespace gets the empty string, which the methods below read as
    // "no namespace".
    m_targetNamespace = namespaceManager.targetNamespaceForSchemaURI(m_sourceURI).value_or(QString(""));
    m_xsPrefix = prefixManager.prefixForNamespace(TRXSDNamespaceURI);
    // Encoding and character repertoire are then taken from the opened stream rather than from the
    // schema, so the writer agrees with the stream it writes to.
    const TRStreamPtr stream = directory.openStreamWithSourceURIEncoding(m_sourceURI, schema->stringEncoding());
    m_writer = TRXMLWriter::writerWithOutputStreamEncodingCharacterRepertoireLineSeparatorIndentTopLevelAttributes(
        stream->outputStream(), stream->encoding(), stream->characterRepertoire(), directory.lineSeparator(),
        directory.indent(), QStringList());
}

// Defined here, where the part writers' types are complete, as destroying a unique_ptr requires.
TRBasicOutput::~TRBasicOutput() = default;

// ---- Layout of the document

void TRBasicOutput::output()
{
    // XSD wants includes and imports ahead of the declarations, and comments outside the root
    // element must come before its start tag or after its end tag. The order of these calls
    // follows from that.
    outputCommentList(m_schema->leadingComments());
    outputSchemaStartTag();
    outputIncludes();
    outputImports();
    m_schema->accept(*m_schemaOutput);
    // Several documents can share a target namespace. Only its root document writes the moved
    // structures and the "##other" groups; otherwise each document would define the same names
    // again.
    if (m_namespaceManager.rootSchemaForTargetNamespace(m_targetNamespace) == m_sourceURI) {
        outputMovedStructures();
        outputOther();
    }
    // Ends the schema element that outputSchemaStartTag left open.
    m_writer->endElement();
    outputCommentList(m_schema->trailingComments());
    m_writer->close();
}

void TRBasicOutput::outputSchemaStartTag()
{
    m_writer->startElementWithName(xsNameForName(QStringLiteral("schema")));
    m_writer->attributeWithNameValue(QStringLiteral("xmlns:%1").arg(m_xsPrefix), TRXSDNamespaceURI);
    m_writer->attributeWithNameValue(QStringLiteral("elementFormDefault"), QStringLiteral("qualified"));
    if (!m_targetNamespace.isEmpty())
        m_writer->attributeWithNameValue(QStringLiteral("targetNamespace"), m_targetNamespace);
    // Prefixes are used inside attribute values such as ref="p:name", so the prefix of each target
    // namespace is bound here on the root, where it is in scope for the whole document.
    for (const QString& namespaceURI : m_namespaceManager.targetNamespaces()) {
        // XML can't bind a prefix to the empty namespace.
        if (namespaceURI.isEmpty())
            continue;
        const QString prefix = m_prefixManager.prefixForNamespace(namespaceURI);
        // The XSD prefix is already bound above and a second binding would repeat an attribute,
        // which is not well-formed; "xml" is bound by the XML standard itself.
        if (prefix != m_xsPrefix && prefix != QLatin1String("xml"))
            m_writer->attributeWithNameValue(QStringLiteral("xmlns:%1").arg(prefix), namespaceURI);
    }
}

void TRBasicOutput::outputIncludes()
{
    for (const QString& included : m_namespaceManager.effectiveIncludesForSourceURI(m_sourceURI))
        outputInclude(included);
}

void TRBasicOutput::outputImports()
{
    // Sorting this local list makes the order of the imports depend on the names alone, not on the
    // order in which the manager lists them.
    QStringList namespaces = m_namespaceManager.targetNamespaces();
    // Plain comparison of UTF-16 code units; no namespace ("") first.
    std::sort(namespaces.begin(), namespaces.end(),
              [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseSensitive) < 0; });
    for (const QString& namespaceURI : namespaces) {
        // XSD does not allow a schema to import its own target namespace; documents of the same
        // namespace are joined by includes.
        if (namespaceURI == m_targetNamespace)
            continue;
        // This namespace is imported from a fixed location, so it needs no root document among the
        // schemas written here.
        if (namespaceURI == TRXMLNamespaceURI) {
            outputImportURL(namespaceURI, TRXMLSchemaLocation);
            continue;
        }
        const std::optional<QString> root = m_namespaceManager.rootSchemaForTargetNamespace(namespaceURI);
        // A namespace without a root document gets no import.
        if (root)
            outputImportHref(namespaceURI, *root);
    }
}

void TRBasicOutput::outputMovedStructures()
{
    // A copy: declaring a structure may ask the manager for names, which must not disturb
    // the list being walked.
    const std::vector<TRStructurePtr> moved = m_namespaceManager.movedStructuresForTargetNamespace(m_targetNamespace);
    // The structure picks the visitor method that fits its own kind, and m_movedStructureOutput
    // writes the definition into this document.
    for (const TRStructurePtr& structure : moved)
        dynamic_cast<const TRStructure&>(*structure).acceptStructureVisitor(*m_movedStructureOutput);
}

void TRBasicOutput::outputOther()
{
    // A null name means that no such group is to be defined for this namespace. The element group
    // and the attribute group are decided separately, so either can appear alone.
    const QString elementGroup = m_namespaceManager.otherElementNameForNamespace(m_targetNamespace);
    if (!elementGroup.isNull()) {
        m_writer->startElementWithName(xsNameForName(QStringLiteral("group")));
        m_writer->attributeWithNameValue(QStringLiteral("name"), elementGroup);
        m_writer->startElementWithName(xsNameForName(QStringLiteral("sequence")));
        // Here "##other" means any namespace but this document's target, which is why the wildcard
        // has to be defined in this document and referenced from the others.
        m_writer->startElementWithName(xsNameForName(QStringLiteral("any")));
        m_writer->attributeWithNameValue(QStringLiteral("namespace"), QStringLiteral("##other"));
        m_writer->attributeWithNameValue(QStringLiteral("processContents"), m_options.anyProcessContents());
        m_writer->endElement();
        m_writer->endElement();
        m_writer->endElement();
    }
    // visitWildcardAttribute gets the name for its reference from the same lookup, so definition
    // and reference agree.
    const QString attributeGroup = m_namespaceManager.otherAttributeNameForNamespace(m_targetNamespace);
    if (!attributeGroup.isNull()) {
        m_writer->startElementWithName(xsNameForName(QStringLiteral("attributeGroup")));
        m_writer->attributeWithNameValue(QStringLiteral("name"), attributeGroup);
        m_writer->startElementWithName(xsNameForName(QStringLiteral("anyAttribute")));
        m_writer->attributeWithNameValue(QStringLiteral("namespace"), QStringLiteral("##other"));
        m_writer->attributeWithNameValue(QStringLiteral("processContents"), m_options.anyAttributeProcessContents());
        m_writer->endElement();
        m_writer->endElement();
    }
}

void TRBasicOutput::emptyElementWithAttribute(const QString& localName, const QString& attribute, const QString& value)
{
    m_writer->startElementWithName(xsNameForName(localName));
    m_writer->attributeWithNameValue(attribute, value);
    m_writer->endElement();
}

void TRBasicOutput::outputInclude(const QString& sourceURI)
{
    emptyElementWithAttribute(QStringLiteral("include"), QStringLiteral("schemaLocation"),
                              m_outputDirectory.referenceFromSourceURIToSourceURI(m_sourceURI, sourceURI));
}

void TRBasicOutput::outputImportHref(const QString& namespaceURI, const QString& sourceURI)
{
    outputImportURL(namespaceURI, m_outputDirectory.referenceFromSourceURIToSourceURI(m_sourceURI, sourceURI));
}

void TRBasicOutput::outputImportURL(const QString& namespaceURI, const QString& url)
{
    m_writer->startElementWithName(xsNameForName(QStringLiteral("import")));
    // In XSD an import without a namespace attribute is the one that brings in components of no
    // namespace.
    if (!namespaceURI.isEmpty())
        m_writer->attributeWithNameValue(QStringLiteral("namespace"), namespaceURI);
    m_writer->attributeWithNameValue(QStringLiteral("schemaLocation"), url);
    m_writer->endElement();
}

void TRBasicOutput::outputCommentList(const TRXSDCommentList& comments)
{
    for (const auto& comment : comments)
        m_writer->commentWithString(comment->content());
}

// ---- Names

QString TRBasicOutput::xsNameForName(const QString& localName) const
{
    return m_xsPrefix + QLatin1Char(':') + localName;
}

// A name in no namespace stays bare. That works because the schema start tag binds no default
// namespace, so a bare name in a reference means "no namespace".
QString TRBasicOutput::qualifyNameWithNamespaceLocalName(const QString& namespaceURI, const QString& localName)
{
    if (namespaceURI.isEmpty())
        return localName;
    return m_prefixManager.prefixForNamespace(namespaceURI) + QLatin1Char(':') + localName;
}

QString TRBasicOutput::qualifyName(const TRName& name)
{
    return qualifyNameWithNamespaceLocalName(name.namespaceURI(), name.localName());
}

// The namespace comes from the schema that defines the name. If that schema's target is bound to
// prefix b, "item" becomes "b:item"; if the schema is unknown or has no target namespace, it stays
// "item".
QString TRBasicOutput::qualifyRefWithSchemaURILocalName(const QString& schemaURI, const QString& localName)
{
    const QString namespaceURI = m_namespaceManager.targetNamespaceForSchemaURI(schemaURI).value_or(QString(""));
    return qualifyNameWithNamespaceLocalName(namespaceURI, localName);
}

// Has three answers: nothing when the namespace is not a target namespace, an empty string for no
// namespace, and otherwise the prefix.
std::optional<QString> TRBasicOutput::topLevelPrefixForNamespace(const QString& namespaceURI)
{
    if (!m_namespaceManager.isTargetNamespace(namespaceURI))
        return std::nullopt;
    if (namespaceURI.isEmpty())
        return QString("");
    return m_prefixManager.prefixForNamespace(namespaceURI);
}

// No namespace counts as local in every document, because XSD lets a local declaration be
// unqualified whatever the target namespace is.
bool TRBasicOutput::namespaceIsLocal(const QString& namespaceURI) const
{
    return namespaceURI == m_targetNamespace || namespaceURI.isEmpty();
}

namespace {

// Falls back both when the definition is missing and when it has no parent schema, so callers get
// a URI even for an unknown name.
template <typename Definition>
QString parentURIOr(const std::shared_ptr<Definition>& definition, const QString& fallback)
{
    const TRXSDSchemaPtr parent = definition ? definition->parentSchema() : nullptr;
    return parent ? parent->URI() : fallback;
}

}  // namespace

// Also used for the base of a complex type: outputComplexTypeComplexContentNameParent passes
// type.base() here. An unknown name is taken to belong to this document.
QString TRBasicOutput::schemaURIForGroupName(const QString& name) const
{
    return parentURIOr(m_schema->groupForName(name), m_sourceURI);
}

QString TRBasicOutput::schemaURIForAttributeGroupName(const QString& name) const
{
    return parentURIOr(m_schema->attributeGroupForName(name), m_sourceURI);
}

// Used for the base of simple content, which is looked up among the simple types and not among the
// groups.
QString TRBasicOutput::schemaURIForSimpleTypeName(const QString& name) const
{
    return parentURIOr(m_schema->simpleTypeForName(name), m_sourceURI);
}

// ---- Shared pieces

void TRBasicOutput::outputAttributeUse(const TRAttributeUse& attributeUses)
{
    // The same uses are walked twice, attributes first and wildcards second, since XSD requires
    // xs:anyAttribute to follow the attributes and attribute groups.
    attributeUses.accept(*m_attributeUseOutput);
    attributeUses.accept(*m_attributeWildcardOutput);
}

// A positive wildcard lists the namespaces it allows; any other is described by the one it
// excludes. The wildcard's element must be open and still without content.
void TRBasicOutput::namespaceAttributeForWildcard(const TRWildcard& wildcard)
{
    if (wildcard.positive()) {
        QStringList namespaces;
        for (const QString& namespaceURI : wildcard.namespaces())
            namespaces.append(namespaceURI);
        // Sorting keeps the output independent of the order of the set. With target urn:a, the set
        // of urn:b, urn:a and no namespace is written as "##local ##targetNamespace urn:b".
        std::sort(namespaces.begin(), namespaces.end(),
                  [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseSensitive) < 0; });
        QStringList tokens;
        for (const QString& namespaceURI : namespaces) {
            // Tested before the target namespace, so that in a document without one the empty name
            // becomes "##local".
            if (namespaceURI.isEmpty())
                tokens.append(QStringLiteral("##local"));
            else if (namespaceURI == m_targetNamespace)
                tokens.append(QStringLiteral("##targetNamespace"));
            else
                tokens.append(namespaceURI);
        }
        m_writer->attributeWithNameValue(QStringLiteral("namespace"), tokens.join(QLatin1Char(' ')));
        return;
    }
    const std::optional<QString> other = TRNamespaceManager::otherNamespaceForWildcard(wildcard);
    // In the remaining cases no attribute is written and XSD's default, "##any", applies.
    // Attribute wildcards that exclude a foreign namespace don't get this far, as
    // visitWildcardAttribute turns them into group references.
    if (other && *other == m_targetNamespace)
        m_writer->attributeWithNameValue(QStringLiteral("namespace"), QStringLiteral("##other"));
}

// Accepts null, so callers can pass a parent on without testing it. XSD wants the annotation as
// the first child, so the call belongs after the element's attributes and before its other
// content.
void TRBasicOutput::outputAnnotationWithAnnotated(const TRXSDAnnotated* annotated)
{
    if (!annotated || !annotated->annotation())
        return;
    m_writer->startElementWithName(xsNameForName(QStringLiteral("annotation")));
    const QString& documentation = annotated->annotation()->documentation();
    // Empty documentation still gets its element; null documentation leaves the annotation empty.
    if (!documentation.isNull()) {
        m_writer->startElementWithName(xsNameForName(QStringLiteral("documentation")));
        m_writer->textWithString(documentation);
        m_writer->endElement();
    }
    m_writer->endElement();
}

// ---- Types of declarations

bool TRBasicOutput::outputSubstitutionGroupForNameComplexType(const TRName& name, const TRComplexTypePtr& complexType)
{
    // Answers true when the element's own type can be left out: in XSD a member without a type
    // takes that of the head of its substitution group. If either type is null the answer is
    // false, even though substitutionGroup has been written.
    const std::optional<TRName> head = m_namespaceManager.substitutionGroupForName(name);
    if (!head)
        return false;
    m_writer->attributeWithNameValue(QStringLiteral("substitutionGroup"), qualifyName(*head));
    const TRComplexTypePtr headType = m_abstractElementTypeSelector.abstractElementTypeForName(*head);
    return complexType && headType && complexType->isEqual(*headType);
}

void TRBasicOutput::outputComplexTypeWithNameComplexTypeParent(const TRName& name, TRComplexTypePtr complexType,
                                                               const TRXSDAnnotated* parent, bool abstractWritten)
{
    // Must come first because it may write an XML attribute, which is possible only while the
    // element's start tag is open.
    if (outputSubstitutionGroupForNameComplexType(name, complexType))
        complexType = nullptr;
    // Reached both for a type inherited from the head and for an element passed in without a type:
    // in each case just the annotation is left to write.
    if (!complexType) {
        outputAnnotationWithAnnotated(parent);
        return;
    }
    // abstractWritten says that the caller has already put abstract on this start tag; repeating
    // it would make the XML ill-formed.
    if (dynamic_cast<const TRComplexTypeNotAllowedContent*>(complexType.get())) {
        // An element that can never occur validly stands only as a head of its members.
        if (!abstractWritten)
            m_writer->attributeWithNameValue(QStringLiteral("abstract"), QStringLiteral("true"));
        outputAnnotationWithAnnotated(parent);
        return;
    }
    // The visit itself passes just the type, so the annotation's owner has to be set beforehand,
    // and set anew for each type.
    m_complexTypeOutput->setParent(parent);
    complexType->accept(*m_complexTypeOutput);
}

namespace {

// A null pointer answers false, so the short forms below are chosen only for uses that are present
// and equal to the empty group.
bool hasNoAttributes(const TRAttributeUsePtr& attributeUses)
{
    return attributeUses && attributeUses->isEqual(*TRAttributeGroupEmpty());
}

}  // namespace

// A null name means an anonymous type inside an open element, while a given name means a
// definition of its own. The result is a type attribute on the element, a complexType extending a
// base, or a complexType with its content written directly.
void TRBasicOutput::outputComplexTypeComplexContentNameParent(const TRComplexTypeComplexContentExtension& type,
                                                              const QString& name, const TRXSDAnnotated* parent)
{
    const bool hasBase = !type.base().isEmpty();
    QString baseName;
    if (hasBase) {
        baseName = qualifyRefWithSchemaURILocalName(schemaURIForGroupName(type.base()), type.base());
        // A type that adds nothing to its base needs no complexType: the element just gets
        // type="b:Base". Mixed content rules this out, because the type attribute has no place for
        // it.
        if (name.isNull() && !type.particle() && !type.mixed() && hasNoAttributes(type.attributeUses())) {
            m_writer->attributeWithNameValue(QStringLiteral("type"), baseName);
            outputAnnotationWithAnnotated(parent);
            return;
        }
    }
    // For an anonymous type the annotation belongs to the enclosing element and must precede
    // xs:complexType. For a named one it goes inside, after the name and mixed attributes, so
    // exactly one of the two calls runs.
    if (name.isNull())
        outputAnnotationWithAnnotated(parent);
    m_writer->startElementWithName(xsNameForName(QStringLiteral("complexType")));
    if (!name.isNull())
        m_writer->attributeWithNameValue(QStringLiteral("name"), name);
    if (type.mixed())
        m_writer->attributeWithNameValue(QStringLiteral("mixed"), QStringLiteral("true"));
    if (!name.isNull())
        outputAnnotationWithAnnotated(parent);
    if (hasBase) {
        m_writer->startElementWithName(xsNameForName(QStringLiteral("complexContent")));
        m_writer->startElementWithName(xsNameForName(QStringLiteral("extension")));
        m_writer->attributeWithNameValue(QStringLiteral("base"), baseName);
    }
    if (type.particle()) {
        // The context has to be set before the visit, because the particle writer is shared with
        // other uses.
        m_particleOutput->setContext(TRXSDParticleOutput::InComplexType);
        type.particle()->accept(*m_particleOutput);
    }
    // XSD requires attributes to follow the content particle, also within an extension.
    if (type.attributeUses())
        outputAttributeUse(*type.attributeUses());
    if (hasBase) {
        // Closes xs:extension and xs:complexContent, which were opened under the same condition.
        m_writer->endElement();
        m_writer->endElement();
    }
    m_writer->endElement();
}

// Tries the shortest form first: a type attribute for a bare named base, then an inline simple
// type, and a complexType with simpleContent when there are attributes or the type has a name.
void TRBasicOutput::outputComplexTypeSimpleContentNameParent(const TRComplexTypeSimpleContentExtension& type,
                                                             const QString& name, const TRXSDAnnotated* parent)
{
    const bool hasBase = !type.base().isEmpty();
    const bool noAttributes = hasNoAttributes(type.attributeUses());
    QString baseName;
    if (hasBase) {
        baseName = qualifyRefWithSchemaURILocalName(schemaURIForSimpleTypeName(type.base()), type.base());
        // Without attributes the element can use the simple type by name, as in type="b:Code".
        if (name.isNull() && noAttributes) {
            m_writer->attributeWithNameValue(QStringLiteral("type"), baseName);
            outputAnnotationWithAnnotated(parent);
            return;
        }
    } else if (name.isNull() && noAttributes && type.simpleType()) {
        // The parent goes along with the simple type, so the annotation is left to that writer and
        // is not written here as well.
        m_simpleTypeOutput->outputWrapWithSimpleTypeParent(*type.simpleType(), parent);
        return;
    }
    if (name.isNull())
        outputAnnotationWithAnnotated(parent);
    m_writer->startElementWithName(xsNameForName(QStringLiteral("complexType")));
    if (!name.isNull()) {
        m_writer->attributeWithNameValue(QStringLiteral("name"), name);
        outputAnnotationWithAnnotated(parent);
    }
    m_writer->startElementWithName(xsNameForName(QStringLiteral("simpleContent")));
    // With no named base, the namer is asked whether the simple type can be referred to by name. A
    // null answer leads to the restriction below.
    if (!hasBase && type.simpleType())
        baseName = type.simpleType()->accept(*m_simpleTypeNamer);
    // An extension can only name its base. A simple type without a name is nested in a restriction
    // of xs:anyType instead, which may hold an xs:simpleType child.
    if (!baseName.isNull()) {
        m_writer->startElementWithName(xsNameForName(QStringLiteral("extension")));
        m_writer->attributeWithNameValue(QStringLiteral("base"), baseName);
    } else {
        m_writer->startElementWithName(xsNameForName(QStringLiteral("restriction")));
        m_writer->attributeWithNameValue(QStringLiteral("base"), xsNameForName(QStringLiteral("anyType")));
        // The parent is null because its annotation has already been written above, before or
        // inside xs:complexType.
        if (type.simpleType())
            m_simpleTypeOutput->outputWrapWithSimpleTypeParent(*type.simpleType(), nullptr);
    }
    // Both branches leave one element open, so the attributes land inside the extension or the
    // restriction.
    if (type.attributeUses())
        outputAttributeUse(*type.attributeUses());
    // Closes the extension or restriction, then xs:simpleContent, then xs:complexType.
    m_writer->endElement();
    m_writer->endElement();
    m_writer->endElement();
}
