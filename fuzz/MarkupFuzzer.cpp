// The editor's main path: a text parsed into the node model and marked up, as a document and
// as a DTD, then parsed again as a document after an edit, with the previous tree handed to the
// parser as the editor does while the user types; and the platform tree a parsed document
// builds on first need, which must have the model's shape. Any crash, sanitizer report or
// internal error (a tree whose ranges leave the text, an exception out of the parser, a built
// tree out of step with the model) is a finding.
#include "FuzzSupport.h"

#include "QVXML/Markup/QVXML.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLElement.h"
#include "platform/URL.h"
#include "platform/xml/XMLNode.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Every model node has its platform node, at the same place among the same number of siblings.
void checkBuiltTree(const QVXMLAbstractNode& node)
{
    const auto& platformNode = node.NSXMLNode();
    const std::span<const QVXMLNodePtr> children = node.childNodes();
    if (!platformNode || (node.asElement() && platformNode->childCount() != children.size())) {
        std::fprintf(stderr, "built platform tree out of step with the model at %s\n", qPrintable(node.name()));
        std::abort();
    }
    for (size_t i = 0; i < children.size(); ++i) {
        checkBuiltTree(*children[i]);
        if (node.asElement() && platformNode->childAtIndex(i).get() != children[i]->NSXMLNode().get()) {
            std::fprintf(stderr, "built platform child %zu out of place under %s\n", i, qPrintable(node.name()));
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    QuorvelFuzz::initialise(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QuorvelFuzz::textOf(data, size);
    static const platform::URL documentURL = platform::URL::URLWithString(QuorvelFuzz::fixtureURLString("fuzz.xml"));
    static const platform::URL DTDURL = platform::URL::URLWithString(QuorvelFuzz::fixtureURLString("fuzz.dtd"));

    QVXML document;
    document.markupURLSupplementalDTDVersionVersionCheck(text, documentURL, nullptr, 1, nullptr);
    // An edit in the middle of the text, recorded in the tree's edit log as the editor does:
    // the next parse starts from the tree of this one.
    QString edited = text;
    if (!text.isEmpty()) {
        const qsizetype at = text.size() / 2;
        edited.remove(at, 1);
        if (const QVXMLRef<QVXMLDocument> tree = document.document())
            tree->addRangeAdjustment(QVMakeRange(quint64(at), -1));
    }
    document.markupURLSupplementalDTDVersionVersionCheck(edited, documentURL, nullptr, 2, nullptr);
    if (const QVXMLRef<QVXMLDocument> tree = document.document()) {
        if (const auto root = tree->rootElement())
            checkBuiltTree(*root);
    }

    QVXML DTD;
    DTD.markupURLSupplementalDTDVersionVersionCheck(text, DTDURL, nullptr, 1, nullptr);

    QuorvelFuzz::finishInput();
    return 0;
}
