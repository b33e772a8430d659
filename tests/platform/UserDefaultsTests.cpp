#include "platform/Paths.h"
#include "platform/SystemLog.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using platform::UserDefaults;

namespace {

const QString Suite = QStringLiteral("test.Preferences");

QString suiteFile()
{
    return platform::Paths::configFolder() + QStringLiteral("/test.Preferences.json");
}

QStringList keptAside()
{
    return QDir(platform::Paths::configFolder()).entryList({QStringLiteral("test.Preferences.json.corrupt-*")});
}

}  // namespace

TEST(UserDefaults, StoredValuesSurviveARestartAndRegisteredDefaultsShowThrough)
{
    {
        UserDefaults d(Suite);
        d.registerDefaults({{QStringLiteral("Timeout"), 30.0}, {QStringLiteral("Name"), QStringLiteral("reg")}});
        d.setObjectForKey(QStringLiteral("mine"), QStringLiteral("Name"));
        d.setObjectForKey(QVariantList{1, QStringLiteral("two"), QVariantMap{{QStringLiteral("k"), 2.5}}},
                          QStringLiteral("List"));
        d.setObjectForKey(QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5, 6), Qt::UTC), QStringLiteral("When"));
        ASSERT_TRUE(d.synchronize());
    }
    UserDefaults d(Suite);
    d.registerDefaults({{QStringLiteral("Timeout"), 30.0}, {QStringLiteral("Name"), QStringLiteral("reg")}});
    EXPECT_EQ(d.stringForKey(QStringLiteral("Name")), "mine");
    EXPECT_EQ(d.doubleForKey(QStringLiteral("Timeout")), 30.0);
    EXPECT_FALSE(d.persistentObjectForKey(QStringLiteral("Timeout")).isValid());
    const QVariantList list = d.arrayForKey(QStringLiteral("List"));
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[1].toString(), "two");
    EXPECT_EQ(list[2].toMap().value(QStringLiteral("k")).toDouble(), 2.5);
    EXPECT_EQ(d.dateForKey(QStringLiteral("When")), QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5, 6), Qt::UTC));
    d.removeObjectForKey(QStringLiteral("Name"));
    EXPECT_EQ(d.stringForKey(QStringLiteral("Name")), "reg");
}

TEST(UserDefaults, AnnouncesOnlyRealChanges)
{
    UserDefaults d(Suite);
    d.registerDefaults({{QStringLiteral("A"), 1}});
    QStringList heard;
    d.addObserverForKey(QStringLiteral("A"), [&](const QString& key, bool prior) {
        heard << (prior ? QStringLiteral("will ") : QStringLiteral("did ")) + key;
    }, true);
    d.setObjectForKey(2, QStringLiteral("A"));
    d.setObjectForKey(2, QStringLiteral("A"));   // same value: nothing
    d.setObjectForKey(1, QStringLiteral("A"));   // back to the registered value
    d.removeObjectForKey(QStringLiteral("A"));   // effective value unchanged: nothing
    EXPECT_EQ(heard, (QStringList{"will A", "did A", "will A", "did A"}));
}

TEST(UserDefaults, TypedReadersConvertLikeThePlatform)
{
    UserDefaults d(Suite);
    d.setObjectForKey(QStringLiteral("YES"), QStringLiteral("s1"));
    d.setObjectForKey(QStringLiteral("true"), QStringLiteral("s2"));
    d.setObjectForKey(QStringLiteral("NO"), QStringLiteral("s3"));
    d.setObjectForKey(QStringLiteral("42"), QStringLiteral("n"));
    d.setObjectForKey(7, QStringLiteral("i"));
    EXPECT_TRUE(d.boolForKey(QStringLiteral("s1")));
    EXPECT_TRUE(d.boolForKey(QStringLiteral("s2")));
    EXPECT_FALSE(d.boolForKey(QStringLiteral("s3")));
    EXPECT_FALSE(d.boolForKey(QStringLiteral("missing")));
    EXPECT_EQ(d.integerForKey(QStringLiteral("n")), 42);
    EXPECT_EQ(d.stringForKey(QStringLiteral("i")), "7");
    EXPECT_TRUE(d.arrayForKey(QStringLiteral("s1")).isEmpty());
    EXPECT_TRUE(d.stringForKey(QStringLiteral("missing")).isNull());
}

TEST(UserDefaults, ACorruptFileIsKeptAsideAndDefaultsApply)
{
    platform::Paths::ensureFolder(platform::Paths::configFolder());
    QFile f(suiteFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{ \"Name\": \"half");
    f.close();

    QStringList lines;
    static QStringList* captured = nullptr;
    captured = &lines;
    platform::SystemLog::client()->setSink([](int, const QByteArray& line) { captured->append(QString::fromUtf8(line)); },
                                           false);
    UserDefaults d(Suite);
    platform::SystemLog::client()->setSink(nullptr, true);

    d.registerDefaults({{QStringLiteral("Name"), QStringLiteral("reg")}});
    EXPECT_EQ(d.stringForKey(QStringLiteral("Name")), "reg");
    ASSERT_EQ(keptAside().size(), 1);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains(QStringLiteral("cannot read preferences file")));

    QFile aside(platform::Paths::configFolder() + QLatin1Char('/') + keptAside().first());
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), QByteArray("{ \"Name\": \"half"));

    d.setObjectForKey(QStringLiteral("new"), QStringLiteral("Name"));
    EXPECT_TRUE(d.synchronize());
    EXPECT_EQ(UserDefaults(Suite).stringForKey(QStringLiteral("Name")), "new");
}
