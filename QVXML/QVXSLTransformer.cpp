/*
 * Keeps the process-wide list of XSL transformers with its default, and the three strings that
 * describe one transformer. setTransformers is the way in: it replaces the list, picks the
 * default, announces both to the registry's observers and then writes the result to the shared
 * preferences as config maps. The registry and each transformer have a mutex of their own; the
 * registry's may be held while a transformer's is taken, so code holding a transformer's must not
 * ask for the registry's.
 */
#include "QVXML/QVXSLTransformer.h"

#include "QVServices/QVSPreferences.h"

#include <algorithm>

namespace {

// The registry: used on the main thread; the mutex keeps a stray reader from tearing it.
std::mutex g_registryMutex;
QVXSLTransformer::List g_transformers;
// Lets a first setTransformers with an empty list count as a change, though the stored list is
// empty already.
bool g_hasList = false;  // the list is absent until the registry is first filled
std::shared_ptr<QVXSLTransformer> g_default;

const QString TransformersProperty = QStringLiteral("transformers");
const QString DefaultTransformerProperty = QStringLiteral("defaultTransformer");

// Null and empty differ: a null string leaves its key out, an empty one is stored.
void insertWhenSet(QVariantMap& config, const QString& key, const QString& value)
{
    if (!value.isNull())
        config.insert(key, value);
}

}  // namespace

QVXSLTransformer::QVXSLTransformer(const QString& displayName, const QString& commandPath,
                                   const QString& argumentString)
    : m_displayName(displayName), m_commandPath(commandPath), m_argumentString(argumentString)
{
}

QVXSLTransformer::~QVXSLTransformer() = default;

std::shared_ptr<QVXSLTransformer> QVXSLTransformer::transformerWithDisplayNameCommandPathArgumentString(
    const QString& displayName, const QString& commandPath, const QString& argumentString)
{
    return std::make_shared<QVXSLTransformer>(displayName, commandPath, argumentString);
}

// ---- The registry ------------------------------------------------------------------------

platform::PropertyObservable& QVXSLTransformer::registryObservable()
{
    static auto* observable = new platform::PropertyObservable;  // outlives exit
    return *observable;
}

QVXSLTransformer::List QVXSLTransformer::transformers()
{
    std::lock_guard<std::mutex> lock(g_registryMutex);
    return g_transformers;
}

std::shared_ptr<QVXSLTransformer> QVXSLTransformer::defaultTransformer()
{
    std::lock_guard<std::mutex> lock(g_registryMutex);
    return g_default;
}

void QVXSLTransformer::setTransformers(const List& transformers)
{
    bool alreadyHeld = false;
    {
        std::lock_guard<std::mutex> lock(g_registryMutex);
        // Compares the pointers, not the strings: a new transformer with the same name and path
        // makes a different list.
        alreadyHeld = g_hasList && g_transformers == transformers;
    }
    if (!alreadyHeld) {
        // Observers are told with the registry unlocked: the mutex is not recursive, and one that
        // calls transformers() would otherwise block itself.
        registryObservable().willChangeValueForKey(TransformersProperty);
        registryObservable().willChangeValueForKey(DefaultTransformerProperty);
        {
            std::lock_guard<std::mutex> lock(g_registryMutex);
            const QString previousDefault = g_default ? g_default->displayName() : QString();
            g_transformers = transformers;
            g_hasList = true;
            // The first entry is only the fallback: with default "B", a list of "A" and a new "B"
            // yields the new "B", a list of "A" and "C" yields "A", and an empty list yields none.
            g_default = transformers.empty() ? nullptr : transformers.front();
            const auto namesake = std::find_if(transformers.begin(), transformers.end(), [&](const auto& t) {
                return !previousDefault.isNull() && t->displayName() == previousDefault;
            });
            if (namesake != transformers.end())
                g_default = *namesake;
        }
        registryObservable().didChangeValueForKey(DefaultTransformerProperty);
        registryObservable().didChangeValueForKey(TransformersProperty);
    }
    // Runs for an unchanged list too, so strings edited in a transformer since the last call still
    // reach the preferences.
    updatePreferences();
}

QVariantList QVXSLTransformer::transformerConfigs()
{
    QVariantList configs;
    for (const auto& transformer : transformers())
        configs.append(transformer->config());
    return configs;
}

void QVXSLTransformer::updatePreferences()
{
    QVSPreferences* preferences = QVSPreferences::sharedPreferences();
    preferences->setTransformers(transformerConfigs());
    if (const auto chosen = defaultTransformer())
        preferences->setDefaultTransformer(chosen->displayName());
}

// ---- One transformer ---------------------------------------------------------------------

QVariantMap QVXSLTransformer::config() const
{
    QVariantMap config{{QVXSLTransformerConfigKeyTransformerClass, transformerClassName()}};
    std::lock_guard<std::mutex> lock(m_mutex);
    // Reads the fields directly, as displayName() would lock the same mutex again; one lock over
    // all three keeps a setter from coming between them.
    insertWhenSet(config, QVXSLTransformerConfigKeyDisplayName, m_displayName);
    insertWhenSet(config, QVXSLTransformerConfigKeyCommandPath, m_commandPath);
    insertWhenSet(config, QVXSLTransformerConfigKeyArgumentString, m_argumentString);
    return config;
}

QString QVXSLTransformer::transformerClassName() const { return QStringLiteral("QVXSLTransformer"); }
QString QVXSLTransformer::transformerTypeDisplayName() const { return QStringLiteral("Other (External)"); }

QString QVXSLTransformer::displayName() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_displayName;
}

// Changes the object only; the preferences get the new name at the next updatePreferences.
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
