// The class operations of QVXSLTransformer: the registry of configured transformers.
#include "QVXML/Transform/QVXSLTransformer.h"

#include "QVServices/QVSPreferences.h"
#include "QVXML/Transform/QVXSLTransformerLibXSLT.h"
#include "QVXML/Transform/QVXSLTransformerSaxon.h"
#include "QVXML/Transform/QVXSLTransformerSaxonC.h"

#include <algorithm>
#include <atomic>
#include <functional>

namespace {

// These names serve twice: as the keys the registry announces in registryObservable, and as the
// keys it observes on the shared preferences.
const QString TransformersProperty = QStringLiteral("transformers");
const QString DefaultTransformerProperty = QStringLiteral("defaultTransformer");

// The registry's state. The list is absent (`hasList` false) until the registry is first filled.
struct Registry {
    std::mutex mutex;  // guards the three members; never held while announcing or writing preferences
    QVXSLTransformer::List list;
    // Lets an empty list that is set for the first time count as a change, although it equals the
    // empty `list`.
    bool hasList = false;
    // May be null. It points to the same instance as an entry of `list`, so replacing the list
    // means choosing it again.
    std::shared_ptr<QVXSLTransformer> defaultTransformer;
};

Registry& registry()
{
    static auto* state = new Registry;  // outlives exit: preferences may announce during shut-down
    return *state;
}

// What the registry observes: the keys of the shared preferences and of its suite.
struct Observation {
    std::mutex mutex;  // guards the members
    QVSPreferences* preferences = nullptr;  // not owned; replaced instances stay alive
    std::vector<platform::PropertyObservable::Token> preferenceTokens;
    std::vector<platform::PropertyObservable::Token> defaultsTokens;
};

Observation& observation()
{
    static auto* state = new Observation;
    return *state;
}

// Running lets the setters that initialize calls pass through ensureInitialized without starting
// the set-up again.
enum class Initialisation { NotStarted, Running, Done };
std::atomic<Initialisation> g_initialisation{Initialisation::NotStarted};

void ensureInitialized()
{
    if (g_initialisation.load() == Initialisation::NotStarted)
        QVXSLTransformer::initialize();
}

// The first transformer of `list` named `name`; a null name names none.
std::shared_ptr<QVXSLTransformer> firstNamed(const QVXSLTransformer::List& list, const QString& name)
{
    // QString treats null and empty as equal, so without this test a null name would match a
    // transformer whose name is empty.
    if (name.isNull())
        return nullptr;
    const auto found = std::find_if(list.begin(), list.end(), [&](const auto& t) { return t->displayName() == name; });
    return found == list.end() ? nullptr : *found;
}

QString nameOf(const std::shared_ptr<QVXSLTransformer>& transformer)
{
    // Null for no transformer, which firstNamed takes as a name that matches nothing.
    return transformer ? transformer->displayName() : QString();
}

// The kinds a configuration may name, by class name.
using Factory = std::function<std::shared_ptr<QVXSLTransformer>(const QVariantMap&)>;
// The names are compared with the class name stored in a configuration. A kind that is not listed
// here cannot be rebuilt: its entry is dropped when the list is read, and the next
// updatePreferences writes the list without it.
const std::vector<std::pair<QString, Factory>>& transformerKinds()
{
    static const std::vector<std::pair<QString, Factory>> kinds{
        {QStringLiteral("QVXSLTransformer"), [](const QVariantMap& c) { return std::make_shared<QVXSLTransformer>(c); }},
        {QStringLiteral("QVXSLTransformerLibXSLT"),
         [](const QVariantMap& c) { return std::make_shared<QVXSLTransformerLibXSLT>(c); }},
        {QStringLiteral("QVXSLTransformerSaxonC"),
         [](const QVariantMap& c) { return std::make_shared<QVXSLTransformerSaxonC>(c); }},
        {QStringLiteral("QVXSLTransformerSaxon"),
         [](const QVariantMap& c) { return std::make_shared<QVXSLTransformerSaxon>(c); }},
    };
    return kinds;
}

void readPreferences()
{
    // The order matters: the library path is set before any transformer is constructed, and the
    // list is filled before the default is looked up in it by name. Neither of the last two calls
    // writes to the preferences.
    QVSPreferences* preferences = QVSPreferences::sharedPreferences();
    QVXSLTransformerSaxonC::setDefaultQVSaxonDylibPath(preferences->QVSaxonCDylibPath());
    QVXSLTransformer::setTransformersWithConfig(preferences->transformers());
    QVXSLTransformer::setDefaultTransformerWithName(preferences->defaultTransformer());
}

void observe(QVSPreferences* preferences)
{
    // A prior notification comes before the change, when the preferences still give the old value,
    // so only the later one is acted on.
    const auto heard = [](const QString& key, bool prior) {
        if (!prior)
            QVXSLTransformer::observeValueForKeyPath(key);
    };
    Observation& o = observation();
    std::lock_guard<std::mutex> lock(o.mutex);
    // Takes the registrations off the previous instance first; otherwise a change there would go
    // on triggering reads of the new one.
    if (o.preferences) {
        for (const auto token : o.preferenceTokens)
            o.preferences->removeObserver(token);
        for (const auto token : o.defaultsTokens)
            o.preferences->defaults().removeObserver(token);
    }
    o.preferences = preferences;
    // A change may be announced by the preferences object or by its underlying defaults, so both
    // are observed. Hearing of one change twice only repeats the same read.
    o.preferenceTokens = {preferences->addObserverForKey(TransformersProperty, heard),
                          preferences->addObserverForKey(DefaultTransformerProperty, heard)};
    o.defaultsTokens = {preferences->defaults().addObserverForKey(QVXSLTransformersKey, heard),
                        preferences->defaults().addObserverForKey(QVXSLTransformersDefaultKey, heard)};
}

// A replaced shared instance: the registry follows the new one and reads it afresh, as a new
// process would (no default name is carried over).
void followSharedPreferences()
{
    {
        // The lock must end with this block, because readPreferences takes the same non-recursive
        // mutex through the setters.
        std::lock_guard<std::mutex> lock(registry().mutex);
        registry().list.clear();
        registry().hasList = false;
        // If the old default stayed, setTransformersWithConfig would look for its name in the new
        // list and keep it.
        registry().defaultTransformer = nullptr;
    }
    observe(QVSPreferences::sharedPreferences());
    readPreferences();
}

}  // namespace

