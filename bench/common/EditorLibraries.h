// The libraries a benchmark of the document window needs, set up as the application's launch
// sets them up: preferences, the markup colours, the parser, the resource cache with its
// catalog and the entity loader. Call after the QApplication exists.
#pragma once

#include "BenchSupport.h"

#include "QVServices/QVSURLCache.h"
#include "QVXML/Catalog/QVCatalog.h"
#include "QVXML/Parser/QVExternalEntityLoader.h"
#include "QVXML/Parser/QVParser.h"
#include "QVXML/QVXMLConstants.h"
#include "app/QVPreferences.h"

#include <QTemporaryDir>

namespace QuorvelBench {

// Made before the QApplication: Qt offscreen unless the run names a platform, and the run's
// preferences, caches and window frames in a temporary folder of its own, not the user's.
class OffscreenBenchHome {
public:
    OffscreenBenchHome()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        useTemporaryHome(m_home.path());
    }

private:
    QTemporaryDir m_home;
};

inline void initializeEditorLibraries()
{
    QVPreferences::sharedPreferences();
    QVXMLConstants::initializeConstants();
    QVParser::initialize();
    QVSURLCache::sharedURLCache()->setCatalog(QVCatalog::sharedCatalog());
    QVExternalEntityLoader::install();
}

}  // namespace QuorvelBench
