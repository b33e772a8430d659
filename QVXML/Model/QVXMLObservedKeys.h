// Names of the node properties whose changes the model announces to key observers (the outline
// follows "children"; the inspector follows attributes and namespaces).
#pragma once

#include <QString>

inline const QString QVXMLChildrenKey = QStringLiteral("children");
inline const QString QVXMLAttributesKey = QStringLiteral("attributes");
inline const QString QVXMLNamespacesKey = QStringLiteral("namespaces");
inline const QString QVXMLRootElementKey = QStringLiteral("rootElement");
