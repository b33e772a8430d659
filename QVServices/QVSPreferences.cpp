#include "QVServices/QVSPreferences.h"

#include "platform/Paths.h"

#include <mutex>
#include <vector>

namespace {

std::recursive_mutex g_sharedMutex;  // initialize() and upgrade() may read the shared instance
std::shared_ptr<QVSPreferences> g_shared;

const QString UnhandledErrorKey = QStringLiteral("QVUnhandledErrorEncounteredOnPreviousInvocation");

}  // namespace

QVSPreferences::QVSPreferences() = default;
QVSPreferences::~QVSPreferences() = default;

QVSPreferences* QVSPreferences::sharedPreferences()
{
    std::lock_guard<std::recursive_mutex> lock(g_sharedMutex);
    if (!g_shared) {
        g_shared = std::make_shared<QVSPreferences>();
        g_shared->initialize();
        g_shared->upgrade();
    }
    return g_shared.get();
}

void QVSPreferences::setSharedPreferences(std::shared_ptr<QVSPreferences> preferences)
{
    static std::vector<std::shared_ptr<QVSPreferences>> retired;
    std::lock_guard<std::recursive_mutex> lock(g_sharedMutex);
    if (g_shared == preferences)
        return;
    if (g_shared)
        retired.push_back(g_shared);
    g_shared = std::move(preferences);
}

QString QVSPreferences::preferencesSuiteName() const
{
    return QStringLiteral("org.quorvel.QVServices.Preferences");
}

platform::UserDefaults& QVSPreferences::defaults() const
{
    if (!m_defaults)
        m_defaults = std::make_unique<platform::UserDefaults>(preferencesSuiteName());
    return *m_defaults;
}

void QVSPreferences::synchronise()
{
    sharedPreferences()->defaults().synchronize();
}

void QVSPreferences::autoSynchronise()
{
    if (sharedPreferences()->isAutoSynchroniseEnabled())
        synchronise();
}

void QVSPreferences::initialize()
{
    defaults().registerDefaults({
        {QStringLiteral("QVSPreferencesVersion"), QStringLiteral("1.1 20120605")},
        {QStringLiteral("QVDownloadTimeout"), 30.0},
        {QStringLiteral("QVStats.ActiveRunTime"), 0u},
        {QStringLiteral("QVStats.TotalRunTime"), 0u},
    });
}

void QVSPreferences::setAutoSynchroniseEnabled(bool enabled)
{
    if (enabled == m_autoSynchronise)
        return;
    willChangeValueForKey(QStringLiteral("autoSynchroniseEnabled"));
    m_autoSynchronise = enabled;
    didChangeValueForKey(QStringLiteral("autoSynchroniseEnabled"));
}

bool QVSPreferences::unhandledErrorEncounteredOnPreviousInvocation()
{
    return sharedPreferences()->defaults().stringForKey(UnhandledErrorKey) == QLatin1String("YES");
}

void QVSPreferences::setUnhandledErrorEncounteredOnPreviousInvocation(bool encountered)
{
    sharedPreferences()->defaults().setObjectForKey(encountered ? QStringLiteral("YES") : QStringLiteral("NO"),
                                                    UnhandledErrorKey);
    autoSynchronise();
}
