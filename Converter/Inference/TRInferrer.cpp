/*
 * Turns XML documents into a schema collection by running them through a TRInferHandler and
 * converting the schema it infers into a grammar. The conversion first finds the element names
 * that need a define of their own, then settles how defines are named, and only then builds
 * patterns, since references are written with the final names. Building is driven by a queue:
 * converting the start particle or a define's body may refer to further names, and each new one is
 * appended and converted in turn. The particle converter and this class call each other, the
 * converter handling content and this class supplying references, name classes and the joining of
 * attributes with content.
 */
#include "Converter/Inference/TRInferrer.h"

#include "Converter/Base/TRConstants.h"
#include "Converter/Inference/ReferenceFinder.h"
#include "Converter/Pattern/TRDefineComponent.h"
#include "Converter/Pattern/TRPatterns.h"
#include "Converter/Inference/TRInferHandler.h"
#include "QVServices/QVSLog.h"

#include <algorithm>

// ---- Entry points ----------------------------------------------------------------------------

std::shared_ptr<TRSchemaCollection> TRInferrer::inferSchemaForXML(const QString& text)
{
    const std::unique_ptr<TRInferHandler> handler = inferHandlerForXML(text);
    return inferSchemasForURIWithInferHandler(TREditorDocumentURI, *handler);
}

std::shared_ptr<TRSchemaCollection> TRInferrer::inferSchemaForXMLFile(const QString& path)
{
    auto handler = TRInferHandler::inferHandler();
    handler->processXMLFile(path);
    return inferSchemasForURIWithInferHandler(TREditorDocumentURI, *handler);
}

std::shared_ptr<TRSchemaCollection> TRInferrer::inferSchemasForXMLAtURIs(const std::vector<platform::URL>& urls)
{
    const QString mainURI = urls.empty() ? TREditorDocumentURI : urls.front().absoluteString();
    const std::unique_ptr<TRInferHandler> handler = inferHandlerForXMLAtURIs(urls);
    return inferSchemasForURIWithInferHandler(mainURI, *handler);
}

std::unique_ptr<TRInferHandler> TRInferrer::inferHandlerForXML(const QString& text)
{
    auto handler = TRInferHandler::inferHandler();
    handler->processXMLString(text);
    return handler;
}

std::unique_ptr<TRInferHandler> TRInferrer::inferHandlerForXMLAtURIs(const std::vector<platform::URL>& urls)
{
    auto handler = TRInferHandler::inferHandler();
    // The order of the list can show in the result: the reader keeps the first prefix it meets for
    // a namespace and the order in which root elements are first seen.
    for (const platform::URL& url : urls)
        handler->processContentsOfURL(url);
    return handler;
}

std::shared_ptr<TRSchemaCollection> TRInferrer::inferSchemasForURIWithInferHandler(const QString& mainURI,
                                                                                   TRInferHandler& handler)
{
    auto collection = TRSchemaCollection::schemaCollection();
    collection->setMainURI(mainURI);
    // The grammar is complete once the inferrer is constructed, so the inferrer can be dropped at
    // the end of this function. The handler is used up, as inferSchema() is meant to be called
    // once.
    const std::unique_ptr<TRInferrer> inferrer = inferrerWithSchema(handler.inferSchema());
    collection->schemaDocumentMap().insertOrAssign(mainURI,
                                                   TRSchemaDocument::schemaDocumentWithPattern(inferrer->grammar()));
    return collection;
}

TRPatternPtr TRInferrer::normalizePattern(const std::shared_ptr<TRCompositePattern>& pattern)
{
    // A choice holding only a becomes a itself; a composite with no children is returned
    // unchanged.
    if (pattern->children().size() == 1)
        return pattern->children().front();
    return pattern;
}

// ---- The conversion --------------------------------------------------------------------------

