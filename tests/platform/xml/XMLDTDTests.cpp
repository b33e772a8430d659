/*
 * Checks DTD declarations as single nodes and as children of a DTD: how they are read from text,
 * changed by setters, made from libxml2 constants, and written back. Most node tests share one
 * pattern: make a declaration, compare its properties and its XMLString with expected text, then
 * parse that text again and expect an equal node. The DTD tests insert, remove and replace
 * declarations by index and load whole DTDs from bytes, paths and file URLs. Inputs that are no
 * declaration must give a null reference, and failed loads must also fill in an Error.
 */
#include "XMLTestSupport.h"

#include <QTemporaryDir>

#include <libxml/tree.h>

using namespace platform;
using namespace XMLTest;

TEST(XMLDTDNode, DeclarationsFromText)
{
    // One row holds a declaration's text and what its node must report. For an attribute, name is
    // the attribute and elementName its element, so ATTLIST a x gives x and a; for an element both
    // are the same. The value is the decoded one: the entity text v&#60; reads as v< but is
    // written back as v&#60;. The xml column shows the normal form, with single quotes turned into
    // double ones and spaces dropped from content models.
    struct Case {
        const char* text;
        XMLNodeKind kind;
        XMLDTDNodeKind dtdKind;
        const char* name;
        const char* elementName; // null: none
        const char* value;
        const char* publicID;    // null: none
        const char* systemID;
        const char* notation;
        const char* enumerations; // joined by '|'; null: none
        const char* xml;          // written back
    } cases[] = {
        {"<!ELEMENT a (b|c)*>", XMLNodeKind::ElementDeclaration, XMLDTDNodeKind::ElementContent, "a", "a", "(b|c)*",
         nullptr, nullptr, nullptr, nullptr, "<!ELEMENT a (b|c)*>"},
        {"<!ELEMENT a (#PCDATA|b)*>", XMLNodeKind::ElementDeclaration, XMLDTDNodeKind::MixedElement, "a", "a",
         "(#PCDATA|b)*", nullptr, nullptr, nullptr, nullptr, "<!ELEMENT a (#PCDATA|b)*>"},
        {"<!ELEMENT x:a ((b , c?)+ | d)>", XMLNodeKind::ElementDeclaration, XMLDTDNodeKind::ElementContent, "x:a",
         "x:a", "((b,c?)+|d)", nullptr, nullptr, nullptr, nullptr, "<!ELEMENT x:a ((b,c?)+|d)>"},
        {"<!ELEMENT e EMPTY>", XMLNodeKind::ElementDeclaration, XMLDTDNodeKind::EmptyElement, "e", "e", "EMPTY",
         nullptr, nullptr, nullptr, nullptr, "<!ELEMENT e EMPTY>"},
        {"<!ATTLIST a x CDATA #IMPLIED>", XMLNodeKind::AttributeDeclaration, XMLDTDNodeKind::CDATAAttribute, "x", "a",
         "", nullptr, nullptr, nullptr, nullptr, "<!ATTLIST a x CDATA #IMPLIED>"},
        {"<!ATTLIST a y (p|q) 'p' z ID #REQUIRED>", XMLNodeKind::AttributeDeclaration,
         XMLDTDNodeKind::EnumerationAttribute, "y", "a", "p", nullptr, nullptr, nullptr, "p|q",
         "<!ATTLIST a y (p|q) \"p\">"},
        {"<!ATTLIST a n NOTATION (gif) #FIXED \"gif\">", XMLNodeKind::AttributeDeclaration,
         XMLDTDNodeKind::NotationAttribute, "n", "a", "gif", nullptr, nullptr, nullptr, "gif",
         "<!ATTLIST a n NOTATION (gif) #FIXED \"gif\">"},
        {"<!ENTITY e \"v&#60;\">", XMLNodeKind::EntityDeclaration, XMLDTDNodeKind::GeneralEntity, "e", nullptr, "v<",
         nullptr, nullptr, nullptr, nullptr, "<!ENTITY e \"v&#60;\">"},
        {"<!ENTITY % p 'x'>", XMLNodeKind::EntityDeclaration, XMLDTDNodeKind::ParameterEntity, "p", nullptr, "x",
         nullptr, nullptr, nullptr, nullptr, "<!ENTITY % p \"x\">"},
        {"<!ENTITY f PUBLIC '-//X//EN' 'f.xml'>", XMLNodeKind::EntityDeclaration, XMLDTDNodeKind::ParsedEntity, "f",
         nullptr, "", "-//X//EN", "f.xml", nullptr, nullptr, "<!ENTITY f PUBLIC \"-//X//EN\" \"f.xml\">"},
        {"<!ENTITY u SYSTEM 'u.gif' NDATA gif>", XMLNodeKind::EntityDeclaration, XMLDTDNodeKind::UnparsedEntity, "u",
         nullptr, "", nullptr, "u.gif", "gif", nullptr, "<!ENTITY u SYSTEM \"u.gif\" NDATA gif>"},
        {"<!NOTATION n SYSTEM \"x\">", XMLNodeKind::NotationDeclaration, XMLDTDNodeKind::None, "n", nullptr, "",
         nullptr, "x", nullptr, nullptr, "<!NOTATION n SYSTEM \"x\">"},
        {"<!NOTATION m PUBLIC 'p'>", XMLNodeKind::NotationDeclaration, XMLDTDNodeKind::None, "m", nullptr, "", "p",
         nullptr, nullptr, nullptr, "<!NOTATION m PUBLIC \"p\">"},
    };
    // Turns a null column into a null string. QString compares null and empty as equal, so such a
    // column accepts either.
    auto orNull = [](const char* s) { return s ? QString::fromUtf8(s) : QString(); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // An ATTLIST that declares several attributes gives a node for the first one: in the row
        // with y and z, the node is y and z is absent from the written text.
        XMLRef<XMLDTDNode> node = XMLDTDNode::DTDNodeWithXMLString(c.text);
        ASSERT_TRUE(node);
        EXPECT_EQ(node->kind(), c.kind);
        EXPECT_EQ(node->DTDKind(), c.dtdKind);
        EXPECT_EQ(node->name(), c.name);
        EXPECT_EQ(node->elementName(), orNull(c.elementName));
        EXPECT_EQ(node->stringValue(), c.value);
        EXPECT_EQ(node->publicID(), orNull(c.publicID));
        EXPECT_EQ(node->systemID(), orNull(c.systemID));
        // Either identifier is enough to make a declaration external, so the expected value is
        // derived from the two columns and needs none of its own.
        EXPECT_EQ(node->isExternal(), c.publicID || c.systemID);
        EXPECT_EQ(node->notationName(), orNull(c.notation));
        // Whether there is a list at all is checked first, because the list is only dereferenced
        // for rows that expect one.
        EXPECT_EQ(node->enumerations().has_value(), c.enumerations != nullptr);
        if (c.enumerations) {
            EXPECT_EQ(node->enumerations()->join('|'), c.enumerations);
        }
        EXPECT_EQ(node->XMLString(), c.xml);
        // The written text must parse back to an equal node, so writing loses nothing that isEqual
        // looks at.
        EXPECT_TRUE(XMLDTDNode::DTDNodeWithXMLString(node->XMLString())->isEqual(*node));
    }
}

