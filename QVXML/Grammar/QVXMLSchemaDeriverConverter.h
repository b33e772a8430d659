// The deriver of the editor: the schema converter's text entry point with an error reporter
// of its own per call. A failed derivation (the reporter recorded an error, the converter
// answered none, or no document at all) sets *hadError; an exception thrown
// inside the converter is reported through QVErrorRecoveryAttempter and answered the same
// way, so that it never leaves a markup thread.
//
// Threads: any; each call makes every object of its run (the converter shares nothing).
#pragma once

#include "QVXML/Grammar/QVXMLSchemaDeriver.h"

class QVXMLSchemaDeriverConverter : public QVXMLSchemaDeriver {
public:
    QMap<QString, QString> deriveW3CXMLSchemaForXMLTextWithXSDFilename(const QString& text, const QString& fileName,
                                                                      bool* hadError) override;
};
