// The markup object: progress stages, abandonment when the version moves on, the document
// kind chosen by URL, copies, and the marked-up serialisation of single nodes.
#include "MarkupTestSupport.h"

#include "../Model/ModelTestSupport.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLElement.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class MarkupFacade : public ::testing::Test {
protected:
    void SetUp() override { m_preferences = MarkupTest::installDistinctColours(); }
    std::shared_ptr<QuorvelTest::TestPreferences> m_preferences;
};

// A well-formed document of `records` records: each an element with an attribute and a text
// child, so 2 * records + 2 nodes with the document and the root.
QString documentOfRecords(int records)
{
    // The declaration and the DOCTYPE come first, so a markup stopped before its walk still has
    // something laid that a test can tell from the records.
    QString text = QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ENTITY e 'v'>]>\n<r>");
    for (int i = 0; i < records; ++i)
        text += QStringLiteral("<p n='%1'>t</p>").arg(i);
    return text + QStringLiteral("</r>");
}

// A fresh recorder for each call, so the list holds the reports of this one markup, each written
// as stage/stages.
QStringList reportsOfMarkup(const QString& text)
{
    MarkupTest::ProgressRecorder progress;
    QVXML markup(&progress);
    markup.markupURLSupplementalDTDVersionVersionCheck(text, platform::URL(), nullptr, 0, nullptr);
    return progress.reports;
}

}  // namespace

TEST_F(MarkupFacade, StagesFollowTheNodeCount)
{
    // The pairs sit on the edges of the rule: below 500 nodes there are 3 stages, and from there
    // the count is the nodes in thousands, rounded with halves going up and capped at 5. So 1499
    // gives 1, 1500 gives 2, 4499 gives 4, and 100000 still gives 5.
    const std::pair<qint64, double> cases[] = {{1, 3},    {499, 3},  {500, 1},  {1499, 1},     {1500, 2},
                                               {2500, 3}, {4499, 4}, {4500, 5}, {100000, 5}};
    QVXML markup;
    auto document = QVXMLDocument::document();
    markup.setDocument(document);
    for (const auto& [nodes, stages] : cases) {
        // The count is set by hand, so no tree of that size has to be built; stages() goes by this
        // number alone.
        document->setNodeCount(nodes);
        EXPECT_EQ(markup.stages(), stages) << nodes << " nodes";
    }
}

TEST_F(MarkupFacade, ProgressReportsInOrder)
{
    // The first two reports always count 5 stages; the walk reports each stage once.
    EXPECT_EQ(reportsOfMarkup(documentOfRecords(10)), QStringList({"0/5", "1/5", "2/3", "3/3"}));
    // 400 records make about 802 nodes and so one stage, and 900 make about 1802 and so two. The
    // walk's reports start from stage 2 or go straight to the last one, which is why neither list
    // has more than one entry after 1/5.
    EXPECT_EQ(reportsOfMarkup(documentOfRecords(400)), QStringList({"0/5", "1/5", "1/1"}));
    EXPECT_EQ(reportsOfMarkup(documentOfRecords(900)), QStringList({"0/5", "1/5", "2/2"}));
    EXPECT_EQ(reportsOfMarkup(documentOfRecords(2500)), QStringList({"0/5", "1/5", "2/5", "3/5", "4/5", "5/5"}));
}

// A new untitled document: an empty document of an empty range, and every report.
TEST_F(MarkupFacade, AnEmptyTextIsMarkedUpAsAnEmptyDocument)
{
    MarkupTest::ProgressRecorder progress;
    QVXML markup(&progress);
    markup.markupURLSupplementalDTDVersionVersionCheck(QStringLiteral(""), platform::URL(), nullptr, 0, nullptr);
    ASSERT_NE(markup.document(), nullptr);
    EXPECT_EQ(markup.document()->range(), (platform::Range{0, 0}));
    // An empty text is a parse error, yet a document exists all the same. Callers cannot take an
    // error to mean that there is no tree.
    EXPECT_FALSE(markup.documentParseError().isNull());
    EXPECT_EQ(progress.reports, QStringList({"0/5", "1/5", "2/3", "3/3"}));
    EXPECT_EQ(markup.innermostIncompleteNode(), nullptr);
}

