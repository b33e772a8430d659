#include "ModelTestSupport.h"

#include "QVXML/Model/QVXMLDTD.h"

namespace {

const char* const Sample = "<?xml version='1.0'?>"
                           "<!DOCTYPE r [<!ENTITY e 'v'><!-- note -->]>"
                           "<r xmlns='urn:d' a='1' xmlns:p='urn:p'><s/><t>text</t></r>"
                           "<?pi last?>";

// What a walk visits: names, or the kind label of nameless nodes.
QStringList walk(QVXMLNodePtr node, QVXMLNodePtr (QVXMLNode::*step)() const)
{
    QStringList visited;
    for (int guard = 0; node && guard < 100; ++guard, node = ((*node).*step)())
        visited << (node->name().isEmpty() ? node->kindLabel() : node->name());
    return visited;
}

// A document with its XML declaration as the parser leaves it: outside the tree, tied to
// the document through the class map.
QVXMLRef<QVXMLDocument> sampleWithDeclaration()
{
    auto document = ModelTest::parse(Sample);
    auto declaration = QVXMLAbstractNode::processingInstructionWithNameStringValue("xml", "version='1.0'");
    document->setXMLProcessingInstruction(declaration);
    QVXMLNode::setDocumentForProcessingInstruction(document.get(), declaration.get());
    return document;
}

}  // namespace

TEST(QVXMLNavigation, DocumentOrderWalksEnd)
{
    auto document = sampleWithDeclaration();
    EXPECT_EQ(walk(document, &QVXMLNode::nextNode), (QStringList{"Document", "r", "s", "t", "Text", "pi"}));
    // Namespaces and attributes in text order after their element (ranges give the order);
    // the XML declaration before the first child; a processing instruction at the end of
    // the document ends the walk.
    auto root = document->rootElement();
    const auto attributes = root->attributeNodes();
    const auto namespaces = root->namespaceNodes();
    namespaces[0]->setRange(platform::Range{3, 13});
    attributes[0]->setRange(platform::Range{17, 5});
    namespaces[1]->setRange(platform::Range{23, 15});
    EXPECT_EQ(walk(document, &QVXMLNode::nextNodeIncludingNamespacesAndAttributes),
              (QStringList{"Document", "xml", "r", "None", "a", "p", "s", "t", "Text", "pi"}));
    EXPECT_EQ(walk(root->childAtIndex(1)->childAtIndex(0), &QVXMLNode::previousNodeIncludingNamespacesAndAttributes),
              (QStringList{"Text", "t", "s", "p", "a", "None", "r", "Document"}));
    EXPECT_EQ(QVXMLNode::lastNodeOf(document)->name(), QStringLiteral("pi"));
}

TEST(QVXMLNavigation, IndexPathsOfTheOutline)
{
    auto document = sampleWithDeclaration();
    auto root = document->rootElement();
    auto DTD = document->DTD();
    // The outline shows the declaration, the DTD, then the children.
    EXPECT_EQ(document->allChildCount(), 4u);
    EXPECT_EQ(document->objectInAllChildrenAtIndex(1), DTD);
    EXPECT_EQ(*root->indexPath(), (QVXMLIndexPath{0, 2}));
    EXPECT_EQ(*DTD->indexPath(), (QVXMLIndexPath{0, 1}));
    EXPECT_EQ(*DTD->childAtIndex(1)->indexPath(), (QVXMLIndexPath{0, 1, 1}));  // the comment
    EXPECT_EQ(*document->XMLProcessingInstruction()->indexPath(), (QVXMLIndexPath{0, 0}));
    EXPECT_EQ(root->attributeForName("a")->indexPath(), root->indexPath());
    EXPECT_EQ(*document->indexPathForDocumentTree(), QVXMLIndexPath());

    // Every node is found again from the document by its path in the document tree.
    std::vector<QVXMLNodePtr> nodes{document->XMLProcessingInstruction(), DTD, DTD->childAtIndex(0), root,
                                    root->childAtIndex(1)->childAtIndex(0), document->childAtIndex(1)};
    for (const QVXMLNodePtr& node : nodes) {
        SCOPED_TRACE(node->kindLabel().toStdString());
        EXPECT_EQ(document->nodeAtDocumentIndexPath(*node->indexPathForDocumentTree()), node);
    }
    EXPECT_EQ(document->nodeAtDocumentIndexPath({4}), nullptr);
    document->removeObjectFromAllChildrenAtIndex(1);  // the DTD
    EXPECT_EQ(document->DTD(), nullptr);
    EXPECT_EQ(document->objectInAllChildrenAtIndex(1), root);

    // A pseudo-attribute of a processing instruction has no parent and no path.
    auto pseudo = QVXMLAbstractNode::attributeWithNameStringValue("version", "1.0");
    document->XMLProcessingInstruction()->setAttributes(QVXMLNodeArray{pseudo});
    EXPECT_FALSE(pseudo->indexPath());
    EXPECT_EQ(document->XMLProcessingInstruction()->attributes()->size(), 1u);
    // None, none of them and several in their order stay apart.
    const auto encoding = QVXMLAbstractNode::attributeWithNameStringValue("encoding", "UTF-8");
    for (const QVXMLNodeArray& pseudos : {QVXMLNodeArray{}, QVXMLNodeArray{pseudo, encoding}}) {
        document->XMLProcessingInstruction()->setAttributes(pseudos);
        EXPECT_EQ(document->XMLProcessingInstruction()->attributes(), std::optional<QVXMLNodeArray>(pseudos));
    }
    document->XMLProcessingInstruction()->setAttributes(std::nullopt);
    EXPECT_FALSE(document->XMLProcessingInstruction()->attributes());
}

TEST(QVXMLNavigation, DetachAndAncestors)
{
    auto document = ModelTest::parse(Sample);
    auto root = document->rootElement();
    auto s = root->childAtIndex(0);
    EXPECT_TRUE(root->isAncestorOf(s.get()));
    EXPECT_TRUE(s->isAncestorOf(s.get()));
    EXPECT_FALSE(s->isAncestorOf(root.get()));
    EXPECT_EQ(s->rootDocument(), document);
    s->detach();
    EXPECT_EQ(s->parent(), nullptr);
    EXPECT_EQ(s->rootDocument(), nullptr);
    EXPECT_EQ(root->childCount(), 1u);
    EXPECT_EQ(root->NSXMLNode()->childCount(), 1u);
    root->attributeForName("a")->detach();
    EXPECT_EQ(root->attributeForName("a"), nullptr);
    EXPECT_FALSE(root->XMLString().contains(QLatin1String("a=")));

    // A node keeps working after its document is gone.
    document.reset();
    EXPECT_EQ(root->parent(), nullptr);
    EXPECT_EQ(root->childAtIndex(0)->name(), QStringLiteral("t"));
}

TEST(QVXMLNavigationDeathTest, ChildOperationsOfALeafEndTheProcess)
{
    auto comment = QVXMLAbstractNode::commentWithStringValue(QStringLiteral("c"));
    EXPECT_EQ(comment->childCount(), 0u);
    EXPECT_FALSE(comment->children());
    EXPECT_DEATH(comment->childAtIndex(0), "Override me \\(node kind is 6\\)!");
}
