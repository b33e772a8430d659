// Where a cached resource is written when the resources window saves it. The scheme, host,
// folders and file name come from URLs that downloaded documents named, so each component is
// percent-decoded and checked on its own ("..", "%2F" or a NUL would otherwise reach outside
// the folder the user chose), and the folder that finally receives the file is checked again
// in its canonical form.
#pragma once

#include <QString>
#include <QStringList>

namespace QVResourceSavePath {

// The decoded component, or a null string when it cannot name one file or folder: empty,
// "." or "..", or holding "/" or NUL once decoded, or a malformed escape.
QString safeComponent(const QString& encodedComponent);

// The URL path's components as the platform splits paths: "/" first for an absolute path,
// then each component still percent-encoded.
QStringList pathComponents(const QString& percentEncodedPath);

// True when `path` (which must exist) is `root` or inside it once both are canonical.
bool isInside(const QString& path, const QString& root);

}  // namespace QVResourceSavePath