TEST_F(MarkupFacade, AMarkupStopsWhenTheVersionMovesOn)
{
    // 2500 records give five stages, so the report 2/5 falls partway through the walk, with
    // records both before and after it.
    const QString text = documentOfRecords(2500);
    const qint64 last = text.lastIndexOf(QLatin1String("<p"));
    std::atomic<qint64> version = 7;

    // Moved during the walk: what was laid stays, the rest keeps the invalid colour, and the
    // pass still ends with its last stage.
    MarkupTest::ProgressRecorder progress;
    progress.onReport = [&](double stage, double stages) {
        // Checking `stages` as well ties the change to the walk's own second report. The counter
        // goes from 7 to 8 there, while the markup is still running.
        if (stage == 2 && stages == 5)
            ++version;
    };
    QVXML markup(&progress);
    // The markup is started for version 7 and is also given the live counter. Once the two differ,
    // the rest of the walk is dropped.
    markup.markupURLSupplementalDTDVersionVersionCheck(text, platform::URL(), nullptr, 7, &version);
    // 3/5 and 4/5 are missing because the walk stopped, but 5/5 still arrives, so a listener
    // waiting for the last stage is not left hanging.
    EXPECT_EQ(progress.reports, QStringList({"0/5", "1/5", "2/5", "5/5"}));
    // The markup keeps the version it was started for, although the counter now stands at 8.
    EXPECT_EQ(markup.version(), 7);
    const QString colours = MarkupTest::colourMap(*markup.attributedString());
    EXPECT_EQ(colours.mid(text.indexOf(QLatin1String("<p")), 3), QStringLiteral("EEE"));
    // The last record was never reached, so it has the invalid colour laid on the whole text at
    // the start.
    EXPECT_EQ(colours.mid(last, 3), QStringLiteral("XXX"));

    // Moved before the walk: only the document, the XML declaration and the DOCTYPE are laid.
    MarkupTest::ProgressRecorder early;
    early.onReport = [&](double stage, double) {
        if (stage == 1)
            ++version;
    };
    QVXML abandoned(&early);
    // The counter is 8 by now, and its current value is passed as the version, so this markup
    // starts out up to date. The report of stage 1 then moves the counter to 9, before the walk
    // begins.
    abandoned.markupURLSupplementalDTDVersionVersionCheck(text, platform::URL(), nullptr, version, &version);
    EXPECT_EQ(early.reports, QStringList({"0/5", "1/5", "5/5"}));
    const QString laid = MarkupTest::colourMap(*abandoned.attributedString());
    // The XML declaration takes 21 characters, the line feed after it has no node and stays
    // invalid, and the last two characters open the DOCTYPE.
    EXPECT_EQ(laid.left(24), QStringLiteral("PPPPPPPPPPPPPPPPPPPPPXDD"));
    // This colour comes from the DOCTYPE, which is laid over its whole range. The entity
    // declaration was not visited, as the legend below shows.
    EXPECT_EQ(laid.mid(text.indexOf(QLatin1String("<!ENTITY")), 3), QStringLiteral("DDD"));
    EXPECT_EQ(MarkupTest::nodeMap(*abandoned.attributedString()).legend,
              QStringList({"0 document", "1 pi xml", "2 dtd r"}));  // no declaration, no element
    EXPECT_EQ(laid.mid(text.indexOf(QLatin1String("<r>")), 3), QStringLiteral("XXX"));
}

TEST_F(MarkupFacade, AURLEndingInDTDInAnyCaseIsReadAsADTD)
{
    // An element: a detected kind would be XML; read as a DTD it is an error.
    const QString text = QStringLiteral("<r/>");
    const struct {
        const char* url;
        QVXMLDocumentKind kind;
    } cases[] = {{"file:///tmp/grammar.DTD", QVXMLDocumentKindDTD},
                 {"file:///tmp/grammar.dTd", QVXMLDocumentKindDTD},
                 {"file:///tmp/grammar.xml", QVXMLDocumentKindXML},
                 {nullptr, QVXMLDocumentKindXML}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url ? c.url : "no URL");
        QVXML markup;
        const platform::URL url = c.url ? platform::URL::URLWithString(QString::fromUtf8(c.url)) : platform::URL();
        // Parsing alone is enough, since the kind is settled there; no text is coloured in this
        // test.
        markup.parseURLSupplementalDTDVersionVersionCheck(text, url, nullptr, 0, nullptr);
        ASSERT_NE(markup.document(), nullptr);
        EXPECT_EQ(markup.document()->documentKind(), c.kind);
        // The same text is correct as XML and wrong as a DTD, so the error shows that the kind was
        // really used for reading and not just recorded.
        EXPECT_EQ(markup.documentParseError().isNull(), c.kind == QVXMLDocumentKindXML);
    }
}

