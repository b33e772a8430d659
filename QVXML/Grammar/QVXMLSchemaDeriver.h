// Where derived schemas come from: the seam between the grammar specifications and the
// schema converter. A deriver turns an instance text into W3C XML Schema texts.
//
// The default is QVXMLSchemaDeriverConverter (the schema converter's text entry point);
// tests install another with setSharedDeriver(), e.g. QVXMLSchemaDeriverStandIn.
//
// Threads: derive may run on any thread (the markup threads, the main thread); a deriver
// keeps no state between calls. The shared deriver is swapped under a mutex.
#pragma once

#include <QMap>
#include <QString>

#include <memory>

class QVXMLSchemaDeriver {
public:
    virtual ~QVXMLSchemaDeriver() = default;

    // The schema documents derived from `text`: file name -> schema text, the main one under
    // `fileName`, the others under the names the main one includes or imports them by.
    // *hadError (never null) is set to true when the derivation failed; the result is then
    // not used.
    virtual QMap<QString, QString> deriveW3CXMLSchemaForXMLTextWithXSDFilename(const QString& text,
                                                                              const QString& fileName,
                                                                              bool* hadError) = 0;

    // Never null: the installed deriver, else the converter's.
    static std::shared_ptr<QVXMLSchemaDeriver> sharedDeriver();
    // Null puts the default back.
    static void setSharedDeriver(std::shared_ptr<QVXMLSchemaDeriver> deriver);
};
