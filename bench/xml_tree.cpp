// Measures the platform XML tree against libxml2's own command-line parser.
//
//   xml_tree [file.xml] [--size MB] [--build-only]
//
// --build-only runs only the node-by-node build, in this process (for a profiler).
// Without a file, a document of --size megabytes (default 50) is generated in a temporary
// folder. Every measurement runs in a child process of its own, so that each peak memory
// figure is that step's alone. Reported:
// - `xmllint --noout` on the file (run as a child process): time and peak memory;
// - libxml2's parse in this process (the same work as xmllint, for reference);
// - a platform document from the file's bytes, then with a wrapper made for every node;
// - the tree built node by node through the platform API, as the node model's parser does
//   (parentless nodes made and inserted one by one from libxml2's SAX events);
// - the bytes each wrapper takes, and positions over a parent with 100,000 and 200,000
//   children (linear when `index` is amortised O(1)).
#include "BenchSupport.h"

#include "platform/xml/XMLDTDNode.h"
#include "platform/xml/XMLDocument.h"
#include "platform/xml/XMLElement.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <libxml/SAX2.h>
#include <libxml/parser.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace platform;

namespace {

using QuorvelBench::now;

struct Measure : QuorvelBench::ProcessMeasure {
    double extra = 0; // a step's own figure (node count, bytes per node)
};

// Runs `step` in a child process; the child reports its time, peak memory and figure.
Measure isolated(const std::function<double(double& extra)>& step)
{
    return QuorvelBench::isolated<Measure>([&](Measure& m) {
        m.seconds = step(m.extra);
        m.ok = true;
    });
}

// A document of about `megabytes` MB: records with attributes, text, a namespaced child,
// comments and a little mixed content, three to four levels deep.
std::string generate(const QString& folder, int megabytes)
{
    const std::string path = (folder + QStringLiteral("/generated.xml")).toStdString();
    FILE* out = std::fopen(path.c_str(), "w");
    std::fputs("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<catalog xmlns:d=\"urn:data\" version=\"2\">\n", out);
    const long target = long(megabytes) * 1024 * 1024;
    for (long i = 0; std::ftell(out) < target; ++i) {
        std::fprintf(out,
                     "  <record id=\"r%ld\" type=\"%s\" d:checked=\"true\">\n"
                     "    <name>Record number %ld</name>\n"
                     "    <d:value unit=\"mm\">%ld.%02ld</d:value>\n"
                     "    <note xml:lang=\"en\">Some <b>mixed</b> text about item %ld &amp; friends.</note>\n"
                     "    <!-- checked -->\n"
                     "  </record>\n",
                     i, i % 3 ? "plain" : "special", i, i * 7, i % 100, i);
    }
    std::fputs("</catalog>\n", out);
    std::fclose(out);
    return path;
}

QByteArray readAll(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Makes a wrapper for every node below `root` (children, attributes, namespaces) and
// answers how many there are; `bytes` receives what the allocator holds for them.
size_t wrapAll(XMLNode* root, size_t& bytes)
{
    size_t count = 0;
    std::vector<XMLRef<XMLNode>> work{XMLRef<XMLNode>(root)};
    // Wrappers come from the small-object pool: a block of the wrapper's size rounded to 8 bytes.
    auto account = [&](XMLNode* node) {
        ++count;
        const size_t size = node->asElement() ? sizeof(XMLElement) : sizeof(XMLNode);
        bytes += (size + 7) / 8 * 8;
    };
    while (!work.empty()) {
        XMLRef<XMLNode> node = std::move(work.back());
        work.pop_back();
        account(node.get());
        if (XMLElement* e = node->asElement()) {
            for (const XMLRef<XMLNode>& a : e->attributes())
                account(a.get());
            for (const XMLRef<XMLNode>& n : e->namespaces())
                account(n.get());
        }
        for (XMLRef<XMLNode>& child : node->children())
            work.push_back(std::move(child));
    }
    return count;
}

// The parser's way: SAX events make parentless nodes that are inserted one by one.
struct Builder {
    XMLRef<XMLDocument> document = XMLDocument::documentWithRootElement(nullptr);
    std::vector<XMLNode*> open;
    QString pendingText;

    XMLNode* parent() { return open.empty() ? static_cast<XMLNode*>(document.get()) : open.back(); }
    void append(XMLNode* parentNode, XMLNode* child)
    {
        if (XMLElement* e = parentNode->asElement())
            e->insertChildAtIndex(child, e->childCount());
        else
            document->insertChildAtIndex(child, document->childCount());
    }
    void flush()
    {
        if (pendingText.isEmpty())
            return;
        XMLRef<XMLNode> text = XMLNode::nodeWithKindOptions(XMLNodeKind::Text);
        text->setStringValue(pendingText);
        append(parent(), text.get());
        pendingText.clear();
    }
    static Builder* self(void* context) { return static_cast<Builder*>(static_cast<xmlParserCtxt*>(context)->_private); }
    static void startElement(void* context, const xmlChar* name, const xmlChar** atts)
    {
        Builder* b = self(context);
        b->flush();
        XMLRef<XMLElement> element = XMLElement::elementWithName(QString::fromUtf8(reinterpret_cast<const char*>(name)));
        for (int i = 0; atts && atts[i]; i += 2) {
            const QString attName = QString::fromUtf8(reinterpret_cast<const char*>(atts[i]));
            const QString value = QString::fromUtf8(reinterpret_cast<const char*>(atts[i + 1]));
            const bool isNamespace = attName == QLatin1String("xmlns") || attName.startsWith(QLatin1String("xmlns:"));
            XMLRef<XMLNode> node = XMLNode::nodeWithKindOptions(isNamespace ? XMLNodeKind::Namespace : XMLNodeKind::Attribute);
            node->setName(isNamespace ? XMLNode::localNameForName(attName.mid(5)) : attName);
            node->setStringValue(value);
            if (isNamespace)
                element->addNamespace(node.get());
            else
                element->addAttribute(node.get());
        }
        b->append(b->parent(), element.get());
        b->open.push_back(element.get());
    }
    static void endElement(void* context, const xmlChar*)
    {
        Builder* b = self(context);
        b->flush();
        b->open.pop_back();
    }
    static void characters(void* context, const xmlChar* ch, int length)
    {
        self(context)->pendingText += QString::fromUtf8(reinterpret_cast<const char*>(ch), length);
    }
    static void comment(void* context, const xmlChar* value)
    {
        Builder* b = self(context);
        b->flush();
        XMLRef<XMLNode> node = XMLNode::nodeWithKindOptions(XMLNodeKind::Comment);
        node->setStringValue(QString::fromUtf8(reinterpret_cast<const char*>(value)));
        b->append(b->parent(), node.get());
    }
};

// Builds the tree and answers the seconds it took; `freeSeconds` receives the time its
// destruction took.
double buildNodeByNode(const QByteArray& data, double& freeSeconds)
{
    const double start = now();
    // The SAX1 element events (libxml2 2.9.14 sends them only to a handler set up as SAX1).
    xmlSAXHandler sax;
    xmlSAXVersion(&sax, 1);
    sax.startElement = Builder::startElement;
    sax.endElement = Builder::endElement;
    sax.characters = Builder::characters;
    sax.ignorableWhitespace = Builder::characters;
    sax.cdataBlock = Builder::characters;
    sax.comment = Builder::comment;
    sax.processingInstruction = nullptr;
    sax.reference = nullptr;
    Builder builder;
    xmlParserCtxt* context = xmlCreatePushParserCtxt(&sax, nullptr, nullptr, 0, nullptr);
    context->_private = &builder;
    xmlCtxtUseOptions(context, XML_PARSE_NONET | XML_PARSE_HUGE);
    xmlParseChunk(context, data.constData(), int(data.size()), 1);
    xmlFreeDoc(context->myDoc); // the empty document libxml2's start-document event made
    xmlFreeParserCtxt(context);
    const bool built = builder.document->rootElement() && builder.document->rootElement()->childCount() > 0;
    const double seconds = now() - start;
    const double freeing = now();
    builder.document.reset();
    freeSeconds = now() - freeing;
    return built ? seconds : -1;
}

// Seconds to ask every child of a parent with `count` children its index, walking by position.
double indexWalk(int count)
{
    XMLRef<XMLElement> parent = XMLElement::elementWithName("p");
    for (int i = 0; i < count; ++i)
        parent->insertChildAtIndex(XMLElement::elementWithName("c").get(), quint64(i));
    parent->insertChildAtIndex(XMLElement::elementWithName("first").get(), 0); // numbering now stale
    const double start = now();
    quint64 sum = 0;
    for (quint64 i = 0; i < parent->childCount(); ++i)
        sum += parent->childAtIndex(i)->index();
    const double seconds = now() - start;
    return sum == quint64(count) * (count + 1) / 2 ? seconds : -1;
}

// Seconds to build a chain of `depth` nested elements, each inserted into the last.
double deepChain(int depth)
{
    XMLRef<XMLElement> root = XMLElement::elementWithName("r");
    XMLRef<XMLDocument> doc = XMLDocument::documentWithRootElement(root.get());
    const double start = now();
    XMLElement* parent = root.get();
    for (int i = 0; i < depth; ++i) {
        XMLRef<XMLElement> e = XMLElement::elementWithName("e");
        parent->insertChildAtIndex(e.get(), 0);
        parent = e.get();
    }
    return now() - start;
}

void row(const char* label, const QuorvelBench::ProcessMeasure& m, double reference)
{
    if (!m.ok) {
        std::printf("%-44s failed\n", label);
        return;
    }
    std::printf("%-44s %7.3f s  peak %7.1f MB", label, m.seconds, m.peakMB);
    if (reference > 0)
        std::printf("   x%.2f of xmllint", m.seconds / reference);
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv)
{
    std::string path;
    int megabytes = 50;
    bool buildOnly = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc)
            megabytes = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--build-only") == 0)
            buildOnly = true;
        else
            path = argv[i];
    }
    xmlInitParser();
    QTemporaryDir folder;
    if (path.empty())
        path = generate(folder.path(), megabytes);
    std::printf("file: %s (%.1f MB)\n", path.c_str(), double(QFile(QString::fromStdString(path)).size()) / 1048576.0);
    if (buildOnly) {
        double freeSeconds = 0;
        const double seconds = buildNodeByNode(readAll(path), freeSeconds);
        std::printf("built node by node in %.3f s, freed in %.3f s\n", seconds, freeSeconds);
        return 0;
    }

