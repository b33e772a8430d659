// Precompiled header: heavy third-party headers used across the project.
#pragma once
#ifdef __cplusplus
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantMap>
#include <QtCore/QList>
#include <QtCore/QHash>
#include <QtCore/QObject>
#include <libxml/tree.h>
#include <libxml/parser.h>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>
#endif