TEST_F(MarkupFacade, ACopySharesTheValuesAndCopiesTheTree)
{
    MarkupTest::ProgressRecorder progress;
    std::atomic<qint64> version = 3;
    QVXML markup(&progress, true);
    // Both elements are left open, which gives the markup a parse error and an innermost value for
    // the copy to take over.
    markup.markupURLSupplementalDTDVersionVersionCheck(QStringLiteral("<a x='1'><b>"), platform::URL(), nullptr, 3,
                                                       &version);
    const std::unique_ptr<QVXML> copy = markup.copy();

    EXPECT_EQ(copy->delegate(), &progress);
    // Delegate, version and version counter carry over to the copy, but this setting reads false
    // on it.
    EXPECT_FALSE(copy->ignoreExternalResources());
    EXPECT_EQ(copy->version(), 3);
    EXPECT_EQ(copy->versionCheck(), &version);
    EXPECT_FALSE(copy->documentParseError().isNull());
    EXPECT_EQ(copy->documentParseError().localizedDescription(), markup.documentParseError().localizedDescription());
    ASSERT_NE(copy->document(), nullptr);
    // The tree is a new object with the same content; the root's name below stands for that
    // content.
    EXPECT_NE(copy->document(), markup.document());
    EXPECT_EQ(copy->document()->rootElement()->name(), QStringLiteral("a"));

    ASSERT_NE(copy->attributedString(), markup.attributedString());
    // Index 4 is the equals sign of x='1'. Both texts hold the very same value object, so the
    // copy's text still names nodes of the original tree and not of its own.
    EXPECT_EQ(copy->attributedString()->nodeValueAtIndex(4), markup.attributedString()->nodeValueAtIndex(4));
    // The innermost value is one object: a write through the original shows in the copy.
    markup.setInnermostIncompleteNode(markup.document());
    // The copy answers with the original's document, not with the one it owns. Code that changes
    // the innermost node of a markup must expect its copies to follow.
    EXPECT_EQ(copy->innermostIncompleteNode(), markup.document());
    // The texts are independent.
    copy->attributedString()->addForegroundColour(platform::Colour::black(), {0, 3});
    EXPECT_EQ(MarkupTest::colourMap(*markup.attributedString()).left(3), QStringLiteral("EEE"));
}

TEST_F(MarkupFacade, ANullTextIsAnInternalError)
{
    ModelTest::InternalErrors errors;
    QVXML markup;
    markup.initialiseAttributedStringWithString(QStringLiteral("<a/>"));
    // A null string, unlike an empty one, is refused: the error is reported and the text set
    // before stays in place.
    markup.initialiseAttributedStringWithString(QString());
    EXPECT_TRUE(errors.reported(QStringLiteral("string must be non-nil")));
    EXPECT_EQ(markup.attributedString()->string(), QStringLiteral("<a/>"));
}

