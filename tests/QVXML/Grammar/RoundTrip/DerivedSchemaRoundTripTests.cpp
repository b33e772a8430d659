// Derived schemas read their own documents: small instances of each shape inference meets,
// several documents derived at once, and real files installed under /usr/share (DocBook XSL
// stylesheets, SVG images, DITA and Ant files, schema documents), plus a DocBook 5 book.
// Each derived set is compiled as the editor compiles it and every instance validated
// against it. Real files that are not installed are skipped with a reason.
#include "DerivedSchemaRoundTrip.h"

#include "../GrammarTestSupport.h"

#include "common/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {

using namespace DerivedRoundTrip;

class DerivedSchemaRoundTrip : public ::testing::Test {
protected:
    void SetUp() override { GrammarTest::setUpXMLLibrary(); }
};

QString roundTripData(const QString& name)
{
    return QuorvelTest::dataPath(QStringLiteral("converter/roundtrip/") + name);
}

QString nested(int depth)
{
    QString text;
    for (int i = 0; i < depth; ++i)
        text += QStringLiteral("<level n='%1'>").arg(i);
    text += QStringLiteral("bottom");
    for (int i = 0; i < depth; ++i)
        text += QStringLiteral("</level>");
    return text;
}

// Limits of inference that make a real file fail for a reason known and accepted: a file
// whose every problem has one of these causes is counted apart.
struct KnownCause {
    const char* problem;  // part of a libxml2 validation message
    const char* reason;
};
const KnownCause knownCauses[] = {
    {"line 0: ", "content from an external entity, which inference does not read"},
};

// The reasons of `failure` when each of its problems has a known cause; empty otherwise.
QStringList knownReasons(const QString& failure)
{
    QStringList reasons;
    for (const QString& line : failure.section(QStringLiteral("\n---- "), 0, 0).split(u'\n')) {
        if (!line.startsWith(QStringLiteral("  ")))
            continue;
        const KnownCause* cause = std::find_if(std::begin(knownCauses), std::end(knownCauses), [&](const KnownCause& k) {
            return line.contains(QLatin1String(k.problem));
        });
        if (cause == std::end(knownCauses))
            return {};
        if (!reasons.contains(QLatin1String(cause->reason)))
            reasons << QLatin1String(cause->reason);
    }
    return reasons;
}

// Every instance derived and checked on its own; one line of totals, the instances that fail
// for known reasons, and the other failures (the first with its derived texts, the others
// with their problems only, to keep the log short), which fail the test.
void expectEachRoundTrips(const QString& corpus, const QStringList& paths)
{
    QStringList failures;
    QStringList known;
    for (const Instance& instance : instancesOfFiles(paths)) {
        const QString failure = instance.bytes.isEmpty() ? QStringLiteral("could not read %1").arg(instance.name)
                                                         : roundTripFailureOfText(instance);
        if (failure.isEmpty())
            continue;
        if (const QStringList reasons = knownReasons(failure); !reasons.isEmpty())
            known << QStringLiteral("  %1: %2").arg(instance.name, reasons.join(QStringLiteral("; ")));
        else
            failures << (failures.isEmpty() ? failure : failure.section(QStringLiteral("\n---- "), 0, 0));
    }
    std::printf("[ corpus   ] %s: %lld instances, %lld pass, %lld fail for known reasons, %lld fail\n%s",
                qPrintable(corpus), qint64(paths.size()), qint64(paths.size() - known.size() - failures.size()),
                qint64(known.size()), qint64(failures.size()),
                qPrintable(known.isEmpty() ? QString() : known.join(u'\n') + u'\n'));
    EXPECT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();
}

}  // namespace

