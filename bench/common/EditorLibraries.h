// The libraries a benchmark of the document window needs, set up as the application's launch
// sets them up: preferences, the markup colours, the parser, the resource cache with its
// catalog and the entity loader. Call after the QApplication exists.
#pragma once

#include "QVServices/QVSURLCache.h"
#include "QVXML/Catalog/QVCatalog.h"
#include "QVXML/Parser/QVExternalEntityLoader.h"
#include "QVXML/Parser/QVParser.h"
#include "QVXML/QVXMLConstants.h"
#include "app/QVPreferences.h"

namespace QuorvelBench {

inline void initializeEditorLibraries()
{
    QVPreferences::sharedPreferences();
    QVXMLConstants::initializeConstants();
    QVParser::initialize();
    QVSURLCache::sharedURLCache()->setCatalog(QVCatalog::sharedCatalog());
    QVExternalEntityLoader::install();
}

}  // namespace QuorvelBench