TEST_F(MarkupFacade, MarkedUpTextOfSingleNodes)
{
    auto document = QVXMLDocument::documentWithXMLStringOptionsError(
        QStringLiteral("<r a='1' xmlns:p='u'><s xml:space='preserve'> t </s><!--c--><e>x</e></r>"), 0, nullptr);
    ASSERT_NE(document, nullptr);
    const auto r = document->rootElement();
    // The source has no white space between tags, so the children of r are s, the comment and e,
    // at 0, 1 and 2.
    const auto s = QVXMLNodeAs<QVXMLElement>(r->childAtIndex(0));
    const struct {
        const char* name;
        QVXMLNodePtr node;
        const char* text;
        const char* colours;
    } cases[] = {
        {"an attribute: name, equals sign and quoted value", r->attributeForName(QStringLiteral("a")), "a=\"1\"",
         "NNVVV"},
        {"a namespace", r->namespaceForPrefix(QStringLiteral("p")), "xmlns:p=\"u\"", "MMMMMMMMUUU"},
        {"a text whose element keeps spaces", s->childAtIndex(0), " t ", "TTT"},
        {"a comment", r->childAtIndex(1), "<!--c-->", "CCCCCCCC"},
        {"an element", r->childAtIndex(2), "<e>x</e>", "EEETEEEE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.node, nullptr);
        const std::optional<platform::AttributedString> marked = c.node->attributedXMLString();
        ASSERT_TRUE(marked);
        EXPECT_EQ(marked->string(), QString::fromUtf8(c.text));
        EXPECT_EQ(MarkupTest::colourMap(*marked), QString::fromUtf8(c.colours));
        // Its values point into the temporary document, which is gone.
        const auto value =
            marked->attributeAtIndex(QVXMLNodeAttributeName, 1).value<std::shared_ptr<QVXMLStringAttribute>>();
        ASSERT_NE(value, nullptr);
        // The value outlives the tree it was made for and then gives null, so callers must check
        // the node before using it.
        EXPECT_EQ(value->node(), nullptr);
    }
    const std::optional<platform::AttributedString> whole = QVXML::markedUpXMLStringForNode(*document);
    ASSERT_TRUE(whole);
    EXPECT_TRUE(whole->string().contains(QLatin1String("<e>x</e>")));
}

// White space a node holds as content (written as references) is shown, never re-read as
// layout; elements of element-only content are still indented.
TEST_F(MarkupFacade, TheTextOfANodeShowsItsWhiteSpaceContent)
{
    const struct {
        const char* name;
        const char* document;
        const char* xpath;
        // The expected text without the XML declaration before it and the line feed after it,
        // which are added in the comparison.
        const char* shown;
    } cases[] = {
        {"a line feed alone", "<r><d>&#10;</d></r>", "/r/d", "<d>&#10;</d>"},
        {"a space alone", "<r><f>&#32;</f></r>", "/r/f", "<f>&#32;</f>"},
        {"a line feed after an element", "<r><h>x<i/>&#10;</h></r>", "/r/h", "<h>x<i/>&#10;</h>"},
        {"white space at the ends of texts beside a comment", "<r><g>&#9;a b&#32;<!--c-->&#10;</g></r>", "/r/g",
         "<g>&#9;a b&#32;<!--c-->&#10;</g>"},
        {"a white-space text node on its own", "<r><d>&#10;</d></r>", "/r/d/text()", "<root>&#10;</root>"},
        {"element-only content is indented", "<r><a>x</a><b/></r>", "/r", "<r>\n    <a>x</a>\n    <b/>\n</r>"},
        {"a document with an internal subset", "<!DOCTYPE r [<!ENTITY e '>'>]><r><d>&#10;</d><d/></r>", "/",
         "<!DOCTYPE r [\n<!ENTITY e \">\">\n]>\n<r>\n    <d>&#10;</d>\n    <d/>\n</r>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto document =
            QVXMLDocument::documentWithXMLStringOptionsError(QString::fromUtf8(c.document), 0, nullptr);
        ASSERT_NE(document, nullptr);
        const std::optional<QVXMLNodeArray> nodes = document->nodesForXPathError(QString::fromUtf8(c.xpath), nullptr);
        // Each path must pick out exactly one node, as only the front one is compared.
        ASSERT_TRUE(nodes && nodes->size() == 1);
        // The node is written out as a document of its own. A lone text node cannot be the top of
        // one, so it comes inside an element named root.
        EXPECT_EQ(QVXML::documentXMLStringForNode(*nodes->front()).toStdString(),
                  std::string("<?xml version=\"1.0\"?>\n") + c.shown + "\n");
        EXPECT_TRUE(QVXML::markedUpXMLStringForNode(*nodes->front()));
    }
}

TEST_F(MarkupFacade, MarkupOfAFileReadThroughTheResourceCache)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("d.xml"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The two escaped bytes are é in UTF-8, the encoding XML assumes when none is declared. Nine
    // bytes thus become eight characters, with a single T in the colour map.
    file.write("<r>\xc3\xa9</r>");
    // Closing writes out what is still buffered; the read below goes by the path and would
    // otherwise miss it.
    file.close();

    platform::Error error;
    const std::unique_ptr<QVXML> markup =
        QVXML::XMLWithContentsOfURLBlockIfURLNotCachedError(platform::URL::fileURLWithPath(path), true, &error);
    ASSERT_NE(markup, nullptr);
    EXPECT_EQ(markup->attributedString()->string(), QStringLiteral("<r>é</r>"));
    EXPECT_EQ(MarkupTest::colourMap(*markup->attributedString()), QStringLiteral("EEETEEEE"));

    EXPECT_EQ(QVXML::XMLWithContentsOfURLBlockIfURLNotCachedError(
                  platform::URL::fileURLWithPath(folder.filePath(QStringLiteral("missing.xml"))), true, &error),
              nullptr);
    // A file that cannot be read gives no markup at all, unlike a text with a parse error, and the
    // reason is in `error`.
    EXPECT_FALSE(error.isNull());
}
