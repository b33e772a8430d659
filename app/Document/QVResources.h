// The document window's two status images, read from the application's resources
// (resources/Images/, drawn by scripts/make-status-images) on first use and kept for the life
// of the process: the same object is answered every time.
//
// Threads: the main thread (pixmaps).
#pragma once

#include <QPixmap>

class QVResources {
public:
    // "Error.16x16.png": the document has parse errors.
    static const QPixmap& errorStatusBarImage();
    // "Warning.16x16.png": the document has only validation errors.
    static const QPixmap& warningStatusBarImage();

    // The application image of that name (a null pixmap, logged, when it cannot be read).
    static QPixmap imageNamed(const QString& name);
};