TRInferrer::TRInferrer(std::shared_ptr<TRSchema> schema)
    : m_schema(std::move(schema)), m_grammar(TRGrammarPattern::grammarPattern()), m_particleConverter(*this)
{
    // These two steps must come before any conversion. A separator chosen later would change the
    // define names, and references already built would point to names that no define carries.
    findMultiplyReferencedElements();
    choosePrefixSeparator();
    TRPatternPtr start = m_particleConverter.convert(m_schema->start().get());
    if (!start)
        return;
    m_grammar->components().push_back(TRDefineComponent::defineComponentWithNameBody(TRStartDefineName, start));
    // Building a body may queue further names; every define is built once, here, not where
    // it is referred to.
    for (std::size_t i = 0; i < m_outputQueue.size(); ++i) {
        const TRName name = m_outputQueue[i];
        TRPatternPtr body = elementPatternWithName(name);
        m_grammar->components().push_back(
            TRDefineComponent::defineComponentWithNameBody(defineNameForElementName(name), std::move(body)));
    }
}

void TRInferrer::findMultiplyReferencedElements()
{
    // One finder visits the start particle and every content model, so a name used once in the
    // start and once in a model is counted across both.
    ReferenceFinder finder(m_multiplyReferencedElementNames);
    if (m_schema->start())
        finder.visit(*m_schema->start());
    for (const auto& [name, declaration] : m_schema->elementDeclarations()) {
        if (declaration && declaration->contentModel())
            finder.visit(*declaration->contentModel());
    }
}

void TRInferrer::choosePrefixSeparator()
{
    TROrderedSet<QString> namespaces;
    for (const TRName& name : m_multiplyReferencedElementNames)
        namespaces.insert(name.namespaceURI());
    // With fewer than two namespaces the separator stays null, and local names alone already tell
    // the defines apart.
    if (namespaces.size() < 2)
        return;
    TROrderedSet<QString> withoutPrefix;
    for (const QString& uri : namespaces) {
        if (!m_schema->prefixMap().contains(uri))
            withoutPrefix.insert(uri);
    }
    // One namespace may stay without a prefix, because its bare local names differ among
    // themselves. If the names without a prefix come from no namespace and from u, only u is given
    // one; "no namespace" must never have a prefix.
    if (withoutPrefix.size() > 1) {
        withoutPrefix.remove(QStringLiteral(""));
        givePrefixesToNamespaces(withoutPrefix);
    }
    // A run longer than any run of the same character in the prefixes and local names makes
    // every define name distinct; the bound only guards that argument.
    qsizetype longest = 0;
    for (const TRName& name : m_multiplyReferencedElementNames)
        longest = std::max(longest, name.localName().size() + m_schema->prefixMap().value(name.namespaceURI()).size());
    // Candidates are tried in the order ".", "-", "_", "..", and so on. Prefix p with local name
    // b.c and prefix p.b with local name c both give p.b.c, so "." fails; "-" gives p-b.c and
    // p.b-c, which differ.
    for (qsizetype run = 1; run <= longest + 1; ++run) {
        for (const char16_t character : {u'.', u'-', u'_'}) {
            m_prefixSeparator = QString(run, QChar(character));
            if (prefixSeparatorOK())
                return;
        }
    }
}

void TRInferrer::givePrefixesToNamespaces(TROrderedSet<QString>& namespaces)
{
    // The live map is searched, so prefixes taken from the documents and those handed out below
    // both count as given.
    const auto isGiven = [this](const QString& prefix) {
        return std::any_of(m_schema->prefixMap().begin(), m_schema->prefixMap().end(),
                           [&](const auto& entry) { return entry.second == prefix; });
    };
    int counter = 1;
    for (const QString& uri : namespaces) {
        QString prefix;
        // The counter carries on from one namespace to the next. If a document already uses ns1,
        // the first namespace here gets ns2 and the next ns3.
        do
            prefix = QStringLiteral("ns%1").arg(counter++);
        while (isGiven(prefix));
        m_schema->prefixMap().insertOrAssign(uri, prefix);
    }
}

// Tests the separator currently in m_prefixSeparator, so the candidate must be stored there before
// the call. One repeated define name is enough to reject it.
bool TRInferrer::prefixSeparatorOK() const
{
    TROrderedSet<QString> defineNames;
    for (const TRName& name : m_multiplyReferencedElementNames) {
        if (!defineNames.insert(defineNameForElementName(name)))
            return false;
    }
    return true;
}

