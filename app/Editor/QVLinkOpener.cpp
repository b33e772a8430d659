/*
 * Tries a link's scheme against each route in turn and tells the caller through the outcome who
 * took it; the document opener is one static shared by every call.
 */
#include "app/Editor/QVLinkOpener.h"

#include <QDesktopServices>
#include <QFileInfo>

namespace {

QVLinkOpener::DocumentOpener& linkDocumentOpener()
{
    static QVLinkOpener::DocumentOpener opener;
    return opener;
}

}  // namespace

void QVLinkOpener::setDocumentOpener(DocumentOpener opener)
{
    linkDocumentOpener() = std::move(opener);
}

QVLinkOpener::Outcome QVLinkOpener::openLink(const QUrl& link)
{
    const QString scheme = link.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("ftp"))
        return QDesktopServices::openUrl(link) ? Outcome::Browser : Outcome::Refused;
    if (scheme != QLatin1String("file") || !link.isLocalFile())
        return Outcome::Refused;
    // An empty std::function tests false, so a missing opener and one that declines the file both
    // fall through to the folder.
    if (linkDocumentOpener() && linkDocumentOpener()(link))
        return Outcome::Document;
    // The folder, never the file: a folder is shown, not run.
    const QFileInfo file(link.toLocalFile());
    // /a/b.txt gives /a, while a directory gives itself.
    const QString folder = file.isDir() ? file.absoluteFilePath() : file.absolutePath();
    if (!QFileInfo(folder).isDir())
        return Outcome::Refused;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folder)) ? Outcome::Folder : Outcome::Refused;
}
