/*
 * Checks which datatype is inferred from sample values, along with the repertoire and the URI type
 * behind the inference. Values go one by one into an inferrer, and the result is the earliest
 * suitable type in the order integer, decimal, NCName, NMTOKEN, anyURI. The repertoire test also
 * diverts the process log into a list shared within the file, and must restore the sink
 * afterwards.
 */
#include "Converter/Datatype/TRDatatypeInferrer.h"
#include "Converter/Datatype/TRDatatypeLibrary.h"
#include "Converter/Datatype/TRURIType.h"
#include "QVServices/QVSLog.h"

#include <gtest/gtest.h>

namespace {

// `values` must not be empty, because front() needs an element. The constructor consumes the first
// value, so the loop starts at 1.
std::optional<TRName> inferred(const QStringList& values, bool* allWhiteSpace = nullptr)
{
    TRDatatypeInferrer inferrer(TRDatatypeRepertoire::datatypeRepertoire(), values.front());
    for (qsizetype i = 1; i < values.size(); ++i)
        inferrer.addValue(values[i]);
    if (allWhiteSpace)
        *allWhiteSpace = inferrer.isAllWhiteSpace();
    return inferrer.typeName();
}

// At file level because the log sink's lambda captures nothing; a test clears it before use.
QStringList g_lines;

}  // namespace

