// The converter's entry points: derive W3C XML Schema documents from one XML text, from XML
// files, or from a schema collection that inference already made. Each answers the written
// documents as texts keyed by file name, or none when a stage recorded an error in the
// reporter (the caller asks its reporter; a caller that passed none learns only "none").
//
// A run, in order: analyse, build and simplify (TRConversionStages), then write every
// document into memory (writeSchemaDocuments), then decode each written document. The
// reporter is asked after each stage, never inside one.
//
// Ownership: the model and every temporary of a run are held by scope and released before
// the call returns, on every path. Exceptions: a converter internal error (already reported)
// ends the run with none; any other exception (e.g. the XML writer's "Character set error")
// reaches the caller unchanged, after the run's objects were released.
//
// Threads: synchronous on the caller's thread; runs on different threads share nothing.
#pragma once

#include "Converter/Build/TRConversionModel.h"
#include "Converter/XSD/TRErrorReporter.h"
#include "platform/URL.h"

#include <QMap>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TRMemoryOutputDirectory;
class TRPrefixManager;
class TRSchemaCollection;

// Output file name (an escaped URL path segment) -> text of one XML Schema document.
using TRDerivedSchemas = QMap<QString, QString>;

class TRSchemaConverter {
public:
    // `reporter` may be null in all three: the run then makes one of its own. `collection`
    // must not be null.
    static std::optional<TRDerivedSchemas> deriveW3CXMLSchemaForXMLTextWithXSDFilenameErrorReporter(
        const QString& text, const QString& xsdFilename, const TRErrorReporterPtr& reporter);
    static std::optional<TRDerivedSchemas> deriveW3CXMLSchemaForXMLAtURLsWithXSDFilenameErrorReporter(
        const std::vector<platform::URL>& urls, const QString& xsdFilename, const TRErrorReporterPtr& reporter);
    static std::optional<TRDerivedSchemas> deriveW3CXMLSchemaForSchemaCollectionWithXSDFilenameErrorReporter(
        const std::shared_ptr<TRSchemaCollection>& collection, const QString& xsdFilename,
        const TRErrorReporterPtr& reporter);

    // The stages a run calls; the entry points use defaultStages(). Tests give their own to
    // reach paths that real inputs cannot (a stage that throws, a hand-made model).
    struct Stages {
        std::function<std::optional<TRConversionModel>(std::shared_ptr<TRSchemaCollection>, TRErrorReporterPtr)>
            analyseBuildAndSimplify;
        std::function<void(TRConversionModel&, TRPrefixManager&, TRMemoryOutputDirectory&, const TRErrorReporterPtr&)>
            writeSchemaDocuments;
    };
    static Stages defaultStages();
    static std::optional<TRDerivedSchemas> deriveForSchemaCollectionWithStages(
        const std::shared_ptr<TRSchemaCollection>& collection, const QString& xsdFilename,
        const TRErrorReporterPtr& reporter, const Stages& stages);

    // Writes every schema document of the model through the directory, one stream each, root
    // first (TRBasicOutput's output stage: namespace decisions, type selection, then one
    // writer per document), with the model's guide, or one that enables abstract elements for
    // every group when the model has none. A stream the XML writer cannot write ends the
    // stage with its exception.
    static void writeSchemaDocuments(TRConversionModel& model, TRPrefixManager& prefixManager,
                                     TRMemoryOutputDirectory& directory, const TRErrorReporterPtr& reporter);

private:
    static std::optional<TRDerivedSchemas> collectDocuments(const TRMemoryOutputDirectory& directory);
};
