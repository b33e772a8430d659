/*
 * Checks the XML Schema markup written for particles by comparing short fragments with literal
 * text. writeParticle sets a context on the particle output of a new DirectOutput, has the
 * particle accept that output as its visitor and returns the squeezed result. The tests cover
 * occurrences and wrappers, then references with their forms and annotations, then the namespaces
 * of wildcards. A model has to be filled before writeParticle gets it, because DirectOutput builds
 * its namespace manager and type selectors from the model in its constructor.
 */
#include "Converter/SchemaOutput/TRXSDParticleOutput.h"
#include "tests/Converter/SchemaOutput/SchemaOutputTestSupport.h"

#include <gtest/gtest.h>

namespace particle_output_tests {

using namespace trdsl;
using namespace schema_output_support;

const QString A = "urn:a";

// A local element (the model declares nothing, so no element is global).
TRXSDParticlePtr leaf(const QString& local)
{
    // No type is passed, so qel supplies an empty complex content. That is why the expected texts
    // hold <xs:complexType/> inside these elements.
    return qel("", local);
}

QString writeParticle(const TRXSDSchemaPtr& model, const TRXSDParticlePtr& particle, qint32 context)
{
    // A new writer for each call keeps occurrences or context left by one case from reaching the
    // next.
    DirectOutput direct(model);
    // The context must be set before the particle is visited, since it decides whether the
    // outermost particle gets a wrapper.
    direct.output().particleOutput().setContext(context);
    particle->accept(direct.output().particleOutput());
    return direct.finish();
}

TEST(ParticleOutput, OccurrencesWrappersAndContexts)
{
    struct Case {
        const char* what;
        TRXSDParticlePtr particle;
        qint32 context;
        QString expected;
    };
    // In a model group a particle is written as it stands. Type content may not hold a bare
    // element or wildcard, so these get an xs:sequence, while group references, choices and xs:all
    // stay unwrapped. A group definition takes one compositor without occurrences, so there a
    // group reference and a repeated choice are wrapped too, and only the one-to-one sequence
    // serves as the body itself.
    const TRXSDParticleOutput::Context inGroup = TRXSDParticleOutput::InModelGroup;
    const TRXSDParticleOutput::Context inType = TRXSDParticleOutput::InComplexType;
    const TRXSDParticleOutput::Context inDefinition = TRXSDParticleOutput::InGroupDefinition;
    // A bound of 1 is the XSD default and is left out, so 0..1 gives only minOccurs="0". Nested
    // repeats multiply bound by bound: 3..3 inside 2..2 gives 6..6, and one or more inside
    // optional gives 0..unbounded. Not-allowed content becomes an empty xs:choice, which nothing
    // can match. In the last case "inner" gets a sequence of its own, and "next" shows neither the
    // 0 of "outer" nor the unbounded of "inner", so both context and occurrence are restored after
    // nested content.
    const Case cases[] = {
        {"one-to-one", leaf("e"), inGroup, "<xs:element name=\"e\">\n<xs:complexType/>\n</xs:element>"},
        {"optional", repeat(leaf("e"), TROccursOptional), inGroup,
         "<xs:element minOccurs=\"0\" name=\"e\">\n<xs:complexType/>\n</xs:element>"},
        {"one or more", repeat(leaf("e"), TROccursOneOrMore), inGroup,
         "<xs:element maxOccurs=\"unbounded\" name=\"e\">\n<xs:complexType/>\n</xs:element>"},
        {"never", repeat(leaf("e"), TROccurs(0, 0)), inGroup,
         "<xs:element minOccurs=\"0\" maxOccurs=\"0\" name=\"e\">\n<xs:complexType/>\n</xs:element>"},
        {"nested repeats multiply", repeat(repeat(leaf("e"), TROccursOneOrMore), TROccursOptional), inGroup,
         "<xs:element minOccurs=\"0\" maxOccurs=\"unbounded\" name=\"e\">\n<xs:complexType/>\n</xs:element>"},
        {"finite products", repeat(repeat(leaf("e"), TROccurs(3, 3)), TROccurs(2, 2)), inGroup,
         "<xs:element minOccurs=\"6\" maxOccurs=\"6\" name=\"e\">\n<xs:complexType/>\n</xs:element>"},
        {"element in a group body", leaf("e"), inDefinition,
         "<xs:sequence>\n<xs:element name=\"e\">\n<xs:complexType/>\n</xs:element>\n</xs:sequence>"},
        {"repeated choice in a group body", repeat(xchoice({leaf("e")}), TROccursZeroOrMore), inDefinition,
         "<xs:sequence>\n<xs:choice minOccurs=\"0\" maxOccurs=\"unbounded\">\n<xs:element name=\"e\">\n"
         "<xs:complexType/>\n</xs:element>\n</xs:choice>\n</xs:sequence>"},
        {"one-to-one sequence in a group body", seq({leaf("e")}), inDefinition,
         "<xs:sequence>\n<xs:element name=\"e\">\n<xs:complexType/>\n</xs:element>\n</xs:sequence>"},
        {"group reference in a group body", gref("g"), inDefinition,
         "<xs:sequence>\n<xs:group ref=\"g\"/>\n</xs:sequence>"},
        {"element in type content", leaf("e"), inType,
         "<xs:sequence>\n<xs:element name=\"e\">\n<xs:complexType/>\n</xs:element>\n</xs:sequence>"},
        {"wildcard in type content", anyEl(wildcard(true, {""})), inType,
         "<xs:sequence>\n<xs:any namespace=\"##local\" processContents=\"skip\"/>\n</xs:sequence>"},
        {"repeated group reference in type content", repeat(gref("g"), TROccursZeroOrMore), inType,
         "<xs:group minOccurs=\"0\" maxOccurs=\"unbounded\" ref=\"g\"/>"},
        {"repeated choice in type content", repeat(xchoice({}), TROccursOptional), inType,
         "<xs:choice minOccurs=\"0\"/>"},
        {"all, nothing wrapped inside", all({leaf("e"), anyEl(wildcard(true, {""}))}), inType,
         "<xs:all>\n<xs:element name=\"e\">\n<xs:complexType/>\n</xs:element>\n"
         "<xs:any namespace=\"##local\" processContents=\"skip\"/>\n</xs:all>"},
        {"not-allowed content matches nothing", qel("", "n", notAllowedContent()), inGroup,
         "<xs:element name=\"n\">\n<xs:complexType>\n<xs:choice/>\n</xs:complexType>\n</xs:element>"},
        {"nested content resets context and occurrence",
         seq({repeat(qel("", "outer", complexContent(repeat(leaf("inner"), TROccursZeroOrMore))), TROccursOptional),
              leaf("next")}),
         inType,
         "<xs:sequence>\n<xs:element minOccurs=\"0\" name=\"outer\">\n<xs:complexType>\n<xs:sequence>\n"
         "<xs:element minOccurs=\"0\" maxOccurs=\"unbounded\" name=\"inner\">\n<xs:complexType/>\n</xs:element>\n"
         "</xs:sequence>\n</xs:complexType>\n</xs:element>\n<xs:element name=\"next\">\n<xs:complexType/>\n"
         "</xs:element>\n</xs:sequence>"},
    };
    auto model = document();
    // Gives the gref("g") cases a defined target. The model has no namespace, so the reference is
    // written without a prefix.
    group(model, "g", seq({}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(writeParticle(model, c.particle, c.context), c.expected);
    }
}

TEST(ParticleOutput, ReferencesFormsAndAnnotations)
{
    auto model = document();
    // This object is both the root and a member of the sequence below. The group "single" holds a
    // separate element of the same name and type, so its reference to g1 cannot depend on sharing
    // the pointer.
    const auto global = qel(A, "g1");
    root(model, global);
    // A group of one global element is written as a reference to that element.
    group(model, "single", qel(A, "g1"));
    // The group's own annotation differs from the one on the reference, and only "why" may show up
    // where the group is referred to.
    group(model, "plain", seq({}), doc("plain group"));
    // Occurrences stay on the reference to g1. Neither "u" nor "q" is a root, so both are written
    // as local elements: "u" has no namespace and needs form="unqualified" against the qualified
    // default, while "q" is in the target namespace and needs no form.
    const auto particle = seq({repeat(global, TROccursZeroOrMore), gref("single"),
                               TRGroupRef::groupRefWithLocationAnnotationName(nullptr, doc("why"), "plain"),
                               qel("", "u", complexContent(nullptr), doc("local")), qel(A, "q")});
    EXPECT_EQ(writeParticle(model, particle, TRXSDParticleOutput::InModelGroup),
              "<xs:sequence>\n"
              "<xs:element minOccurs=\"0\" maxOccurs=\"unbounded\" ref=\"a:g1\"/>\n"
              "<xs:element ref=\"a:g1\"/>\n"
              "<xs:group ref=\"a:plain\">\n<xs:annotation>\n<xs:documentation>why</xs:documentation>\n"
              "</xs:annotation>\n</xs:group>\n"
              "<xs:element name=\"u\" form=\"unqualified\">\n<xs:annotation>\n<xs:documentation>local"
              "</xs:documentation>\n</xs:annotation>\n<xs:complexType/>\n</xs:element>\n"
              "<xs:element name=\"q\">\n<xs:complexType/>\n</xs:element>\n"
              "</xs:sequence>");
}

TEST(ParticleOutput, WildcardNamespaces)
{
    // Holds the wildcard rather than a particle, because it is wrapped twice: once for the model
    // and once for the call under test.
    struct Case {
        const char* what;
        TRWildcardPtr wildcard;
        QString expected;
    };
    // A true flag lists the allowed namespaces, a false one the excluded. The first case is given
    // as urn:z, urn:a, none and comes out as none, urn:a, urn:z. In XSD ##other excludes the
    // target namespace and no namespace together, so it fits only that pair directly. Excluding
    // urn:b and no namespace is ##other seen from urn:b, hence a reference to a group there.
    const Case cases[] = {
        {"positive, sorted by URI", wildcard(true, {"urn:z", A, ""}),
         "<xs:any namespace=\"##local ##targetNamespace urn:z\" processContents=\"skip\"/>"},
        {"positive, empty", wildcard(true, {}), "<xs:any namespace=\"\" processContents=\"skip\"/>"},
        {"all but no namespace and the target", wildcard(false, {"", A}),
         "<xs:any namespace=\"##other\" processContents=\"skip\"/>"},
        {"all but no namespace and another: that namespace's group", wildcard(false, {"", "urn:b"}),
         "<xs:group ref=\"b:local\"/>"},
        {"all but no namespace: the no-namespace document's group", wildcard(false, {""}), "<xs:group ref=\"local\"/>"},
        {"all but the target only", wildcard(false, {A}), "<xs:any processContents=\"skip\"/>"},
    };
    // The wildcards stand in the model, so the namespace manager names their groups.
    TRXSDParticleList wildcards;
    for (const Case& c : cases)
        wildcards.push_back(anyEl(c.wildcard));
    auto model = document();
    // The root in urn:a makes that the target namespace, on which ##targetNamespace and ##other
    // depend.
    root(model, qel(A, "r", complexContent(seq(wildcards))));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The particle is new but wraps a wildcard that is also in the model, so the group's name
        // is found through the wildcard and not through the particle.
        EXPECT_EQ(writeParticle(model, anyEl(c.wildcard), TRXSDParticleOutput::InModelGroup), c.expected);
    }
}

}  // namespace particle_output_tests
