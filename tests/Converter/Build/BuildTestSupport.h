// Runs the builders over small grammars in tests: a harness that analyses a grammar and
// keeps one basic builder over a fresh schema document, so that single visitors can be asked
// about patterns of that grammar.
#pragma once

#include "tests/Converter/ConverterLogCapture.h"
#include "tests/Converter/ConverterTestDSL.h"
#include "tests/Converter/XSDModelPrinter.h"

#include "Converter/Build/TRBasicBuilder.h"
#include "Converter/Build/TRGuide.h"
#include "Converter/XSD/TRXSDSchema.h"

#include <QRegularExpression>

namespace buildtest {

class Harness {
public:
    // `grammar` is analysed as the main document "main".
    explicit Harness(TRPatternPtr grammar)
        : m_reporter(TRErrorReporter::errorReporter()),
          m_info(TRXSDSchemaInfo::schemaInfoWithSchemaCollectionErrorReporter(trdsl::collection(grammar),
                                                                              m_reporter)),
          m_guide(TRGuide::guideWithDefaultGroupEnableAbstractElements(true)),
          m_schema(TRXSDSchema::schemaWithLocationAnnotationURIEncoding(nullptr, nullptr, "main", QString())),
          m_builder(*m_info, m_guide, m_reporter, m_schema, QString(""), *m_info->grammar(), true)
    {
    }

    TRBasicBuilder& builder() { return m_builder; }
    TRXSDSchemaInfo& info() { return *m_info; }
    const TRErrorReporterPtr& reporter() const { return m_reporter; }

    // The whole model of the grammar, as the converter's second stage builds it.
    TRXSDSchemaPtr buildSchema()
    {
        return TRBasicBuilder::buildBasicSchemaWithSchemaInfoGuideErrorReporter(*m_info, m_guide, m_reporter);
    }
    const std::shared_ptr<TRGuide>& guide() const { return m_guide; }

private:
    TRErrorReporterPtr m_reporter;
    std::unique_ptr<TRXSDSchemaInfo> m_info;
    std::shared_ptr<TRGuide> m_guide;
    TRXSDSchemaPtr m_schema;
    TRBasicBuilder m_builder;
};

// The keys of the warnings logged while `capture` was alive, in order.
inline QStringList warningKeys()
{
    static const QRegularExpression warning("input warning - ([A-Za-z_]+)");
    QStringList keys;
    for (const QString& text : ConverterLogCapture::texts()) {
        const QRegularExpressionMatch match = warning.match(text);
        if (match.hasMatch())
            keys << match.captured(1);
    }
    return keys;
}

inline QString printUses(const TRAttributeUsePtr& uses)
{
    xsdprint::Printer printer;
    printer.uses(uses, 0);
    return printer.text();
}

inline QString printParticle(const TRXSDParticlePtr& particle)
{
    xsdprint::Printer printer;
    printer.particle(particle, 0);
    return printer.text();
}

inline QString printSimpleType(const TRSimpleTypePtr& type)
{
    xsdprint::Printer printer;
    printer.simpleType(type, 0);
    return printer.text();
}

} // namespace buildtest
