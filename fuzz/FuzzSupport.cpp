#include "FuzzSupport.h"

#include "QVServices/QVErrorRecoveryAttempter.h"
#include "QVServices/QVSURLCache.h"
#include "QVServices/QVSURLCacheDelegate.h"
#include "QVXML/Parser/QVParser.h"
#include "QVXML/QVXMLConstants.h"
#include "platform/SystemLog.h"
#include "platform/URL.h"
#include "tests/common/UserFolders.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace QuorvelFuzz {

namespace {

QString dataFolder()
{
    return QDir::cleanPath(QStringLiteral(QUORVEL_FUZZ_DATA_DIR));
}

// Lets the cache read fixtures and answers an empty text for anything else: an input may name
// any URL, and a fuzzer must neither wait for the network nor read the machine's files.
class FixturesOnly : public QVSURLCacheDelegate {
public:
    QString contentsOfURLEncodingAddToCache(const platform::URL& url, platform::StringEncoding*, bool*) override
    {
        if (url.isFileURL() && QDir::cleanPath(url.path()).startsWith(dataFolder() + QLatin1Char('/')))
            return QString();
        return QStringLiteral("");
    }
    void willRevertDocumentWithURL(const platform::URL&) override {}
    void didRevertDocumentWithURL(const platform::URL&) override {}
};

// An internal error means the code met a state it does not expect: a finding.
void abortOnPresentedError(const platform::Error& error)
{
    std::fprintf(stderr, "Quorvel fuzz: error presented to the user:\n%s\n", qPrintable(error.description()));
    std::abort();
}

// Information lines (a problem logged for every malformed input) would cost more than the
// parse; errors still reach standard error beside libFuzzer's own report.
void logErrorsOnly(int level, const QByteArray& line)
{
    if (level <= platform::SystemLog::Error)
        std::fprintf(stderr, "%s\n", line.constData());
}

}  // namespace

void initialise(int* argc, char*** argv)
{
    static QTemporaryDir root;  // removed at exit
    QuorvelTest::isolateUserFolders(root.path());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(*argc, *argv);

    if (qEnvironmentVariableIsEmpty("QUORVEL_FUZZ_LOG"))
        platform::SystemLog::client()->setSink(logErrorsOnly, false);
    QVErrorRecoveryAttempter::setPresentationHandler(abortOnPresentedError);
    QVSURLCache::sharedURLCache()->setDelegate(std::make_shared<FixturesOnly>());
    QVParser::initialize();
    QVXMLConstants::initializeConstants();
}

void finishInput()
{
    QCoreApplication::processEvents();
}

QString textOf(const uint8_t* data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
}

QString fixtureURLString(const char* fileName)
{
    return platform::URL::fileURLWithPath(dataFolder() + QStringLiteral("/parser/") + QLatin1String(fileName))
        .absoluteString();
}

}  // namespace QuorvelFuzz
