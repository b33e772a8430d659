/*
 * Turns URL text into pieces usable as file names and tests where a path really lies.
 * pathComponents splits without decoding, so that safeComponent can decode and check each piece by
 * itself.
 */
#include "app/Windows/QVResourceSavePath.h"

#include "platform/URL.h"

#include <QFileInfo>

namespace QVResourceSavePath {

QString safeComponent(const QString& encodedComponent)
{
    const QString decoded = platform::URL::percentDecode(encodedComponent);
    // Checked after decoding, so "%2E%2E" is refused just like "..".
    if (decoded.isEmpty() || decoded == QLatin1String(".") || decoded == QLatin1String("..")
        || decoded.contains(QLatin1Char('/')) || decoded.contains(QChar(0)))
        return QString();
    return decoded;
}

QStringList pathComponents(const QString& percentEncodedPath)
{
    QStringList components;
    if (percentEncodedPath.startsWith(QLatin1Char('/')))
        components << QStringLiteral("/");
    for (const QString& part : percentEncodedPath.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        components << part;
    return components;
}

bool isInside(const QString& path, const QString& root)
{
    // The canonical form resolves symbolic links and is empty for a path that does not exist,
    // which counts as not inside.
    const QString canonicalPath = QFileInfo(path).canonicalFilePath();
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    if (canonicalPath.isEmpty() || canonicalRoot.isEmpty())
        return false;
    // The closing slash stops "/a/bc" from passing as inside "/a/b"; the root "/" already has one.
    return canonicalPath == canonicalRoot
        || canonicalPath.startsWith(canonicalRoot.endsWith(QLatin1Char('/')) ? canonicalRoot
                                                                             : canonicalRoot + QLatin1Char('/'));
}

}  // namespace QVResourceSavePath
