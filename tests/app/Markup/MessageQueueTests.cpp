// Markup messages and their queue: newest request of each type wins, newest popped first,
// absent fields read back as their defaults.
#include "app/Markup/QVMessageQueue.h"

#include <gtest/gtest.h>

namespace {

std::shared_ptr<QVMessage> request(qint32 type, const QString& text)
{
    auto message = QVMessage::markupRequestMessageWithStringURLDocumentVersionDocumentFrameMapFrame(
        text, platform::URL(), 1, {}, {});
    message->setMessageType(type);
    return message;
}

TEST(MessageQueueTest, NewestOfEachTypeWinsAndPopsNewestFirst)
{
    struct Case {
        const char* name;
        std::vector<std::pair<qint32, const char*>> pushes;
        std::vector<const char*> popped;  // texts, in pop order
    };
    const Case cases[] = {
        {"replacement", {{2, "old"}, {2, "new"}}, {"new"}},
        {"2, 4, 2", {{2, "m1"}, {4, "v"}, {2, "m2"}}, {"m2", "v"}},
        {"every kind once", {{2, "m"}, {4, "v"}, {6, "d"}, {0, "s"}}, {"s", "d", "v", "m"}},
        {"empty", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QVMessageQueue queue;
        for (const auto& [type, text] : c.pushes)
            queue.pushMessage(request(type, QString::fromLatin1(text)));
        EXPECT_EQ(queue.count(), qsizetype(c.popped.size()));
        for (const char* text : c.popped) {
            const auto message = queue.popMessage();
            ASSERT_TRUE(message);
            EXPECT_EQ(message->string(), QString::fromLatin1(text));
        }
        EXPECT_EQ(queue.popMessage(), nullptr);
        EXPECT_EQ(queue.count(), 0);
    }
}

TEST(MessageQueueTest, AbsentFieldsReadAsDefaultsAndNullRemovesTheKey)
{
    const QVMessage empty(QVMessageTypeShutdownRequest);
    EXPECT_EQ(empty.documentVersion(), 0);
    EXPECT_TRUE(empty.documentFrame().isZero());
    EXPECT_TRUE(empty.mapFrame().isZero());
    EXPECT_EQ(empty.stage(), 0.0);
    EXPECT_EQ(empty.stages(), 0.0);
    EXPECT_FALSE(empty.immediately());
    EXPECT_TRUE(empty.string().isNull());
    EXPECT_TRUE(empty.URL().isNull());
    EXPECT_TRUE(empty.error().isNull());
    EXPECT_EQ(empty.XML(), nullptr);
    EXPECT_TRUE(empty.keys().isEmpty());

    const auto response = QVMessage::validationResponseMessageWithXMLSpecificationErrorDocumentVersion(
        nullptr, platform::errorWithDescription(QStringLiteral("d"), 1, QStringLiteral("bad")), 7);
    EXPECT_TRUE(response->hasKey(QVMessageKeyError));
    response->setError(platform::Error{});
    EXPECT_FALSE(response->hasKey(QVMessageKeyError));
    EXPECT_EQ(response->keys(), QStringList{QVMessageKeyDocumentVersion});
    EXPECT_EQ(response->messageType(), QVMessageTypeValidationResponse);

    const auto markup = QVMessage::markupRequestMessageWithStringURLDocumentVersionDocumentFrameMapFrame(
        QStringLiteral("<r/>"), platform::URL::URLWithString(QStringLiteral("file:///tmp/a.xml")), 3,
        {1, 2, 3, 4}, {});
    EXPECT_EQ(markup->keys(), (QStringList{QVMessageKeyDocumentFrame, QVMessageKeyDocumentVersion,
                                           QVMessageKeyImmediately, QVMessageKeyMapFrame, QVMessageKeyString,
                                           QVMessageKeyURL}));
    EXPECT_TRUE(markup->description().startsWith(QStringLiteral("QVMessage/0x")));
    EXPECT_TRUE(markup->description().contains(QStringLiteral("type = 2; userInfo = {")));
}

}  // namespace