TEST(XMLDTDNode, TextsThatAreNoDeclaration)
{
    // These range from no text at all, through a comment and an element, to declarations that
    // break off or lack a name. Each must give a null reference and not a partly filled node.
    for (const char* text : {"", "garbage", "<!-- only a comment -->", "<!ELEMENT a (b|>", "<a/>", "<!ENTITY>"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(XMLDTDNode::DTDNodeWithXMLString(text));
    }
}

TEST(XMLDTDNode, SettersChangeTheDeclaration)
{
    // The parser makes entity declarations by kind and fills them in.
    XMLRef<XMLDTDNode> entity(XMLNode::nodeWithKindOptions(XMLNodeKind::EntityDeclaration)->asDTDNode());
    // The steps build on each other: all of them change the same entity, and xml is the whole
    // declaration expected after that step, so they can't be reordered. The value with double
    // quotes is written in single quotes, with & as &#38; and % as &#37;. Setting a system
    // identifier then takes the place of that value, and setting a notation turns the general
    // entity into an unparsed one.
    struct Step {
        std::function<void()> change;
        const char* xml;
        XMLDTDNodeKind kind;
    } steps[] = {
        {[&] { entity->setName("e"); }, "<!ENTITY e \"\">", XMLDTDNodeKind::GeneralEntity},
        {[&] { entity->setDTDKind(XMLDTDNodeKind::ParameterEntity); }, "<!ENTITY % e \"\">",
         XMLDTDNodeKind::ParameterEntity},
        {[&] { entity->setStringValue("text \"quoted\" & 100%"); }, "<!ENTITY % e 'text \"quoted\" &#38; 100&#37;'>",
         XMLDTDNodeKind::ParameterEntity},
        {[&] { entity->setSystemID("s.ent"); }, "<!ENTITY % e SYSTEM \"s.ent\">", XMLDTDNodeKind::ParameterEntity},
        {[&] { entity->setPublicID("-//P//EN"); }, "<!ENTITY % e PUBLIC \"-//P//EN\" \"s.ent\">",
         XMLDTDNodeKind::ParameterEntity},
        {[&] { entity->setDTDKind(XMLDTDNodeKind::GeneralEntity); }, "<!ENTITY e PUBLIC \"-//P//EN\" \"s.ent\">",
         XMLDTDNodeKind::GeneralEntity},
        {[&] { entity->setNotationName("gif"); }, "<!ENTITY e PUBLIC \"-//P//EN\" \"s.ent\" NDATA gif>",
         XMLDTDNodeKind::UnparsedEntity},
        {[&] { entity->setDTDKind(XMLDTDNodeKind::CDATAAttribute); }, // another group: ignored
         "<!ENTITY e PUBLIC \"-//P//EN\" \"s.ent\" NDATA gif>", XMLDTDNodeKind::UnparsedEntity},
    };
    int i = 0;
    for (const Step& step : steps) {
        // The steps have no name to show, so a failure is traced by its number, counted from 0.
        SCOPED_TRACE(i++);
        step.change();
        EXPECT_EQ(entity->XMLString(), step.xml);
        EXPECT_EQ(entity->DTDKind(), step.kind);
        // After the step back to GeneralEntity the entity still has external identifiers, a form
        // that is read from text as ParsedEntity in the table of DeclarationsFromText. The two are
        // still expected to compare equal.
        EXPECT_TRUE(XMLDTDNode::DTDNodeWithXMLString(entity->XMLString())->isEqual(*entity));
    }

    XMLRef<XMLDTDNode> attribute = XMLDTDNode::DTDNodeWithXMLString("<!ATTLIST a x CDATA 'd'>");
    attribute->setName("p:y");
    // NMTokenAttribute belongs to the same group as the present kind, so this change takes effect,
    // unlike the attribute kind given to an entity above.
    attribute->setDTDKind(XMLDTDNodeKind::NMTokenAttribute);
    // The new default replaces d, and & and < are written as character references so that the
    // declaration can be parsed again.
    attribute->setStringValue("v&<");
    EXPECT_EQ(attribute->XMLString(), "<!ATTLIST a p:y NMTOKEN \"v&#38;&#60;\">");

    XMLRef<XMLDTDNode> element = XMLDTDNode::DTDNodeWithXMLString("<!ELEMENT a ANY>");
    element->setName("b");
    // A content model may replace the keyword ANY; the declaration's form follows from the new
    // value.
    element->setStringValue("(c,d)+");
    EXPECT_EQ(element->XMLString(), "<!ELEMENT b (c,d)+>");
    element->setStringValue("(unbalanced"); // not a content model: unchanged
    EXPECT_EQ(element->XMLString(), "<!ELEMENT b (c,d)+>");

    XMLRef<XMLDTDNode> notation = XMLDTDNode::DTDNodeWithXMLString("<!NOTATION n SYSTEM 'x'>");
    notation->setName("m");
    // The public identifier joins the system identifier that is already there, giving PUBLIC "p"
    // "x" with x kept in second place.
    notation->setPublicID("p");
    EXPECT_EQ(notation->XMLString(), "<!NOTATION m PUBLIC \"p\" \"x\">");
}

TEST(XMLDTDNode, PredefinedEntityDeclarations)
{
    // The values for amp and lt are escaped twice. Reading the declaration turns &#38;#60; into
    // &#60;, which is parsed once more where the entity is used and only then becomes a plain <. A
    // single escape would leave a bare < or & to be read as markup; gt, quot and apos need no such
    // care.
    struct Case {
        const char* name;
        const char* value;
        const char* xml;
    } cases[] = {{"amp", "&", "<!ENTITY amp \"&#38;#38;\">"}, {"lt", "<", "<!ENTITY lt \"&#38;#60;\">"},
                 {"gt", ">", "<!ENTITY gt \"&#62;\">"},      {"quot", "\"", "<!ENTITY quot \"&#34;\">"},
                 {"apos", "'", "<!ENTITY apos \"&#39;\">"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XMLRef<XMLDTDNode> entity = XMLDTD::predefinedEntityDeclarationForName(c.name);
        ASSERT_TRUE(entity);
        EXPECT_EQ(entity->DTDKind(), XMLDTDNodeKind::PredefinedEntity);
        EXPECT_EQ(entity->stringValue(), c.value);
        EXPECT_EQ(entity->XMLString(), c.xml);
    }
    // The name nbsp is known from HTML, but XML predefines only the five names above.
    EXPECT_FALSE(XMLDTD::predefinedEntityDeclarationForName("nbsp"));
}

TEST(XMLDTD, ChildrenAreAListInWhichNamesMayRepeat)
{
    XMLRef<XMLDTD> dtd = XMLDTD::DTD();
    dtd->setName("r");
    // Makes a child from its text, inserts it at the index and returns it. A text that starts with
    // <!- becomes a comment node, whose content is fixed as c whatever the text says; anything
    // else is parsed as a declaration.
    auto add = [&](const char* text, quint64 index) {
        XMLRef<XMLNode> node = text[1] == '!' && text[2] == '-' ? make(XMLNodeKind::Comment, QString(), "c")
                                                                 : XMLRef<XMLNode>(XMLDTDNode::DTDNodeWithXMLString(text));
        dtd->insertChildAtIndex(node.get(), index);
        return node;
    };
    // The reference is kept so that the same node can be followed through insertion, removal and
    // its later return.
    XMLRef<XMLNode> first = add("<!ENTITY e 'one'>", 0);
    add("<!ENTITY e 'two'>", 1);
    add("<!ELEMENT r ANY>", 0);
    add("<!--c-->", 3);
    EXPECT_EQ(dtd->childCount(), 4u);
    // The element declaration went in at 0 after this node, which moved it from 0 to 1 and the
    // second e to 2.
    EXPECT_EQ(first->index(), 1u);
    EXPECT_EQ(first->parent(), XMLRef<XMLNode>(dtd));
    EXPECT_EQ(first->level(), 1u);
    EXPECT_EQ(dtd->XMLString(),
              "<!DOCTYPE r [\n<!ELEMENT r ANY>\n<!ENTITY e \"one\">\n<!ENTITY e \"two\">\n<!--c-->\n]>");
    // This takes out the first e, so the second one moves up from 2 to 1. The name e alone would
    // not tell them apart, which is why children are addressed by index.
    dtd->removeChildAtIndex(1);
    EXPECT_FALSE(first->parent());
    EXPECT_EQ(dtd->childAtIndex(1)->XMLString(), "<!ENTITY e \"two\">");
    // The removed node has no parent any more and can go back in, here in place of the element
    // declaration at 0.
    dtd->replaceChildAtIndexWithNode(0, first.get());
    EXPECT_EQ(dtd->childAtIndex(0), first);
    // An element is no declaration and has no place in a DTD; the insertion is refused with an
    // exception.
    EXPECT_THROW(dtd->insertChildAtIndex(XMLElement::elementWithName("x").get(), 0), std::invalid_argument);

    dtd->setPublicID("-//R//EN");
    dtd->setSystemID("r.dtd");
    EXPECT_EQ(dtd->publicID(), "-//R//EN");
    EXPECT_EQ(dtd->systemID(), "r.dtd");
    EXPECT_TRUE(dtd->XMLString().startsWith("<!DOCTYPE r PUBLIC \"-//R//EN\" \"r.dtd\" ["));
}

// Declarations made from their parts (a DTD parse makes thousands, one after another on one
// thread) share nothing: each is whole, and it is replaced, inserted, removed, copied and
// freed like one read from text.
TEST(XMLDTDNode, DeclarationsMadeFromPartsShareNothing)
{
    // Makes an attribute declaration straight from libxml2's type and default constants, without
    // parsing any text.
    const auto attribute = [](const char* element, const char* name, int type, int defaultKind) {
        return XMLDTDNode::attributeDeclarationWithDefinition(BAD_CAST element, BAD_CAST name, type, defaultKind,
                                                              nullptr, nullptr);
    };
    XMLRef<XMLDTDNode> required = attribute("a", "id", XML_ATTRIBUTE_ID, XML_ATTRIBUTE_REQUIRED);
    // The three attribute declarations would clash in a common table: this one repeats the element
    // and name of the one before, and the next gives element a another ID attribute, which DTD
    // validity forbids. Each must still come out with its own default.
    XMLRef<XMLDTDNode> again = attribute("a", "id", XML_ATTRIBUTE_ID, XML_ATTRIBUTE_IMPLIED);  // same name, same element
    XMLRef<XMLDTDNode> second = attribute("a", "key", XML_ATTRIBUTE_ID, XML_ATTRIBUTE_IMPLIED);  // a second ID
    XMLRef<XMLDTDNode> element = XMLDTDNode::elementDeclarationWithContent(BAD_CAST "a", XML_ELEMENT_TYPE_ANY, nullptr);
    XMLRef<XMLDTDNode> sameElement =
        XMLDTDNode::elementDeclarationWithContent(BAD_CAST "a", XML_ELEMENT_TYPE_ANY, nullptr);
    XMLRef<XMLDTDNode> entity(XMLNode::nodeWithKindOptions(XMLNodeKind::EntityDeclaration)->asDTDNode());
    XMLRef<XMLDTDNode> sameEntity(XMLNode::nodeWithKindOptions(XMLNodeKind::EntityDeclaration)->asDTDNode());
    entity->setName("e");
    entity->setStringValue("one");
    // This entity gets the same name but no value, so it must be written with "" and not with the
    // value one of its namesake.
    sameEntity->setName("e");
    const struct {
        XMLRef<XMLDTDNode> node;
        const char* xml;
    } cases[] = {
        {required, "<!ATTLIST a id ID #REQUIRED>"}, {again, "<!ATTLIST a id ID #IMPLIED>"},
        {second, "<!ATTLIST a key ID #IMPLIED>"},   {element, "<!ELEMENT a ANY>"},
        {sameElement, "<!ELEMENT a ANY>"},          {entity, "<!ENTITY e \"one\">"},
        {sameEntity, "<!ENTITY e \"\">"},
    };
    XMLRef<XMLDTD> dtd = XMLDTD::DTD();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        ASSERT_TRUE(c.node);
        // Each node is checked on its own before it enters the DTD, so its text can't depend on
        // its neighbours.
        EXPECT_EQ(c.node->XMLString(), c.xml);
        EXPECT_TRUE(XMLDTDNode::DTDNodeWithXMLString(c.xml)->isEqual(*c.node));
        // Inserting at childCount appends, so the children follow the order of the table and the
        // declaration held in required is child 0.
        dtd->insertChildAtIndex(c.node.get(), dtd->childCount());
    }
    element->setStringValue("(b)*");  // replaced by the declaration read from its text
    EXPECT_EQ(element->XMLString(), "<!ELEMENT a (b)*>");
    // The other declaration of a has the same name and type, but it must not follow the change.
    EXPECT_EQ(sameElement->XMLString(), "<!ELEMENT a ANY>");
    // The copy is taken while all seven declarations are in place. The removal that follows must
    // leave it at seven, while in the source the second declaration moves up to index 0.
    const XMLRef<XMLNode> copy = dtd->copy();
    EXPECT_TRUE(copy->isEqual(*dtd));
    dtd->removeChildAtIndex(0);
    EXPECT_FALSE(required->parent());
    EXPECT_EQ(dtd->childAtIndex(0), XMLRef<XMLNode>(again));
    EXPECT_EQ(copy->childCount(), 7u);
}

TEST(XMLDTDNode, AnEntityValueInUTF8IsTheValueAsAString)
{
    // The values cover plain ASCII, UTF-8 sequences of two, three and four bytes, and the
    // characters &, % and both quotes, which affect how the value is written.
    for (const char* value : {"plain", "\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x98\x80", "a&b 100% \"q\" 'a'"}) {
        SCOPED_TRACE(value);
        XMLRef<XMLDTDNode> asString(XMLNode::nodeWithKindOptions(XMLNodeKind::EntityDeclaration)->asDTDNode());
        XMLRef<XMLDTDNode> asUTF8(XMLNode::nodeWithKindOptions(XMLNodeKind::EntityDeclaration)->asDTDNode());
        asString->setStringValue(QString::fromUtf8(value));
        asUTF8->setEntityValueUTF8(reinterpret_cast<const unsigned char*>(value));
        EXPECT_EQ(asUTF8->stringValue(), QString::fromUtf8(value));
        // Comparing the written forms too shows that the UTF-8 setter escapes and quotes just as
        // the string setter does.
        EXPECT_EQ(asUTF8->XMLString(), asString->XMLString());
    }
    XMLRef<XMLDTDNode> unparsed = XMLDTDNode::DTDNodeWithXMLString("<!ENTITY u SYSTEM 'u.gif' NDATA gif>");
    unparsed->setEntityValueUTF8(reinterpret_cast<const unsigned char*>("x"));  // its value is its notation
    EXPECT_EQ(unparsed->notationName(), "gif");
}

TEST(XMLDTD, ReadFromTextAndFiles)
{
    // The reference %p; names an external entity that doesn't exist. Reading must succeed without
    // it, and only the declaration of p becomes a child.
    const QByteArray text = "<!-- a DTD -->\n<!ELEMENT r (a)*>\n<!ATTLIST r v CDATA #IMPLIED>\n"
                            "<!NOTATION n SYSTEM 'n'>\n<!ENTITY % p SYSTEM 'never-loaded.ent'>\n%p;\n";
    Error error;
    XMLRef<XMLDTD> dtd = XMLDTD::DTDWithDataError(text, &error);
    ASSERT_TRUE(dtd) << error.localizedDescription().toStdString();
    // The comment has no name and shows as the gap between the two spaces: the children are n, the
    // comment, r, v and p.
    EXPECT_EQ(names(dtd->children()), "n  r v p"); // the notation first, then in order
    EXPECT_EQ(dtd->childAtIndex(1)->kind(), XMLNodeKind::Comment);

    QTemporaryDir folder;
    QFile file(folder.filePath("t.dtd"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    // The same file is named once by its plain path and once as a file URL, and both must give a
    // DTD equal to the one read from memory.
    for (const QString& url : QStringList{file.fileName(), QUrl::fromLocalFile(file.fileName()).toString()}) {
        XMLRef<XMLDTD> read = XMLDTD::DTDWithContentsOfURLError(url, &error);
        ASSERT_TRUE(read) << url.toStdString();
        EXPECT_TRUE(read->isEqual(*dtd));
    }

    // A null url means that data is parsed from memory; otherwise url is loaded and data stays
    // unused. The cases are a file that isn't there, an http address and a content model that
    // breaks off.
    struct Failure {
        QString url;
        QByteArray data;
    } failures[] = {{folder.filePath("missing.dtd"), {}}, {"http://example.com/x.dtd", {}}, {{}, "<!ELEMENT a (b"}};
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.url.toStdString());
        // A fresh Error for each case ensures that an earlier failure can't pass for this one.
        Error failure;
        XMLRef<XMLDTD> none = f.url.isNull() ? XMLDTD::DTDWithDataError(f.data, &failure)
                                             : XMLDTD::DTDWithContentsOfURLError(f.url, &failure);
        EXPECT_FALSE(none);
        EXPECT_FALSE(failure.isNull());
    }
}
