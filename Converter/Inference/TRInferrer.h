// Grammar construction from an inferred schema, and the two inference entry points.
//
// The grammar (TRGrammarPattern) holds the define "#start" (TRStartDefineName) for the root
// elements, then one define for every element name referenced from more than one place (the
// start particle and all content models together), in the order first referred to; every
// other element is written in place where it occurs. Define names are local names; when
// multiply referenced names come from two or more namespaces, prefixed names joined by a
// separator (".", "-", "_", "..", ... the first that keeps every define name distinct), with
// new prefixes "ns1", "ns2", ... for namespaces the documents gave none (these reach the
// schema's prefix map and the name classes).
//
// Element patterns: the attributes first, sorted by name, each optional where it may be
// absent, typed by its datatype or text; then the content. A declaration with neither content
// model nor datatype (a document ended inside the element) gets text content and a log line.
//
// A TRInferrer does all its work in its constructor; afterwards it is only read. One
// conversion, one thread.
#pragma once

#include "Converter/Base/TRName.h"
#include "Converter/Base/TROrderedSet.h"
#include "Converter/Inference/ParticleConverter.h"
#include "Converter/Pattern/TRGrammarPattern.h"
#include "Converter/Pattern/TRNameNameClass.h"
#include "Converter/Pattern/TRSchemaCollection.h"
#include "Converter/Inference/TRSchema.h"
#include "platform/URL.h"

#include <QString>

#include <memory>
#include <vector>

class TRInferHandler;
class TRDataPattern;

// The main URI of a collection inferred from an editor's text.
inline const QString TREditorDocumentURI = QStringLiteral("EditorDocument");

class TRInferrer {
public:
    // ---- Entry points: a collection with one document, under the main URI, whose pattern is
    // the inferred grammar (no components when no root element was seen).

    // From the text of one XML document; main URI "EditorDocument".
    static std::shared_ptr<TRSchemaCollection> inferSchemaForXML(const QString& text);
    // The same from the XML document in a file (see TRInferHandler::processXMLFile).
    static std::shared_ptr<TRSchemaCollection> inferSchemaForXMLFile(const QString& path);
    // From documents read in list order into one inference; main URI the first URL's absolute
    // string (also when it cannot be read), "EditorDocument" for an empty list.
    static std::shared_ptr<TRSchemaCollection> inferSchemasForXMLAtURIs(const std::vector<platform::URL>& urls);

    // ---- Their steps.
    static std::unique_ptr<TRInferHandler> inferHandlerForXML(const QString& text);
    static std::unique_ptr<TRInferHandler> inferHandlerForXMLAtURIs(const std::vector<platform::URL>& urls);
    static std::shared_ptr<TRSchemaCollection> inferSchemasForURIWithInferHandler(const QString& mainURI,
                                                                                  TRInferHandler& handler);
    static std::unique_ptr<TRInferrer> inferrerWithSchema(std::shared_ptr<TRSchema> schema)
    {
        return std::make_unique<TRInferrer>(std::move(schema));
    }
    // The only child of a composite with exactly one, else the composite.
    static TRPatternPtr normalizePattern(const std::shared_ptr<TRCompositePattern>& pattern);

    // Converts `schema` (whose prefix map gains the new prefixes).
    explicit TRInferrer(std::shared_ptr<TRSchema> schema);
    TRInferrer(const TRInferrer&) = delete;
    TRInferrer& operator=(const TRInferrer&) = delete;

    // The element pattern of a declared name, its content built in place.
    TRPatternPtr elementPatternWithName(const TRName& name);
    // The single-name class, with the prefix of its namespace when there is one.
    std::shared_ptr<TRNameNameClass> nameClassWithName(const TRName& name) const;
    // The data pattern of a datatype name (library = its namespace URI, type = its local name).
    static std::shared_ptr<TRDataPattern> datatypeWithName(const TRName& name);
    QString defineNameForElementName(const TRName& name) const;

    const TROrderedSet<TRName>& multiplyReferencedElementNames() const { return m_multiplyReferencedElementNames; }
    const std::vector<TRName>& outputQueue() const { return m_outputQueue; }
    const TROrderedSet<TRName>& queued() const { return m_queued; }
    const std::shared_ptr<TRSchema>& schema() const { return m_schema; }
    const std::shared_ptr<TRGrammarPattern>& grammar() const { return m_grammar; }
    // Null while none is chosen (fewer than two namespaces among multiply referenced names).
    const QString& prefixSeparator() const { return m_prefixSeparator; }

private:
    friend class ParticleConverter;

    void findMultiplyReferencedElements();
    bool prefixSeparatorOK() const;
    void choosePrefixSeparator();
    void givePrefixesToNamespaces(TROrderedSet<QString>& namespaces);
    // A ref to the define of a multiply referenced name, queueing its define.
    TRPatternPtr referenceToElement(const TRName& name);
    bool isMultiplyReferenced(const TRName& name) const { return m_multiplyReferencedElementNames.contains(name); }
    // The content of a declaration without a content model: its datatype, else text.
    TRPatternPtr simpleContentForDeclaration(const TRName& name, const TRElementDeclaration* declaration) const;
    // Joins the attributes of `name`'s declaration and `content` into its element pattern.
    TRPatternPtr elementPatternWithNameContent(const TRName& name, const TRElementDeclaration* declaration,
                                               TRPatternPtr content) const;

    std::shared_ptr<TRSchema> m_schema;
    std::shared_ptr<TRGrammarPattern> m_grammar;
    TROrderedSet<TRName> m_multiplyReferencedElementNames;
    ParticleConverter m_particleConverter;
    std::vector<TRName> m_outputQueue;
    TROrderedSet<TRName> m_queued;
    QString m_prefixSeparator;
};
