// Memory of the document model: a generated document is parsed into a platform tree, the
// model is built over it (QVXMLDocument::documentWithNSXMLDocument), and the heap bytes each
// step adds are reported per node and against the document's size (goal: platform tree and
// model together at most 8 times the document's bytes). With --lean, the editor's parse
// instead: a model of lean nodes, and the platform tree it builds the first time something
// needs it (time and bytes). One or the other per process: freed pool blocks are reused.
//
//   model_memory [megabytes] [--lean]   (default 20)
#include "BenchSupport.h"

#include "QVXML/Model/QVXMLDTD.h"
#include "QVXML/Model/QVXMLLeanTree.h"
#include "QVXML/Parser/QVParser.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLElement.h"
#include "QVXML/Model/QVXMLTextNode.h"
#include "platform/xml/XMLDocument.h"
#include "platform/xml/XMLElement.h"

#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <malloc.h>

namespace {

qint64 heapBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<qint64>(info.uordblks + info.hblkhd);
}

// Every model node of the document: elements, texts, comments, attributes, namespaces.
qint64 countNodes(const QVXMLNode& node)
{
    qint64 count = 1;
    if (const auto* element = dynamic_cast<const QVXMLAbstractElement*>(&node)) {
        for (const QVXMLNodeList* list : {element->namespacesInternalAPI(), element->attributesInternalAPI()})
            count += list ? static_cast<qint64>(list->size()) : 0;
    }
    for (const QVXMLNodePtr& child : node.children().value_or(QVXMLNodeArray()))
        count += countNodes(*child);
    return count;
}

// Makes the platform wrapper of every node (they stay with their libxml2 objects).
void touchWrappers(const platform::XMLNode& node)
{
    if (const auto* element = node.asElement()) {
        element->namespaces();
        element->attributes();
    }
    for (const auto& child : node.children())
        touchWrappers(*child);
}

double now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The editor's parse of the same text, and the platform tree built on the first need.
void leanParse(const QByteArray& bytes)
{
    const QString text = QString::fromUtf8(bytes);
    const double documentBytes = static_cast<double>(bytes.size());
    const qint64 before = heapBytes();
    std::unique_ptr<QVParser> parser = QVParser::create(nullptr, platform::URL(), 1, nullptr);
    const QVXMLDocumentKind kind = QVXMLDocumentKindXML;
    parser->parseAsDocumentKindOptions(text, &kind, 0);
    const QVXMLRef<QVXMLDocument> document = parser->document();
    parser.reset();
    const qint64 afterParse = heapBytes();
    const quint64 builds = QVXMLLeanTree::buildCount();
    const double start = now();
    document->NSXMLNode();
    const double seconds = now() - start;
    const qint64 afterBuild = heapBytes();
    std::printf("parsed model (lean)   %.1f MB, %.2fx the document (platform trees built: %llu)\n",
                (afterParse - before) / 1048576.0, (afterParse - before) / documentBytes,
                static_cast<unsigned long long>(builds));
    std::printf("platform tree built   on first need in %.3f s: %.1f MB, %.2fx the document\n", seconds,
                (afterBuild - afterParse) / 1048576.0, (afterBuild - afterParse) / documentBytes);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 20;
    const QByteArray text = QuorvelBench::generatedDocument(megabytes * 1024 * 1024);
    if (argc > 2 && QByteArray(argv[2]) == "--lean") {
        leanParse(text);
        return 0;
    }

    const qint64 before = heapBytes();
    platform::Error error;
    auto platformDocument = platform::XMLDocument::documentWithDataOptionsError(text, 0, &error);
    if (!platformDocument) {
        std::fprintf(stderr, "parse failed: %s\n", qPrintable(error.description()));
        return 1;
    }
    const qint64 afterParse = heapBytes();
    touchWrappers(*platformDocument);
    const qint64 afterPlatform = heapBytes();
    std::printf("platform wrappers     %.1f MB\n", (afterPlatform - afterParse) / 1048576.0);
    auto model = QVXMLDocument::documentWithNSXMLDocument(platform::XMLRef<platform::XMLNode>(platformDocument));
    const qint64 afterModel = heapBytes();
    const qint64 nodes = countNodes(*model);

    const double documentBytes = static_cast<double>(text.size());
    const double platformBytes = static_cast<double>(afterPlatform - before);
    const double modelBytes = static_cast<double>(afterModel - afterPlatform);
    std::printf("document              %.1f MB, %lld model nodes (attributes and namespaces included)\n",
                documentBytes / 1048576.0, static_cast<long long>(nodes));
    std::printf("platform tree         %.1f MB, %.1f bytes per node, %.2fx the document\n", platformBytes / 1048576.0,
                platformBytes / nodes, platformBytes / documentBytes);
    std::printf("model                 %.1f MB, %.1f bytes per node, %.2fx the document\n", modelBytes / 1048576.0,
                modelBytes / nodes, modelBytes / documentBytes);
    std::printf("platform tree + model %.2fx the document (goal: at most 8x)\n",
                (platformBytes + modelBytes) / documentBytes);
    std::printf("object sizes          QVXMLNode %zu, QVXMLTextNode %zu, QVXMLElement %zu bytes "
                "(plus 16 bytes of shared-pointer count each)\n",
                sizeof(QVXMLNode), sizeof(QVXMLTextNode), sizeof(QVXMLElement));
    return 0;
}