// ---- Set-up and observation ---------------------------------------------------------------

void QVXSLTransformer::initialize()
{
    // Exactly one caller moves the state from NotStarted to Running and does the set-up; others
    // return at once.
    Initialisation expected = Initialisation::NotStarted;
    if (!g_initialisation.compare_exchange_strong(expected, Initialisation::Running))
        return;
    readPreferences();
    // This observer is never removed: it has to notice each replacement of the shared instance for
    // as long as the process runs.
    QVSPreferences::sharedPreferencesObservable().addObserverForKey(
        QStringLiteral("sharedPreferences"), [](const QString&, bool prior) {
            if (!prior)
                followSharedPreferences();
        });
    observe(QVSPreferences::sharedPreferences());
    g_initialisation = Initialisation::Done;
}

void QVXSLTransformer::observeValueForKeyPath(const QString& keyPath)
{
    // The value is read afresh from the shared preferences, whichever object announced the key.
    // Both branches use setters that do not write back, which is what ends the loop begun by
    // updatePreferences. Other keys are ignored.
    QVSPreferences* preferences = QVSPreferences::sharedPreferences();
    if (keyPath == TransformersProperty || keyPath == QVXSLTransformersKey)
        setTransformersWithConfig(preferences->transformers());
    else if (keyPath == DefaultTransformerProperty || keyPath == QVXSLTransformersDefaultKey)
        setDefaultTransformerWithName(preferences->defaultTransformer());
}

platform::PropertyObservable& QVXSLTransformer::registryObservable()
{
    static auto* observable = new platform::PropertyObservable;  // outlives exit
    return *observable;
}

std::shared_ptr<QVXSLTransformer> QVXSLTransformer::transformerWithConfig(const QVariantMap& config)
{
    ensureInitialized();
    // A missing class entry gives an empty name, which matches no kind and so yields null.
    const QString className = config.value(QVXSLTransformerConfigKeyTransformerClass).toString();
    for (const auto& [name, make] : transformerKinds())
        if (name == className)
            return make(config);
    return nullptr;
}