    const QuorvelBench::ProcessMeasure lint = QuorvelBench::xmllintNoout(QString::fromStdString(path));
    row("xmllint --noout (child process)", lint, 0);
    const double reference = lint.ok ? lint.seconds : 0;

    row("libxml2 parse in this process", isolated([&](double&) {
            const QByteArray data = readAll(path);
            const double start = now();
            xmlDoc* doc = xmlReadMemory(data.constData(), int(data.size()), nullptr, nullptr, XML_PARSE_NONET | XML_PARSE_HUGE);
            const double seconds = now() - start;
            xmlFreeDoc(doc);
            return seconds;
        }), reference);

    row("platform document from bytes", isolated([&](double&) {
            const QByteArray data = readAll(path);
            const double start = now();
            Error error;
            XMLRef<XMLDocument> doc = XMLDocument::documentWithDataOptionsError(data, 0, &error);
            return doc ? now() - start : -1;
        }), reference);

    const Measure wrapped = isolated([&](double& bytesPerNode) {
        const QByteArray data = readAll(path);
        const double start = now();
        Error error;
        XMLRef<XMLDocument> doc = XMLDocument::documentWithDataOptionsError(data, 0, &error);
        size_t bytes = 0;
        const size_t nodes = wrapAll(doc.get(), bytes);
        bytesPerNode = double(bytes) / double(nodes);
        std::printf("  (%zu nodes wrapped)\n", nodes);
        std::fflush(stdout);
        return now() - start;
    });
    row("platform document, every node wrapped", wrapped, reference);

