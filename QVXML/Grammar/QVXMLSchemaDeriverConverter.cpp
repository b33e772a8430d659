/*
 * Runs one conversion and folds its failures into a single answer, an empty map with the error
 * flag left set.
 */
#include "QVXML/Grammar/QVXMLSchemaDeriverConverter.h"

#include "Converter/Entry/TRSchemaConverter.h"
#include "QVServices/QVErrorRecoveryAttempter.h"
#include "QVServices/QVSLog.h"

#include <exception>

QMap<QString, QString> QVXMLSchemaDeriverConverter::deriveW3CXMLSchemaForXMLTextWithXSDFilename(
    const QString& text, const QString& fileName, bool* hadError)
{
    *hadError = true;
    // The flag is already true here, so each early return below reports a failure without touching
    // it; it is cleared only after the last check.
    const TRErrorReporterPtr reporter = TRErrorReporter::errorReporter();
    std::optional<TRDerivedSchemas> schemas;
    try {
        schemas = TRSchemaConverter::deriveW3CXMLSchemaForXMLTextWithXSDFilenameErrorReporter(text, fileName, reporter);
    } catch (...) {
        QVErrorRecoveryAttempter::reportCaughtException(QStringLiteral("deriveW3CXMLSchemaForXMLTextWithXSDFilename"),
                                                        __LINE__, this, std::current_exception());
        return {};
    }
    // An error in the reporter rejects the result even when the converter did answer schemas.
    if (reporter->hadError() || !schemas)
        return {};
    // A run that wrote no document has no main schema to compile: not a grammar of the text.
    if (schemas->isEmpty()) {
        QVLogFunction(QVLogLevelInformation, "no schema document derived for %@", fileName);
        return {};
    }
    *hadError = false;
    return *schemas;
}