// ---- The list -----------------------------------------------------------------------------

QVXSLTransformer::List QVXSLTransformer::transformers()
{
    ensureInitialized();
    std::lock_guard<std::mutex> lock(registry().mutex);
    // The caller gets a copy and can walk it without the lock, though the transformers in it are
    // shared with the registry.
    return registry().list;
}

void QVXSLTransformer::setTransformers(const List& transformers)
{
    setTransformersUpdatePreferences(transformers, true);
}

void QVXSLTransformer::setTransformersUpdatePreferences(const List& transformers, bool update)
{
    ensureInitialized();
    Registry& r = registry();
    bool alreadyHeld = false;
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        // Entries compare by instance, not by content, so freshly built transformers with equal
        // settings still count as a change.
        alreadyHeld = r.hasList && r.list == transformers;
    }
    if (!alreadyHeld) {
        // Announced outside the lock, so that an observer may call back into the registry. The
        // default is announced too, since a new list may move it.
        registryObservable().willChangeValueForKey(TransformersProperty);
        registryObservable().willChangeValueForKey(DefaultTransformerProperty);
        {
            std::lock_guard<std::mutex> lock(r.mutex);
            const QString previousDefault = nameOf(r.defaultTransformer);
            r.list = transformers;
            r.hasList = true;
            // The first entry is the fallback, but an entry named like the previous default wins.
            // With default "B", the list {C, B} keeps its own B, {C, D} gives C, and an empty list
            // gives null.
            r.defaultTransformer = transformers.empty() ? nullptr : transformers.front();
            if (const auto namesake = firstNamed(transformers, previousDefault))
                r.defaultTransformer = namesake;
        }
        registryObservable().didChangeValueForKey(DefaultTransformerProperty);
        registryObservable().didChangeValueForKey(TransformersProperty);
    }
    // Runs even when the list was already held, so the preferences are written in either case.
    if (update)
        updatePreferences();
}

QVariantList QVXSLTransformer::transformerConfigs()
{
    // The counterpart of setTransformersWithConfig: list order is kept, and updatePreferences
    // stores the outcome.
    QVariantList configs;
    for (const auto& transformer : transformers())
        configs.append(transformer->config());
    return configs;
}

void QVXSLTransformer::setTransformersWithConfig(const QVariantList& configs)
{
    // There is no test for an unchanged list: each call builds new instances and announces them.
    // Pointers obtained earlier stay valid but are no longer entries of the list.
    ensureInitialized();
    registryObservable().willChangeValueForKey(TransformersProperty);
    registryObservable().willChangeValueForKey(DefaultTransformerProperty);
    // Made before the lock: a kind's constructor may reach the registry.
    List rebuilt;
    // An entry that is not a map becomes an empty one, finds no kind and is skipped like an
    // unknown class.
    for (const QVariant& config : configs)
        if (auto transformer = transformerWithConfig(config.toMap()))
            rebuilt.push_back(std::move(transformer));
    {
        Registry& r = registry();
        std::lock_guard<std::mutex> lock(r.mutex);
        // Only the name can carry the default across, since the old instance is not in the rebuilt
        // list. If the name is gone, the first entry takes over.
        const QString previousDefault = nameOf(r.defaultTransformer);
        r.list = std::move(rebuilt);
        r.hasList = true;
        r.defaultTransformer = firstNamed(r.list, previousDefault);
        if (!r.defaultTransformer && !r.list.empty())
            r.defaultTransformer = r.list.front();
    }
    registryObservable().didChangeValueForKey(DefaultTransformerProperty);
    registryObservable().didChangeValueForKey(TransformersProperty);
}

// ---- The default --------------------------------------------------------------------------

