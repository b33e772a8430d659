// The start-tag lexer: attribute extents from the name through the closing quote, and
// tags it cannot read.
#include "Annotated.h"

#include "platform/libxml/StartTagLexer.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using LibxmlTest::Annotated;
using platform::libxml::StartTagLexer;

// Range 0 is the whole tag, each further range one attribute (ASCII: bytes are units).
const char16_t* const readable[] = {
    u"⟦<a>⟧",
    u"⟦<a/>⟧",
    u"⟦<a ⟦x='1'⟧ ⟦y=\"2\"⟧>⟧ trailing",
    u"⟦<a\t⟦x = '>\"'⟧\r\n⟦y\n=\n\"'>\"⟧ />⟧",
    u"⟦<p:a ⟦xmlns:p=\"u\"⟧ ⟦p:b=''⟧/>⟧",
};

TEST(StartTagLexer, AttributeExtents)
{
    for (const char16_t* input : readable) {
        const Annotated a{QString::fromUtf16(input)};
        SCOPED_TRACE(a.text().toStdString());
        const QByteArray bytes = a.text().toUtf8();
        std::vector<StartTagLexer::Attribute> attributes;
        const qint64 end = StartTagLexer::lex(bytes.constData(), bytes.size(), 0, attributes);
        EXPECT_EQ(end, a.range(0).first + a.range(0).second);
        QStringList got, expected;
        for (const auto& attribute : attributes)
            got << QStringLiteral("{%1,%2}").arg(attribute.nameStart).arg(attribute.end - attribute.nameStart);
        for (int i = 1; i < a.rangeCount(); ++i)
            expected << QStringLiteral("{%1,%2}").arg(a.range(i).first).arg(a.range(i).second);
        EXPECT_EQ(got.join(u' ').toStdString(), expected.join(u' ').toStdString());
    }
}

TEST(StartTagLexer, UnreadableTags)
{
    for (const char* tag : {"a>", "<>", "<a x>", "<a x=1>", "<a x='1>", "<a x='1'y='2'>", "<a /x>", "<a"}) {
        std::vector<StartTagLexer::Attribute> attributes;
        EXPECT_EQ(StartTagLexer::lex(tag, qint64(std::strlen(tag)), 0, attributes), -1) << tag;
    }
}

}  // namespace
