/*
 * Gives tests their fixture paths, a golden-file comparison, a two-thread start and a bounded wait
 * on the event loop. The functions share no state of their own. They rely on the compiled-in data
 * folder and on environment variables.
 */
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QThread>

#include <latch>
#include <thread>

namespace QuorvelTest {

QString dataPath(const QString& relativePath)
{
    return QDir(QStringLiteral(QUORVEL_TEST_DATA_DIR)).filePath(relativePath);
}

void expectGoldenFile(const QString& relativePath, const QString& actual)
{
    const QString path = dataPath(relativePath);
    QFile file(path);
    if (qEnvironmentVariableIsSet("QUORVEL_UPDATE_GOLDEN")) {
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        file.write(actual.toUtf8());
        return;
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    EXPECT_EQ(actual, QString::fromUtf8(file.readAll())) << relativePath.toStdString();
}

void runOnTwoThreadsAtOnce(const std::function<void(int index)>& work)
{
    std::latch start(2);
    auto run = [&](int index) {
        // Each thread blocks until both have arrived, so the first can't finish its work while the
        // second is still being created.
        start.arrive_and_wait();
        work(index);
    };
    std::thread first(run, 0);
    std::thread second(run, 1);
    first.join();
    second.join();
}

QString homeFolder()
{
    return qEnvironmentVariable("HOME");
}

bool processEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        // Asks once more, so a condition that came true after the loop's last check still counts
        // as success.
        if (timer.elapsed() > timeout.count())
            return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

}  // namespace QuorvelTest
