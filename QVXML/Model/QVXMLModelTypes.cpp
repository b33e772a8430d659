/*
 * Copies a path without its leading index: {0, 2, 1} gives {2, 1}.
 */
#include "QVXML/Model/QVXMLModelTypes.h"

QVXMLIndexPath indexPathByRemovingFirstIndex(const QVXMLIndexPath& path)
{
    return QVXMLIndexPath(path.begin() + 1, path.end());
}