std::shared_ptr<QVXSLTransformer> QVXSLTransformer::defaultTransformer()
{
    ensureInitialized();
    {
        std::lock_guard<std::mutex> lock(registry().mutex);
        if (registry().defaultTransformer)
            return registry().defaultTransformer;
    }
    // Asking for the default can therefore change state: with none set, a built-in transformer is
    // made, added to the list and written to the preferences. The default is read again
    // afterwards, because that write may have rebuilt the list with other instances.
    setDefaultTransformer();
    std::lock_guard<std::mutex> lock(registry().mutex);
    return registry().defaultTransformer;
}

void QVXSLTransformer::setDefaultTransformer()
{
    // A new instance is never the current default by identity, so this counts as a change and
    // appends it to the list.
    setDefaultTransformer(std::make_shared<QVXSLTransformerLibXSLT>());
}

void QVXSLTransformer::setDefaultTransformer(const std::shared_ptr<QVXSLTransformer>& transformer)
{
    setDefaultTransformerUpdatePreferences(transformer, true);
}

void QVXSLTransformer::setDefaultTransformerWithName(const QString& name)
{
    ensureInitialized();
    std::shared_ptr<QVXSLTransformer> named;
    {
        std::lock_guard<std::mutex> lock(registry().mutex);
        named = firstNamed(registry().list, name);
    }
    // An unknown name leaves the default as it was. The preferences are not written, as the name
    // is looked up on their behalf. The call stays outside the lock, which the setter takes
    // itself.
    if (named)
        setDefaultTransformerUpdatePreferences(named, false);
}

void QVXSLTransformer::setDefaultTransformerUpdatePreferences(const std::shared_ptr<QVXSLTransformer>& transformer,
                                                              bool update)
{
    ensureInitialized();
    Registry& r = registry();
    bool isDefault = false;
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        // Compares instances, so another transformer of the same name replaces the default.
        isDefault = r.defaultTransformer == transformer;
    }
    if (!isDefault) {
        registryObservable().willChangeValueForKey(DefaultTransformerProperty);
        {
            std::lock_guard<std::mutex> lock(r.mutex);
            r.defaultTransformer = transformer;
        }
        // The list change is nested inside the change of the default, so observers told here
        // already find the new default.
        registryObservable().willChangeValueForKey(TransformersProperty);
        {
            std::lock_guard<std::mutex> lock(r.mutex);
            r.hasList = true;
            // Keeps the default a member of the list by appending it when absent. A null
            // transformer clears the default and adds nothing.
            if (transformer && std::find(r.list.begin(), r.list.end(), transformer) == r.list.end())
                r.list.push_back(transformer);
        }
        registryObservable().didChangeValueForKey(TransformersProperty);
        registryObservable().didChangeValueForKey(DefaultTransformerProperty);
    }
    if (update)
        updatePreferences();
}

void QVXSLTransformer::updatePreferences()
{
    ensureInitialized();
    QVSPreferences* preferences = QVSPreferences::sharedPreferences();
    // Writing the list comes straight back through the observation and rebuilds the registry.
    preferences->setTransformers(transformerConfigs());
    // Read only after the list was written, since the rebuild replaces the default by its namesake
    // in the new list. Writing the name first would have it looked up in the old list. With no
    // default, the stored name is left alone.
    std::shared_ptr<QVXSLTransformer> chosen;
    {
        std::lock_guard<std::mutex> lock(registry().mutex);
        chosen = registry().defaultTransformer;
    }
    if (chosen)
        preferences->setDefaultTransformer(chosen->displayName());
}

bool QVXSLTransformer::defaultTransformXMLTextXMLNameUsingXSLTextXSLNameResultsError(
    const QString& XMLText, const QString& XMLName, const QString& XSLText, const QString& XSLName, QString* results,
    platform::Error* error)
{
    ensureInitialized();
    std::shared_ptr<QVXSLTransformer> chosen;
    {
        // The copied pointer keeps the transformer alive if the list is replaced meanwhile, and
        // the transformation runs without holding the lock. Unlike defaultTransformer, this
        // creates no default: with none set it answers false and leaves `results` and `error`
        // untouched.
        std::lock_guard<std::mutex> lock(registry().mutex);
        chosen = registry().defaultTransformer;
    }
    return chosen && chosen->transformXMLTextXMLNameUsingXSLTextXSLNameResultsError(XMLText, XMLName, XSLText, XSLName,
                                                                                      results, error);
}
