// Helpers for tests of the preferences: an instance over a suite of its own installed as the
// shared one, a recorder of property announcements and a capture of log lines.
#pragma once

#include "QVServices/QVSLog.h"
#include "QVServices/QVSPreferences.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace QuorvelTest {

// Stands in for the application's subclass: the same store under another suite name.
class TestPreferences : public QVSPreferences {
public:
    explicit TestPreferences(QString suite) : m_suite(std::move(suite)) {}
    QString preferencesSuiteName() const override { return m_suite; }

private:
    QString m_suite;
};

// The suite of the running test, so tests never see each other's values.
inline QString testSuiteName()
{
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return QStringLiteral("test.%1.%2").arg(QString::fromUtf8(test->test_suite_name()), QString::fromUtf8(test->name()));
}

// A new instance over the test's suite, installed as the shared instance and initialised.
// A second call within one test reads the values the first one wrote, like a new process.
inline std::shared_ptr<TestPreferences> installPreferences(const QString& suite = testSuiteName())
{
    auto preferences = std::make_shared<TestPreferences>(suite);
    QVSPreferences::setSharedPreferences(preferences);
    preferences->initialize();
    return preferences;
}

// Records "will <key>" and "did <key>" for the given keys of an observable.
class Announcements {
public:
    Announcements(platform::PropertyObservable& observable, const QStringList& keys) : m_observable(observable)
    {
        for (const QString& key : keys)
            m_tokens.push_back(observable.addObserverForKey(
                key, [this](const QString& k, bool prior) { heard << (prior ? "will " : "did ") + k; }, true));
    }
    ~Announcements()
    {
        for (auto token : m_tokens)
            m_observable.removeObserver(token);
    }
    QStringList heard;

private:
    platform::PropertyObservable& m_observable;
    std::vector<platform::PropertyObservable::Token> m_tokens;
};

// Collects the log lines written while it lives.
class LogCapture {
public:
    LogCapture()
    {
        lines().clear();
        quorvel_log_client->setSink([](int, const QByteArray& line) { lines() << QString::fromUtf8(line); }, false);
    }
    ~LogCapture() { quorvel_log_client->setSink(nullptr, true); }
    bool contains(const QString& fragment) const
    {
        for (const QString& line : lines())
            if (line.contains(fragment))
                return true;
        return false;
    }
    static QStringList& lines()
    {
        static QStringList captured;
        return captured;
    }
};

}  // namespace QuorvelTest
