/*
 * Loads images by file name from the Images folder under the application's resources.
 */
#include "app/Document/QVResources.h"

#include "QVServices/QVSLog.h"
#include "platform/Paths.h"

QPixmap QVResources::imageNamed(const QString& name)
{
    const QString path = platform::Paths::resourcesFolder() + QStringLiteral("/Images/") + name;
    QPixmap image(path);
    if (image.isNull())
        QVLogFunction(QVLogLevelError, "could not read image \"%@\"", path);
    return image;
}

const QPixmap& QVResources::errorStatusBarImage()
{
    // The static is filled on the first call only, so a failed load is logged once and its null
    // pixmap is kept too.
    static const QPixmap image = imageNamed(QStringLiteral("Error.16x16.png"));
    return image;
}

const QPixmap& QVResources::warningStatusBarImage()
{
    static const QPixmap image = imageNamed(QStringLiteral("Warning.16x16.png"));
    return image;
}
