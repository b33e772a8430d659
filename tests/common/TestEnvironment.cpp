#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>

namespace QuorvelTest {

QString dataPath(const QString& relativePath)
{
    return QDir(QStringLiteral(QUORVEL_TEST_DATA_DIR)).filePath(relativePath);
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
        if (timer.elapsed() > timeout.count())
            return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

}  // namespace QuorvelTest