    const Measure built = isolated([&](double& freeSeconds) { return buildNodeByNode(readAll(path), freeSeconds); });
    row("built node by node (the parser's way)", built, reference);
    if (built.ok)
        std::printf("  (that tree freed in %.3f s)\n", built.extra);

    std::printf("\nwrapper size: XMLNode %zu bytes, XMLElement %zu, XMLDocument %zu, XMLDTDNode %zu\n",
                sizeof(XMLNode), sizeof(XMLElement), sizeof(XMLDocument), sizeof(XMLDTDNode));
    if (wrapped.ok)
        std::printf("pooled bytes per wrapped node (averaged over the file): %.1f bytes\n", wrapped.extra);

    const double small = indexWalk(100000);
    const double large = indexWalk(200000);
    const double larger = indexWalk(400000);
    std::printf("positions and indexes of every child, by number of siblings: 100,000 %.1f ms, 200,000 %.1f ms, "
                "400,000 %.1f ms (linear: x2 per step)\n",
                small * 1000, large * 1000, larger * 1000);
    std::printf("nested elements built one inside the other: 25,000 deep %.1f ms, 50,000 deep %.1f ms, "
                "100,000 deep %.1f ms (linear: x2 per step)\n",
                deepChain(25000) * 1000, deepChain(50000) * 1000, deepChain(100000) * 1000);
    return 0;
}
