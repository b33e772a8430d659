// DTD validation in steps: the same problems, in the same order, with the same answer as
// libxml2's own xmlValidateDocument on the same tree; and a stop request of the thread ends
// a validation early (answering false), while a scope that never asks changes nothing.
#include "platform/libxml/DTDValidator.h"
#include "platform/libxml/SilentReader.h"
#include "platform/libxml/ValidationStop.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <cstdarg>
#include <string>
#include <vector>

namespace {

using platform::libxml::DTDValidator;
using platform::libxml::SilentReader;
using platform::libxml::ValidationStop;

using Problems = std::vector<std::string>;

void collect(void* context, const char* message, ...)
{
    char text[1024];
    va_list arguments;
    va_start(arguments, message);
    std::vsnprintf(text, sizeof text, message, arguments);
    va_end(arguments);
    static_cast<Problems*>(context)->push_back(text);
}

struct Outcome {
    bool valid = false;
    Problems problems;
};

// The tree as the DTD grammar reads it (the DTD's attribute defaults, the external subset).
platform::libxml::OwnedTree read(const QByteArray& bytes, const QByteArray& URL)
{
    return SilentReader::read(bytes, URL, XML_PARSE_DTDATTR);
}

Outcome stock(const QByteArray& bytes, const QByteArray& URL)
{
    Outcome outcome;
    const auto tree = read(bytes, URL);
    xmlValidCtxtPtr context = xmlNewValidCtxt();
    context->userData = &outcome.problems;
    context->error = collect;
    context->warning = collect;
    outcome.valid = xmlValidateDocument(context, tree.get()) == 1;
    xmlFreeValidCtxt(context);
    return outcome;
}

Outcome stepped(const QByteArray& bytes, const QByteArray& URL)
{
    Outcome outcome;
    const auto tree = read(bytes, URL);
    outcome.valid = DTDValidator::validate(tree.get(), &outcome.problems, collect, collect);
    return outcome;
}

// The problems in the walk's order; the unknown references found last come in the order of
// libxml2's hash table of references (seeded per process), so those are sorted.
Problems inOrder(Problems problems)
{
    const auto references = std::stable_partition(problems.begin(), problems.end(), [](const std::string& p) {
        return p.find("references an unknown ID") == std::string::npos;
    });
    std::sort(references, problems.end());
    return problems;
}

const char* const Subset = "<!DOCTYPE r [\n"
                           "<!ELEMENT r (t, p*)>\n"
                           "<!ATTLIST r xmlns CDATA #FIXED 'urn:r' n CDATA #REQUIRED>\n"
                           "<!ELEMENT t (#PCDATA)>\n"
                           "<!ELEMENT p (#PCDATA|b)*>\n"
                           "<!ATTLIST p id ID #IMPLIED ref IDREF #IMPLIED refs IDREFS #IMPLIED k (a|b) 'a'>\n"
                           "<!ELEMENT b EMPTY>\n"
                           "<!ENTITY e '<b/>'>\n"
                           "]>\n";

TEST(DTDValidator, ValidatesInStepsAsLibxml2DoesWhole)
{
    struct Case {
        const char* name;
        QByteArray text;
    };
    const QByteArray subset(Subset);
    const Case cases[] = {
        {"valid", subset + "<r xmlns='urn:r' n='1'><t>x</t><p id='a' ref='a'>y<b/>&e;</p></r>"},
        {"undeclared and misplaced elements", subset + "<r xmlns='urn:r' n='1'><p/><t>x<q/></t><z/></r>"},
        {"attributes", subset + "<r n='1' xmlns='urn:other'><t/><p k='c' zz='1'/><b id='x'/></r>"},
        {"a required attribute missing", subset + "<r><t/></r>"},
        {"IDs and references", subset + "<r n='1'><t/><p id='a'/><p id='a' ref='nope' refs='a b c'/></r>"},
        {"the wrong root", subset + "<t>x</t>"},
        {"no DTD", "<r><t/></r>"},
        {"deep and wide", subset + "<r n='1'><t/>" + QByteArray("<p><b/>x<q/></p>").repeated(700) + "</r>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome whole = stock(c.text, "file:///tmp/case.xml");
        const Outcome steps = stepped(c.text, "file:///tmp/case.xml");
        EXPECT_EQ(steps.valid, whole.valid);
        EXPECT_EQ(inOrder(steps.problems), inOrder(whole.problems));
    }

    // An external subset read with the document (a local file: no test reads the network).
    QTemporaryDir folder;
    QFile dtd(folder.filePath(QStringLiteral("r.dtd")));
    ASSERT_TRUE(dtd.open(QIODevice::WriteOnly));
    dtd.write("<!ELEMENT r (t)>\n<!ELEMENT t (#PCDATA)>\n<!ATTLIST t id ID #REQUIRED>\n");
    dtd.close();
    const QByteArray URL = QUrl::fromLocalFile(folder.filePath(QStringLiteral("d.xml"))).toEncoded();
    const QByteArray external = "<!DOCTYPE r SYSTEM 'r.dtd'><r><t/><u/></r>";
    EXPECT_EQ(inOrder(stepped(external, URL).problems), inOrder(stock(external, URL).problems));
    EXPECT_FALSE(stock(external, URL).problems.empty());
}

TEST(DTDValidator, AStopRequestEndsTheValidationEarly)
{
    const QByteArray text = QByteArray(Subset) + "<r n='1'><t/>" + QByteArray("<p><q/></p>").repeated(5000) + "</r>";
    const Outcome whole = stepped(text, "file:///tmp/case.xml");
    ASSERT_GT(whole.problems.size(), 5000u);
    {
        // A scope that never asks to stop changes nothing.
        const ValidationStop never([] { return false; });
        const Outcome kept = stepped(text, "file:///tmp/case.xml");
        EXPECT_EQ(kept.problems, whole.problems);
    }
    int asked = 0;
    const ValidationStop soon([&asked] { return ++asked >= 3; });
    const Outcome stopped = stepped(text, "file:///tmp/case.xml");
    EXPECT_FALSE(stopped.valid);
    EXPECT_EQ(asked, 3);
    EXPECT_LT(stopped.problems.size(), whole.problems.size() / 4);
    {
        // The innermost scope answers; the outer one is back when it ends.
        const ValidationStop inner([] { return false; });
        EXPECT_FALSE(ValidationStop::requested());
    }
    EXPECT_TRUE(ValidationStop::requested());
}

}  // namespace
