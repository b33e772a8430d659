// The derived road of QVXMLSpecification: schemas derived from a document's own text, and a
// derived schema text read back as a document for opening or saving.
#include "QVXML/Grammar/QVXMLSpecification.h"

#include "QVServices/NSURLExtensions.h"
#include "QVServices/QVSLog.h"
#include "QVXML/Grammar/QVXMLSchemaDeriver.h"
#include "QVXML/Grammar/QVXMLSpecificationW3XMLSchema.h"
#include "QVXML/Model/QVXMLDocument.h"

#include <QCoreApplication>
#include <QDateTime>

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace {

const QString DerivedSchemaFileName = QStringLiteral("QuorvelDerivedSchema.xsd");

// The user's full name from the password database (its first comma-separated field), else
// the login name, else "".
QString fullUserName()
{
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return QString::fromLocal8Bit(qgetenv("USER"));
    const QString gecos = QString::fromLocal8Bit(found->pw_gecos ? found->pw_gecos : "").section(u',', 0, 0);
    return gecos.trimmed().isEmpty() ? QString::fromLocal8Bit(found->pw_name) : gecos.trimmed();
}

// A comment may not hold "--" nor end in "-": such a name would make the schema unreadable.
QString commentSafe(QString text)
{
    while (text.contains(QStringLiteral("--")))
        text.replace(QStringLiteral("--"), QStringLiteral("- -"));
    return text;
}

QString provenanceComment()
{
    const QString date = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000"));
    return platform::format(" Derived using VELK Quorvel %@ by %@ on %@ ",
                            commentSafe(QCoreApplication::applicationVersion()), commentSafe(fullUserName()), date);
}

// The escaped form of a file name, whether it came escaped or not.
QString normalisedFileName(const QString& fileName)
{
    const QString unescaped = platform::URL::percentDecode(fileName);
    return NSURLExtensions::escapedURLString(unescaped.isNull() ? fileName : unescaped);
}

}  // namespace

std::shared_ptr<QVXMLSpecificationW3XMLSchema>
QVXMLSpecification::XMLSpecificationDerivedForXMLStringSourceDocument(const QString& text, QVXMLDocument* source)
{
    if (text.isNull())
        return nullptr;
    bool hadError = false;
    const QMap<QString, QString> schemas =
        QVXMLSchemaDeriver::sharedDeriver()->deriveW3CXMLSchemaForXMLTextWithXSDFilename(text, DerivedSchemaFileName,
                                                                                        &hadError);
    if (hadError) {
        QVLogFunction(QVLogLevelInformation, "error creating schema");
        return nullptr;
    }
    auto specification = std::make_shared<QVXMLSpecificationW3XMLSchema>(schemas, DerivedSchemaFileName, source);
    specification->setDerivedFromSourceDocument(true);
    return specification;
}

QVXMLRef<QVXMLDocument> QVXMLSpecification::documentForSchemaWithFilenameInSchemasError(
    const QString& fileName, const QMap<QString, QString>& schemas, platform::Error* error)
{
    const auto entry = schemas.constFind(normalisedFileName(fileName));
    if (entry == schemas.constEnd())
        return nullptr;
    QVXMLRef<QVXMLDocument> document = QVXMLDocument::documentWithXMLStringOptionsError(entry.value(), 0, error);
    if (!document)
        return nullptr;
    document->insertChildAtIndex(QVXMLAbstractNode::commentWithStringValue(provenanceComment()), 0);
    return document;
}