// The cases fit one rule: a type must be valid for every value and typical for at least one. Forty
// digits form a valid integer but are too long to be typical, so alone they give none; adding "5"
// supplies the typical value and integer wins. Likewise "abc" is a valid but untypical URI until
// "file:/a/b" joins it.
TEST(DatatypeInference, ValueSets)
{
    const QString digits40(40, '7');
    struct Case {
        const char* label;
        QStringList values;
        const char* type;  // null: none inferred
    } cases[] = {
        {"integers", {"12", "-3"}, "integer"},
        {"a fraction", {"12", "3.5"}, "decimal"},
        {"collapsed for validity, whole for typicality", {" 7 "}, "integer"},
        {"letters and digits", {"12", "abc"}, "NMTOKEN"},
        {"a colon is no NCName character", {"x:y"}, "NMTOKEN"},
        {"names", {"alpha", "beta_2"}, "NCName"},
        {"relative then absolute URI", {"abc", "file:/a/b"}, "anyURI"},
        {"booleans are names here", {"true", "false"}, "NCName"},
        {"one over-long number", {digits40}, nullptr},
        {"an over-long number and a short one", {digits40, "5"}, "integer"},
        {"31 code units are typical", {QString(31, 'x')}, "NCName"},
        {"32 are not", {QString(32, 'x')}, nullptr},
        {"only relative URIs", {"a/b", "c"}, nullptr},
        {"a URI with a blank inside", {"http://h/a b"}, nullptr},
        {"a URI with blanks around", {" http://h/a "}, "anyURI"},
        {"a URI with an excluded character", {"http://h/a|b"}, nullptr},
        {"all white space", {"   "}, nullptr},
        {"mixed numbers keep the earliest survivor", {"1.0", "2", "-3."}, "decimal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::optional<TRName> type = inferred(c.values);
        if (!c.type) {
            // The message is evaluated only when the check fails, that is when a type is present,
            // so dereferencing the optional is valid there.
            EXPECT_FALSE(type.has_value()) << type->localName().toStdString();
            continue;
        }
        // Stops the whole test on failure, before the empty optional would be dereferenced below;
        // later cases then do not run.
        ASSERT_TRUE(type.has_value());
        EXPECT_EQ(*type, TRName("http://www.w3.org/2001/XMLSchema-datatypes", c.type));
    }
}

TEST(DatatypeInference, WhiteSpaceOnlyValuesAreReported)
{
    bool allWhiteSpace = false;
    EXPECT_FALSE(inferred({"   "}, &allWhiteSpace).has_value());
    EXPECT_TRUE(allWhiteSpace);
    inferred({"", "\t\r\n "}, &allWhiteSpace);
    EXPECT_TRUE(allWhiteSpace);
    EXPECT_EQ(inferred({" ", "4"}, &allWhiteSpace), std::nullopt);  // " " removed the numbers
    // One value with a visible character clears the flag, even after a blank one.
    EXPECT_FALSE(allWhiteSpace);
    EXPECT_TRUE(TRDatatypeInferrer::isWhiteSpace(u""));
    // A no-break space is not XML white space, although QChar::isSpace() accepts it.
    EXPECT_FALSE(TRDatatypeInferrer::isWhiteSpace(u"\u00A0"));
}

TEST(DatatypeInference, RepertoireSkipsUnknownNamesAndKeepsIndexes)
{
    EXPECT_EQ(TRDatatypeRepertoire::URI(), "http://www.w3.org/2001/XMLSchema-datatypes");
    const auto standard = TRDatatypeRepertoire::datatypeRepertoire();
    ASSERT_EQ(standard->count(), 5u);
    QStringList names;
    for (quint64 i = 0; i < standard->count(); ++i)
        names << standard->typeAtIndex(i).name();
    EXPECT_EQ(names, QStringList({"integer", "decimal", "NCName", "NMTOKEN", "anyURI"}));
    EXPECT_NE(dynamic_cast<const TRURIType*>(&standard->typeAtIndex(4)), nullptr);

    g_lines.clear();
    quorvel_log_client->setSink([](int level, const QByteArray& line) {
        g_lines << QString("%1 %2").arg(level).arg(QString::fromUtf8(line));
    }, false);
    // Must be constructed while the sink is diverted, since the unknown name is logged during
    // construction.
    const TRDatatypeRepertoire withUnknown({"boolean", "integer", "NCName"});
    quorvel_log_client->setSink(nullptr, true);
    ASSERT_EQ(withUnknown.count(), 2u);
    // index() keeps the position in the requested names, while typeAtIndex counts only the types
    // kept: "boolean" at 0 is skipped, so integer is first but has index 1.
    EXPECT_EQ(withUnknown.typeAtIndex(0).index(), 1u);
    EXPECT_EQ(withUnknown.typeAtIndex(1).index(), 2u);
    ASSERT_EQ(g_lines.size(), 2);
    EXPECT_TRUE(g_lines[0].startsWith("3 ") && g_lines[0].contains("datatype exception: "));
    EXPECT_TRUE(g_lines[1].startsWith("4 "));
    EXPECT_TRUE(g_lines[1].contains("  ignoring datatype exception [TRDatatypeLibrary/"));
}

TEST(DatatypeInference, URITypicality)
{
    const auto repertoire = TRDatatypeRepertoire::datatypeRepertoire();
    // Relies on anyURI being at position 4. The reference points into the repertoire, which must
    // outlive it.
    const auto& uri = dynamic_cast<const TRURIType&>(repertoire->typeAtIndex(4));
    // Iterating a QByteArray leaves out the terminating null that a literal would include.
    for (const char c : QByteArray("<>\"{}|\\^`")) {
        EXPECT_TRUE(uri.containsExcluded(QString(QChar(c)))) << c;
    }
    EXPECT_FALSE(uri.containsExcluded(u"http://h/p?q=1#f"));
    // Only blanks between other characters count as embedded; surrounding ones are ignored.
    EXPECT_FALSE(uri.containsEmbeddedWhitespace(u"  a  "));
    EXPECT_TRUE(uri.containsEmbeddedWhitespace(u"a b"));
    EXPECT_TRUE(uri.containsEmbeddedWhitespace(u" a\tb "));
    EXPECT_TRUE(TRURIType::URIIsAbsolute(u"urn:x"));
    // The colon follows a slash, so what precedes it cannot be a scheme.
    EXPECT_FALSE(TRURIType::URIIsAbsolute(u"a/b:c"));
}
