// A program that opens, parses and marks up a document and does nothing else, set up as the
// editor's launch sets up its libraries. It is never run: the linkage test reads which
// shared libraries it records, which is what such a program loads before its first byte.
#include "QVServices/QVSEncodingUtils.h"
#include "QVServices/QVSPreferences.h"
#include "QVServices/QVSURLCache.h"
#include "QVXML/Catalog/QVCatalog.h"
#include "QVXML/Catalog/QVCatalogPreferences.h"
#include "QVXML/Markup/QVXML.h"
#include "QVXML/Parser/QVExternalEntityLoader.h"
#include "QVXML/Parser/QVParser.h"
#include "QVXML/QVXMLConstants.h"
#include "platform/libxml/Library.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc < 2)
        return 2;
    platform::libxml::Library::initialize();
    QVXMLConstants::initializeConstants();
    QVParser::initialize();
    QVExternalEntityLoader::install();
    QVCatalogPreferences::registerDefaultCatalog(*QVSPreferences::sharedPreferences(), false);
    QVSURLCache::sharedURLCache()->setCatalog(QVCatalog::sharedCatalog());

    const QString path = QString::fromLocal8Bit(argv[1]);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const QString text = QVSEncodingUtils::stringFromDataEncodingError(file.readAll(), nullptr, nullptr);
    QVXML markup;
    markup.parseURLSupplementalDTDVersionVersionCheck(
        text, platform::URL::fileURLWithPath(QFileInfo(path).absoluteFilePath()), nullptr, 0, nullptr);
    markup.initialiseAttributedStringWithString(text);
    markup.markup(nullptr);
    return markup.document() ? 0 : 1;
}
