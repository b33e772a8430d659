/*
 * Checks how a TRPrefixManager picks a namespace prefix. First comes the name part cut out of a
 * URI, then the choice among free prefixes, where a request can take one away and so affect later
 * ones. The remaining tests build a small grammar through managerForGrammar, with prefixed and
 * valueWithPrefix supplying prefixes as an input document would, and check when those are
 * preferred over made-up ones.
 */
#include "Converter/Base/TRConstants.h"
#include "Converter/Namespace/TRPrefixManager.h"
#include "Converter/Pattern/TRPatterns.h"
#include "Converter/XSD/TRXSDSchemaInfo.h"
#include "tests/Converter/ConverterTestDSL.h"

#include <gtest/gtest.h>

namespace prefix_manager_tests {

using namespace trdsl;

TEST(PrefixManager, SegmentOfANamespaceURI)
{
    struct Case {
        const char* uri;
        QString expected;  // null: no segment
    };
    // Results are lower-cased. In a path, a last step such as "namespace" is passed over, so
    // "x/y/namespace" gives "y", but in a fragment "ns" counts. A prefix cannot start with a
    // digit, so "p/q#1a" falls back to "q".
    const Case cases[] = {
        {"urn:orders", "orders"},
        {"urn:a:b", QString()},
        {"a/b/c", "c"},
        {"a/b/c/", "b"},
        {"x/y/namespace", "y"},
        {"x/ns", QString()},
        {"urn:x#Type", "type"},
        {"urn:x#ns", "ns"},
        {"p/q#1a", "q"},
        {"http://www.w3.org/2001/XMLSchema", "xmlschema"},
        {"http://example.com", QString()},
        {"http://example.com/Orders", "orders"},
        {"/a", QString()},
        {"#1", QString()},
        {"", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uri);
        const QString segment = TRPrefixManager::chooseSegmentForNamespace(c.uri);
        // Qt treats a null and an empty string as equal, so the comparison below would not notice
        // the difference by itself.
        EXPECT_EQ(segment.isNull(), c.expected.isNull());
        EXPECT_EQ(segment, c.expected);
    }
}

TEST(PrefixManager, ChoosesPrefixesInOrderOfAsking)
{
    struct Case {
        const char* name;
        QStringList takenFirst;  // namespaces asked before, in order
        QString ns;
        QString expected;
    };
    // A free segment of up to ten letters is used whole; otherwise its beginnings are tried from
    // one letter up. With "orders" and "o" both gone, the next try for "orders" is "or". Without a
    // segment the prefix is "ns" and a running number.
    const Case cases[] = {
        {"XML Schema namespace", {}, TRXSDNamespaceURI, "xs"},
        {"xs taken", {"urn:xs"}, TRXSDNamespaceURI, "xsd"},
        {"xs and xsd taken", {"urn:xs", "urn:xsd"}, TRXSDNamespaceURI, "xmlschema"},
        {"no segment: generated", {}, "urn:a:b", "ns1"},
        {"generated numbers go on", {"urn:a:b"}, "urn:c:d", "ns2"},
        {"ten letters used whole", {}, "urn:abcdefghij", "abcdefghij"},
        {"eleven letters give the first", {}, "urn:abcdefghijk", "a"},
        {"or the next longer part", {"urn:a"}, "urn:abcdefghijk", "ab"},
        {"a taken segment gives its first free part", {"urn:orders", "urn:o"}, "http://x/orders", "or"},
        {"xml is never given away", {}, "urn:xml", "x"},
        {"xmlns is never usable", {}, "http://example.com/xmlns", "x"},
        {"xmlns fragment", {"urn:x"}, "urn:y#xmlns", "xm"},
        {"the XML namespace", {}, TRXMLNamespaceURI, "xml"},
        {"the absent namespace has none", {}, "", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRPrefixManager manager;
        // Asked only to use up prefixes; the answers do not matter.
        for (const QString& earlier : c.takenFirst)
            manager.prefixForNamespace(earlier);
        EXPECT_EQ(manager.prefixForNamespace(c.ns), c.expected);
        EXPECT_EQ(manager.prefixForNamespace(c.ns), c.expected) << "a prefix never changes";
    }
}

TEST(PrefixManager, SourceURIsOfGeneratedDocuments)
{
    TRPrefixManager manager;
    // The absent namespace has no prefix to build on, so it gets a fixed name; urn:a gets a slash
    // and its prefix.
    EXPECT_EQ(manager.generateSourceURIForNamespace(""), "local");
    EXPECT_EQ(manager.generateSourceURIForNamespace("urn:a"), "/a");
    EXPECT_EQ(manager.prefixForNamespace("urn:a"), "a");
}

std::shared_ptr<TRNameNameClass> prefixed(const QString& ns, const QString& local, const QString& prefix)
{
    auto name = nm(ns, local);
    name->setPrefix(prefix);
    return name;
}

TRPatternPtr valueWithPrefix(const QString& prefix, const QString& ns)
{
    // The prefix is part of the value's text, so its namespace has to be recorded in the pattern's
    // own map.
    auto value = std::make_shared<TRValuePattern>("", "QName", prefix + ":v");
    value->prefixMap().insertOrAssign(prefix, ns);
    return value;
}

std::unique_ptr<TRPrefixManager> managerForGrammar(TRPatternPtr start)
{
    auto grammar = TRGrammarPattern::grammarPattern();
    grammar->components().push_back(define(TRStartDefineName, std::move(start)));
    auto info = TRXSDSchemaInfo::schemaInfoWithSchemaCollectionErrorReporter(collection(grammar),
                                                                             TRErrorReporter::errorReporter());
    return TRPrefixManager::prefixManagerWithSchemaInfo(*info);
}

TEST(PrefixManager, TheInputsMostUsedPrefixWins)
{
    const QString a = "urn:a";
    // For urn:a, "po" occurs on r, y and the attribute z, "p" only on x. The XML Schema namespace
    // gets "xsd" from the input although its default "xs" is free.
    auto manager = managerForGrammar(el(prefixed(a, "r", "po"),
                                        group({el(prefixed(a, "x", "p"), text()), el(prefixed(a, "y", "po"), text()),
                                               attr(prefixed(a, "z", "po"), text()),
                                               el(prefixed(TRXSDNamespaceURI, "s", "xsd"), text())})));
    EXPECT_EQ(manager->prefixForNamespace(a), "po");
    EXPECT_EQ(manager->prefixForNamespace(TRXSDNamespaceURI), "xsd");
    EXPECT_EQ(manager->prefixForNamespace("urn:xs"), "xs") << "xs stays free for others";
}

TEST(PrefixManager, APrefixTakenEarlierFallsBackToTheNextBest)
{
    // urn:b is met first and takes "po"; urn:a then gets its less used "p".
    auto manager = managerForGrammar(group({el(prefixed("urn:b", "r", "po"), text()),
                                            el(prefixed("urn:a", "x", "po"), text()),
                                            el(prefixed("urn:a", "y", "po"), text()),
                                            el(prefixed("urn:a", "w", "p"), text())}));
    // Document order decides here: by count alone urn:a has "po" twice and urn:b once.
    EXPECT_EQ(manager->prefixForNamespace("urn:b"), "po");
    EXPECT_EQ(manager->prefixForNamespace("urn:a"), "p");
}

TEST(PrefixManager, APrefixBoundInsideValuesIsReservedFromTheXMLSchemaNamespace)
{
    // urn:other prefers "o"; "xs", bound to it inside a value, stays unused but reserved.
    const QString other = "urn:other";
    auto manager = managerForGrammar(el(prefixed(other, "r", "o"),
                                        group({el(prefixed(other, "s", "o"), valueWithPrefix("xs", other))})));
    EXPECT_EQ(manager->prefixForNamespace(other), "o");
    // "xs" has not been given to anyone, yet it is withheld from this namespace because the input
    // binds it to another.
    EXPECT_EQ(manager->prefixForNamespace(TRXSDNamespaceURI), "xsd");
    EXPECT_EQ(manager->prefixForNamespace("urn:z#xs"), "xs") << "other namespaces may have it";

    // Bound to the XML Schema namespace itself, "xs" causes no conflict and is therefore not
    // reserved.
    auto bound = managerForGrammar(el("r", valueWithPrefix("xs", TRXSDNamespaceURI)));
    EXPECT_FALSE(bound->reservedPrefixes().contains("xs"));
    EXPECT_EQ(bound->prefixForNamespace(TRXSDNamespaceURI), "xs");
}

}  // namespace prefix_manager_tests
