/*
 * Turns inference results into short strings that tests can compare, and collects log output while
 * a LogCapture lives. The document helpers feed their texts in order to one new TRInferHandler, so
 * declarations build up across the documents of a call but not between calls. Captured lines sit
 * in a buffer shared by the whole process, behind a mutex, so one LogCapture at a time is the
 * rule: a second would clear the first one's lines, and its destructor would remove the sink.
 */
#include "InferenceTestSupport.h"

#include "Converter/Inference/TRGrammarPrinter.h"
#include "Converter/Inference/TRInferrer.h"
#include "Converter/Inference/TRParticlePrinter.h"
#include "Converter/Inference/TRInferHandler.h"
#include "QVServices/QVSLog.h"

#include <algorithm>
#include <mutex>

namespace InferenceTest {

namespace {

// Guards g_capturedLines, which the log sink appends to and tests read.
std::mutex g_captureLock;
QStringList g_capturedLines;

}  // namespace

QString describeDeclaration(const TRElementDeclaration& declaration)
{
    QStringList parts;
    // Sorting the names makes the text independent of the order in which the attributes were
    // declared.
    std::vector<TRName> names = declaration.attributeDeclarations().keys();
    std::sort(names.begin(), names.end());
    for (const TRName& name : names) {
        const TRAttributeDeclaration& attribute = *declaration.attributeDeclarations().find(name);
        const QString qualified = name.namespaceURI().isEmpty() ? name.localName()
                                                                : u'{' + name.namespaceURI() + u'}' + name.localName();
        parts << QString("@%1%2:%3")
                     .arg(qualified, attribute.optional() ? "?" : "",
                          attribute.datatype() ? attribute.datatype()->localName() : QStringLiteral("text"));
    }
    // The content model takes precedence: a datatype is printed just when there is no model, and
    // "(none)" marks a declaration that has neither.
    if (declaration.contentModel())
        parts << TRParticlePrinter::print(*declaration.contentModel());
    else if (declaration.datatype())
        parts << "=" + declaration.datatype()->localName();
    else
        parts << QStringLiteral("(none)");
    return parts.join(u' ');
}

QString describeDeclarations(const TRSchema& schema)
{
    QStringList lines;
    for (const auto& [name, declaration] : schema.elementDeclarations())
        lines << name.localName() + ": " + describeDeclaration(*declaration);
    return lines.join(u'\n');
}

std::shared_ptr<TRSchema> inferredSchema(const QStringList& documents)
{
    TRInferHandler reader;
    for (const QString& document : documents)
        reader.processXMLString(document);
    return reader.inferSchema();
}

QString inferredGrammar(const QStringList& documents)
{
    TRInferHandler reader;
    for (const QString& document : documents)
        reader.processXMLString(document);
    const auto collection = TRInferrer::inferSchemasForURIWithInferHandler(TREditorDocumentURI, reader);
    return TRGrammarPrinter::print(*collection->schemaDocumentMap().value(collection->mainURI())->pattern());
}

LogCapture::LogCapture()
{
    {
        // The block ends the lock before setSink is called. The sink takes this same non-recursive
        // mutex, so a line logged during installation can still get through.
        std::lock_guard<std::mutex> lock(g_captureLock);
        g_capturedLines.clear();
    }
    quorvel_log_client->setSink([](int level, const QByteArray& line) {
        std::lock_guard<std::mutex> lock(g_captureLock);
        g_capturedLines << QString("%1 %2").arg(level).arg(QString::fromUtf8(line));
    }, false);
}

LogCapture::~LogCapture()
{
    quorvel_log_client->setSink(nullptr, true);
}

QStringList LogCapture::lines() const
{
    // Returns a copy made under the lock, so a caller can go through it while more lines arrive.
    std::lock_guard<std::mutex> lock(g_captureLock);
    return g_capturedLines;
}

}  // namespace InferenceTest
