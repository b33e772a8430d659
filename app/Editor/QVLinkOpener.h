// Where a link followed in the editor goes. Links come from documents, so they are opened
// safely:
//   - http, https and ftp go to the desktop's browser (QDesktopServices);
//   - a file: URL of a document the editor opens goes to the document opener (the shell's);
//   - any other local file is shown in its folder in the file manager, never launched (a
//     desktop opener would run an executable or a .desktop file);
//   - any other scheme is refused.
//
// Main thread only.
#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class QVLinkOpener {
public:
    enum class Outcome { Browser, Document, Folder, Refused };

    static Outcome openLink(const QUrl& link);
    // Opens a file: URL as a document of the editor; false when it is none of the editor's
    // documents (the file's folder is shown then). Without an opener every file is shown in
    // its folder.
    using DocumentOpener = std::function<bool(const QUrl& file)>;
    static void setDocumentOpener(DocumentOpener opener);
};
