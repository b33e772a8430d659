/*
 * Expands a node's packed range into a QVRange, resolving the serial to a live document.
 */
#include "QVXML/Model/QVStoredRange.h"

#include "QVXML/Model/QVXMLDocument.h"

QVRange QVStoredRange::toQVRange() const
{
    QVRange range = QVMakeRange(location(), length);
    range.document = QVXMLDocument::documentWithSerial(documentSerial);
    range.firstAdjustment = firstAdjustment;
    return range;
}