QString TRInferrer::defineNameForElementName(const TRName& name) const
{
    // Null means that no separator was chosen. When there is one, a namespace without a prefix
    // still falls through to the bare local name.
    if (!m_prefixSeparator.isNull()) {
        const QString* prefix = m_schema->prefixMap().find(name.namespaceURI());
        if (prefix)
            return *prefix + m_prefixSeparator + name.localName();
    }
    return name.localName();
}

TRPatternPtr TRInferrer::referenceToElement(const TRName& name)
{
    // The set makes sure a name is queued once, however often it is referred to; this also ends
    // the conversion of elements that contain each other.
    if (m_queued.insert(name))
        m_outputQueue.push_back(name);
    return TRRefPattern::refPatternWithName(defineNameForElementName(name));
}

// ---- Element patterns ------------------------------------------------------------------------

TRPatternPtr TRInferrer::elementPatternWithName(const TRName& name)
{
    return m_particleConverter.convertElement(name);
}

std::shared_ptr<TRNameNameClass> TRInferrer::nameClassWithName(const TRName& name) const
{
    auto nameClass = TRNameNameClass::nameNameClassWithNamespaceURILocalName(name.namespaceURI(), name.localName());
    if (!name.namespaceURI().isEmpty()) {
        if (const QString* prefix = m_schema->prefixMap().find(name.namespaceURI()))
            nameClass->setPrefix(*prefix);
    }
    return nameClass;
}

std::shared_ptr<TRDataPattern> TRInferrer::datatypeWithName(const TRName& name)
{
    return TRDataPattern::dataPatternWithDatatypeLibraryType(name.namespaceURI(), name.localName());
}

TRPatternPtr TRInferrer::simpleContentForDeclaration(const TRName& name, const TRElementDeclaration* declaration) const
{
    if (declaration && declaration->datatype())
        return datatypeWithName(*declaration->datatype());
    // A declaration is left without either when a document ended inside the element before
    // its occurrence was closed; its content is taken as text rather than an unnamed datatype.
    QVLog(QVLogLevelInformation, "element %@ has neither content model nor datatype: its content is taken as text",
          name.description());
    return TRTextPattern::textPattern();
}

TRPatternPtr TRInferrer::elementPatternWithNameContent(const TRName& name, const TRElementDeclaration* declaration,
                                                       TRPatternPtr content) const
{
    if (declaration && !declaration->attributeDeclarations().isEmpty()) {
        auto group = TRGroupPattern::groupPattern();
        std::vector<TRName> attributeNames = declaration->attributeDeclarations().keys();
        // Sorting a copy of the keys makes the output independent of the order in which the
        // documents listed the attributes.
        std::stable_sort(attributeNames.begin(), attributeNames.end());
        for (const TRName& attributeName : attributeNames) {
            // The lookup cannot fail, because the names are this same map's keys.
            const TRAttributeDeclaration& attribute = *declaration->attributeDeclarations().find(attributeName);
            TRPatternPtr value = attribute.datatype() ? TRPatternPtr(datatypeWithName(*attribute.datatype()))
                                                      : TRPatternPtr(TRTextPattern::textPattern());
            TRPatternPtr pattern =
                TRAttributePattern::attributePatternWithNameClassChild(nameClassWithName(attributeName), std::move(value));
            if (attribute.optional())
                pattern = TROptionalPattern::optionalPatternWithChild(std::move(pattern));
            group->children().push_back(std::move(pattern));
        }
        // The content's own group is merged into this one instead of being nested: attributes a
        // and b with a content group of x and y give one group of a, b, x, y. Empty content adds
        // nothing beside the attributes. An element without attributes skips all this and keeps
        // its content as passed in.
        if (const auto* contentGroup = dynamic_cast<const TRGroupPattern*>(content.get()))
            group->children().insert(group->children().end(), contentGroup->children().begin(),
                                     contentGroup->children().end());
        else if (!dynamic_cast<const TREmptyPattern*>(content.get()))
            group->children().push_back(std::move(content));
        content = std::move(group);
    }
    return TRElementPattern::elementPatternWithNameClassChild(nameClassWithName(name), std::move(content));
}
