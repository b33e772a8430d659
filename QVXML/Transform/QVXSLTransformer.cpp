/*
 * Holds the three values of a transformer behind one mutex and converts them to and from a
 * configuration map. Null means "not set" throughout: a missing key reads as a null string, and a
 * null string writes no key. Copying goes through that same map, so a copy carries exactly what
 * config() stores. The argument splitter works on its parameter alone and takes no lock.
 */
#include "QVXML/Transform/QVXSLTransformer.h"

namespace {

void insertWhenSet(QVariantMap& config, const QString& key, const QString& value)
{
    // Tests for null, not for empty: a value set to "" is stored and comes back as set.
    if (!value.isNull())
        config.insert(key, value);
}


}  // namespace

QVXSLTransformer::QVXSLTransformer() = default;

QVXSLTransformer::QVXSLTransformer(const QString& displayName, const QString& commandPath,
                                   const QString& argumentString)
    : m_displayName(displayName), m_commandPath(commandPath), m_argumentString(argumentString)
{
}

// configValue is static, so it can run here before any member of the object exists.
QVXSLTransformer::QVXSLTransformer(const QVariantMap& config)
    : QVXSLTransformer(configValue(config, QVXSLTransformerConfigKeyDisplayName),
                       configValue(config, QVXSLTransformerConfigKeyCommandPath),
                       configValue(config, QVXSLTransformerConfigKeyArgumentString))
{
}

QVXSLTransformer::~QVXSLTransformer() = default;

QString QVXSLTransformer::configValue(const QVariantMap& config, const QString& key)
{
    const auto found = config.constFind(key);
    return found == config.cend() ? QString() : found->toString();
}

std::shared_ptr<QVXSLTransformer> QVXSLTransformer::transformerWithDisplayNameCommandPathArgumentString(
    const QString& displayName, const QString& commandPath, const QString& argumentString)
{
    return std::make_shared<QVXSLTransformer>(displayName, commandPath, argumentString);
}

std::shared_ptr<QVXSLTransformer> QVXSLTransformer::copy() const
{
    // config() is virtual and records the class name, from which transformerWithConfig picks the
    // kind. A value that a subclass leaves out of its config() is lost in the copy.
    return transformerWithConfig(config());
}

QVariantMap QVXSLTransformer::config() const
{
    QVariantMap config{{QVXSLTransformerConfigKeyTransformerClass, transformerClassName()}};
    // One lock spans all three reads, so the map never mixes values from before and after a
    // setter. The mutex is not recursive: calling displayName() or another locking accessor inside
    // this scope would deadlock.
    std::lock_guard<std::mutex> lock(m_mutex);
    insertWhenSet(config, QVXSLTransformerConfigKeyDisplayName, m_displayName);
    insertWhenSet(config, QVXSLTransformerConfigKeyCommandPath, m_commandPath);
    insertWhenSet(config, QVXSLTransformerConfigKeyArgumentString, m_argumentString);
    return config;
}

QString QVXSLTransformer::transformerClassName() const { return QStringLiteral("QVXSLTransformer"); }
QString QVXSLTransformer::transformerTypeDisplayName() const { return QStringLiteral("Other (External)"); }

// For -t 'a b' c the quote at index 3 closes at 7, so mid(4, 3) yields "a b" and scanning resumes
// at 8; the result is -t, "a b" and c.
QStringList QVXSLTransformer::argumentsForArgumentString(const QString& argumentString) const
{
    QStringList arguments;
    const qsizetype length = argumentString.size();
    qsizetype at = 0;
    while (true) {
        while (at < length && argumentString[at].isSpace())
            ++at;
        if (at == length)
            break;
        const QChar opening = argumentString[at];
        // A quote counts only as the first character of a token; inside an unquoted one it is an
        // ordinary character, so it's stays whole.
        if (opening == u'"' || opening == u'\'') {
            const qsizetype closing = argumentString.indexOf(opening, at + 1);
            const qsizetype end = closing < 0 ? length : closing;
            // Skips an empty pair of quotes and a lone quote at the very end, where nothing lies
            // between the two positions.
            if (end > at + 1)
                arguments << argumentString.mid(at + 1, end - at - 1);
            at = closing < 0 ? length : closing + 1;
        } else {
            qsizetype end = at;
            while (end < length && !argumentString[end].isSpace())
                ++end;
            arguments << argumentString.mid(at, end - at);
            at = end;
        }
    }
    return arguments;
}

QString QVXSLTransformer::displayName() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_displayName;
}

void QVXSLTransformer::setDisplayName(const QString& name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_displayName = name;
}

QString QVXSLTransformer::commandPath() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_commandPath;
}

void QVXSLTransformer::setCommandPath(const QString& path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_commandPath = path;
}

QString QVXSLTransformer::argumentString() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_argumentString;
}

void QVXSLTransformer::setArgumentString(const QString& arguments)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_argumentString = arguments;
}
