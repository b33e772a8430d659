/*
 * Builds the shell command that runs Saxon through Java and keeps the jar path and extra arguments
 * that go into it. The other constructors all end in the four-argument one, and config() writes
 * the keys that the map constructor reads, so a transformer can be rebuilt from its own map. Both
 * command line methods use one builder and differ in the extra arguments they hand it. The two
 * values are read and written under m_mutex.
 */
#include "QVXML/Transform/QVXSLTransformerSaxon.h"

QVXSLTransformerSaxon::QVXSLTransformerSaxon()
    : QVXSLTransformerSaxon(QStringLiteral("Saxon/Java"), QStringLiteral("/usr/bin/java"), QString(), QString())
{
}

QVXSLTransformerSaxon::QVXSLTransformerSaxon(const QString& displayName, const QString& commandPath, const QString&)
    : QVXSLTransformerSaxon(displayName, commandPath, QString(), QString())
{
}

QVXSLTransformerSaxon::QVXSLTransformerSaxon(const QString& displayName, const QString& commandPath,
                                             const QString& saxonJarPath, const QString& additionalArgumentString)
    : QVXSLTransformer(displayName, commandPath, QString()), m_saxonJarPath(saxonJarPath),
      m_additionalArgumentString(additionalArgumentString)
{
}

QVXSLTransformerSaxon::QVXSLTransformerSaxon(const QVariantMap& config)
    : QVXSLTransformerSaxon(configValue(config, QVXSLTransformerConfigKeyDisplayName),
                            configValue(config, QVXSLTransformerConfigKeyCommandPath),
                            configValue(config, QVXSLTransformerConfigKeySaxonJarPath),
                            configValue(config, QVXSLTransformerConfigKeyAdditionalArgumentString))
{
}

std::shared_ptr<QVXSLTransformerSaxon> QVXSLTransformerSaxon::transformerWithDisplayNameCommandPathArgumentString(
    const QString& displayName, const QString& commandPath, const QString& argumentString)
{
    return std::make_shared<QVXSLTransformerSaxon>(displayName, commandPath, argumentString);
}

void QVXSLTransformerSaxon::setDefaultTransformer()
{
    QVXSLTransformer::setDefaultTransformer(std::make_shared<QVXSLTransformerSaxon>());
}

QVariantMap QVXSLTransformerSaxon::config() const
{
    // The base class builds its part before the lock is taken, so m_mutex is not held while base
    // code runs. One lock then covers both values, which gives the map a matching pair.
    QVariantMap config = QVXSLTransformer::config();
    std::lock_guard<std::mutex> lock(m_mutex);
    // The test is for null, not for empty: a path set to "" is still written to the map, while one
    // never given leaves its key out.
    if (!m_saxonJarPath.isNull())
        config.insert(QVXSLTransformerConfigKeySaxonJarPath, m_saxonJarPath);
    if (!m_additionalArgumentString.isNull())
        config.insert(QVXSLTransformerConfigKeyAdditionalArgumentString, m_additionalArgumentString);
    return config;
}

QString QVXSLTransformerSaxon::transformerClassName() const { return QStringLiteral("QVXSLTransformerSaxon"); }
QString QVXSLTransformerSaxon::transformerTypeDisplayName() const { return QStringLiteral("Saxon/Java (External)"); }

QString QVXSLTransformerSaxon::commandLine() const
{
    return commandLineWithAdditionalArguments(additionalArgumentString());
}

QString QVXSLTransformerSaxon::loggedCommandLine() const
{
    const QString additional = additionalArgumentString();
    return commandLineWithAdditionalArguments(additional.isEmpty() ? additional
                                                                   : QStringLiteral("<arguments not logged>"));
}

QString QVXSLTransformerSaxon::commandLineWithAdditionalArguments(const QString& additional) const
{
    const QString java = commandPath();
    // The getter locks m_mutex itself and std::mutex is not recursive, so this method must be
    // called without the lock.
    const QString jar = saxonJarPath();
    QString line = java.isEmpty() ? QStringLiteral("\"/usr/bin/java\" ")
                                  : QStringLiteral("\"%1\" ").arg(shellDoubleQuoted(java.trimmed()));
    if (!jar.isEmpty())
        line += QStringLiteral("-jar \"%1\" ").arg(shellDoubleQuoted(jar.trimmed()));
    // The three variables stay unexpanded for the shell to fill in. The quotes around them keep a
    // path with spaces as one argument.
    line += QStringLiteral("-s:\"$QVXMLPath\" -xsl:\"$QVXSLPath\" -o:\"$QVResultsPath\"");
    if (!additional.isEmpty())
        line += u' ' + additional.trimmed();
    return line;
}

QString QVXSLTransformerSaxon::saxonJarPath() const
{
    // The returned copy is made before the lock is released, so a setter running straight
    // afterwards cannot disturb it.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_saxonJarPath;
}

void QVXSLTransformerSaxon::setSaxonJarPath(const QString& path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_saxonJarPath = path;
}

QString QVXSLTransformerSaxon::additionalArgumentString() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_additionalArgumentString;
}

void QVXSLTransformerSaxon::setAdditionalArgumentString(const QString& arguments)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_additionalArgumentString = arguments;
}
