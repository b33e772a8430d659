// Helpers of the inference tests: compact texts of declarations and grammars, and log capture.
#pragma once

#include "Converter/Inference/TRElementDeclaration.h"
#include "Converter/Inference/TRSchema.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace InferenceTest {

// "@x:integer @y?:text content" - attributes by name ("?" when optional, the datatype's local
// name or "text"), then the printed content model, "=type" for a datatype, or "(none)".
QString describeDeclaration(const TRElementDeclaration& declaration);
// One "name: declaration" line per element name, in the schema's order.
QString describeDeclarations(const TRSchema& schema);

// The schema inferred from `documents`, read in order by one reader.
std::shared_ptr<TRSchema> inferredSchema(const QStringList& documents);
// The printed grammar of the main document of the collection inferred from `documents`.
QString inferredGrammar(const QStringList& documents);

// Captures the log lines written while it lives ("<level> <line>").
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    QStringList lines() const;
};

}  // namespace InferenceTest