TEST_F(DerivedSchemaRoundTrip, SmallInstancesOfEachShape)
{
    const struct {
        const char* name;
        QString xml;
    } cases[] = {
        {"no namespace", "<root><a x='1'/><a/><b>text</b></root>"},
        {"only a root", "<empty/>"},
        {"default namespace", "<r xmlns='urn:x:one'><c/><c/></r>"},
        {"two prefixed namespaces", "<a:r xmlns:a='urn:x:a' xmlns:b='urn:x:b'><b:c b:k='v'/><a:d/><b:c/></a:r>"},
        {"a namespace on an inner element only", "<r><n xmlns='urn:x:inner'><m/><m/></n></r>"},
        {"one local name in two namespaces", "<r xmlns:p='urn:x:p'><p:a/><a/><p:a>t</p:a></r>"},
        {"attributes of one local name in three namespaces",
         "<r xmlns:p='urn:x:p' xmlns:q='urn:x:q' p:a='1' q:a='x' a='z'/>"},
        {"xml:lang and xml:space", "<doc xml:lang='en'><p xml:lang='fr' xml:space='preserve'> x </p><p>y</p></doc>"},
        {"xml:lang with values of two types", "<doc><p xml:lang='en'>a</p><q xml:lang='12'>b</q><q>c</q></doc>"},
        {"xml:id and xml:base", "<doc xml:base='http://example.org/'><s xml:id='a1'/><s xml:id='a2'/></doc>"},
        {"optional and required attributes", "<r><i a='1' b='x'/><i a='2'/><i a='3' c='2020-01-01'/></r>"},
        {"a foreign attribute optional where it occurs",
         "<r xmlns:f='urn:x:f'><i f:k='1'/><i/><j f:k='a'/><j/></r>"},
        {"mixed content", "<p>Text <b>bold</b> and <i>it</i> more <b>x</b>.</p>"},
        {"repeats and an optional child", "<list><item/><item/><item/><note/></list>"},
        {"children in changing order", "<r><g><a/><b/></g><g><b/><a/><a/></g><g/></r>"},
        {"recursion", "<sec><title>t</title><sec><title>u</title><sec/></sec></sec>"},
        {"one name with different content in two places", "<r><x><a/></x><y><a>t</a></y></r>"},
        {"typed text", "<v><int>12</int><int>-3</int><dec>1.5</dec><date>2024-02-29</date><bool>true</bool>"
                       "<s>abc</s></v>"},
        {"XPath expressions, which libxml2 refuses as anyURI", "<r><t s='ancestor::x[1]'/><t s='$n//y[1]'/></r>"},
        {"white space inside an element without children", "<r><a> </a><a/><a></a></r>"},
        {"enumerated attribute values", "<r><k t='a'/><k t='b'/><k t='a'/><k t='c'/></r>"},
        {"accented and astral names and text", "<café>été 𝄞<naïve ü='ö'/><naïve/></café>"},
        {"internal entities, CDATA, comments and PIs",
         "<!DOCTYPE r [<!ENTITY e 'text'>]><r>&e;<a>&e;</a><![CDATA[<x>]]><!--c--><?pi x?></r>"},
        {"deep nesting", nested(120)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(roundTripFailureOfText({QString::fromUtf8(c.name), c.xml.toUtf8()}), QString());
    }
}

// Inputs the converter's fuzz target (fuzz/ConverterFuzzer.cpp) found, whose derived schemas
// do not compile or do not validate them; disabled until the converter handles them.
TEST_F(DerivedSchemaRoundTrip, DISABLED_FuzzFindings)
{
    const struct {
        const char* name;
        QString xml;
    } cases[] = {
        // The XML namespace's schema declares only xml:lang, xml:space, xml:base and xml:id; a
        // reference to any other attribute of that namespace does not resolve, so the schema
        // does not compile. Such an attribute needs a wildcard of the XML namespace instead.
        {"an attribute of the XML namespace that its schema does not declare", "<doc xml:dang='en'/>"},
        // U+FEFF and characters beyond U+FFFF (a CJK ideograph of extension B here) may stand in
        // a name (XML 1.0, fifth edition, which libxml2's parser follows), but libxml2's
        // xs:NCName and xs:QName follow the older rules and refuse them: the derived schema
        // cannot name the element and does not compile. Such a name needs a reported error or a
        // wildcard in its place.
        {"an element name with U+FEFF", QStringLiteral("<r><e\uFEFFnd/></r>")},
        {"an element name with a character beyond U+FFFF", QStringLiteral("<r><t\U00020000/></r>")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(roundTripFailureOfText({QString::fromUtf8(c.name), c.xml.toUtf8()}), QString());
    }
}

TEST_F(DerivedSchemaRoundTrip, SeveralDocumentsDerivedAtOnce)
{
    const QStringList paths = filesUnder(roundTripData(QStringLiteral("several")), {QStringLiteral("*.xml")});
    ASSERT_EQ(paths.size(), 3);
    QString failure;
    const QMap<QString, QString> schemas = schemasDerivedFromFiles(paths, &failure);
    ASSERT_EQ(failure, QString());
    EXPECT_GE(schemas.size(), 2) << "one document per namespace: " << QStringList(schemas.keys()).join(' ').toStdString();
    EXPECT_EQ(roundTripFailure(schemas, instancesOfFiles(paths)), QString());
}

TEST_F(DerivedSchemaRoundTrip, TheXMLNamespaceSchemaIsReadThroughTheCatalogNeverFromTheWeb)
{
    const Instance instance{QStringLiteral("lang.xml"), "<doc xml:lang='en'><p xml:lang='de'/></doc>"};
    QString failure;
    const QMap<QString, QString> schemas = schemasDerivedFromText(instance, &failure);
    ASSERT_EQ(failure, QString());
    ASSERT_TRUE(schemas.value(MainSchemaName).contains(QStringLiteral("http://www.w3.org/2001/xml.xsd")))
        << schemas.value(MainSchemaName).toStdString();
    EXPECT_EQ(roundTripFailure(schemas, {instance}), QString());

    // The refusal itself: a schema that needs a web document neither gets it nor passes.
    const QMap<QString, QString> remote{
        {MainSchemaName, QStringLiteral("<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>"
                                        "<xs:import namespace='urn:x:remote' schemaLocation='http://example.invalid/r.xsd'/>"
                                        "<xs:element name='doc'/></xs:schema>")}};
    EXPECT_TRUE(roundTripFailure(remote, {{QStringLiteral("doc.xml"), "<doc/>"}})
                    .startsWith(QStringLiteral("asked for web URLs: http://example.invalid/r.xsd")));
}

TEST_F(DerivedSchemaRoundTrip, DocBook5Documents)
{
    expectEachRoundTrips(QStringLiteral("DocBook 5"), {roundTripData(QStringLiteral("docbook5-book.xml")),
                                                       GrammarTest::fixture(QStringLiteral("docbook5-valid.xml"))});
}

TEST_F(DerivedSchemaRoundTrip, DocBookXSLStylesheets)
{
    const QStringList paths =
        filesUnder(QStringLiteral("/usr/share/xml/docbook/stylesheet/docbook-xsl"), {QStringLiteral("*.xsl")});
    if (paths.isEmpty())
        GTEST_SKIP() << "the DocBook XSL stylesheets are not installed (Debian package docbook-xsl)";
    expectEachRoundTrips(QStringLiteral("DocBook XSL stylesheets"), paths);
}

TEST_F(DerivedSchemaRoundTrip, SVGImages)
{
    const QStringList paths =
        filesUnder(QStringLiteral("/usr/share/xml/docbook/stylesheet/docbook-xsl/images"), {QStringLiteral("*.svg")});
    if (paths.isEmpty())
        GTEST_SKIP() << "the DocBook XSL images are not installed (Debian package docbook-xsl)";
    expectEachRoundTrips(QStringLiteral("SVG images"), paths);
}

TEST_F(DerivedSchemaRoundTrip, SVGImagesDerivedTogether)
{
    const QStringList paths =
        filesUnder(QStringLiteral("/usr/share/xml/docbook/stylesheet/docbook-xsl/images"), {QStringLiteral("*.svg")});
    if (paths.isEmpty())
        GTEST_SKIP() << "the DocBook XSL images are not installed (Debian package docbook-xsl)";
    QString failure;
    const QMap<QString, QString> schemas = schemasDerivedFromFiles(paths, &failure);
    ASSERT_EQ(failure, QString());
    EXPECT_EQ(roundTripFailure(schemas, instancesOfFiles(paths)), QString());
}

TEST_F(DerivedSchemaRoundTrip, OtherXMLUnderUsrShare)
{
    QStringList paths;
    paths << filesUnder(QStringLiteral("/usr/share/dita-ot"), {QStringLiteral("build*.xml")})
          << filesUnder(QStringLiteral("/usr/share/dita-ot/xsl/common"), {QStringLiteral("strings-*.xml")}, 8)
          << filesUnder(QStringLiteral("/usr/share/dita-ot/demo/tocjs/sample"), {QStringLiteral("*.xml")})
          << filesUnder(QStringLiteral("/usr/share/xml/docbook/schema/xsd/5.0"), {QStringLiteral("*.xsd")})
          << filesUnder(QStringLiteral("/usr/share/xml/docbook/stylesheet/docbook-xsl"), {QStringLiteral("catalog.xml")});
    if (paths.isEmpty())
        GTEST_SKIP() << "none of dita-ot, docbook5-xml, docbook-xsl is installed";
    expectEachRoundTrips(QStringLiteral("other XML under /usr/share"), paths);
}
