// The base of constant sets that are built from the shared preferences and rebuilt whenever
// one of the preference properties they use changes.
//
// A constant set is a class with class operations only; it derives from
// QVSConstants<itself> and hides what it needs:
//   static void initializeConstants();            builds (rebuilds) its constants
//   static QStringList observedPreferenceProperties();   the properties it is built from
//   static <snapshot> sharedConstants();          the constants
// The base runs the set-up once per constant set (`initialize`), observes those properties of
// the shared preferences, follows a replacement of the shared instance, and rebuilds once per
// change: "will change" announcements are counted and the rebuild runs when the last matching
// "did change" arrives, so a batch announced as a whole (the 17 colours of a scheme switch)
// gives one rebuild.
//
// Threads: changes are announced on the thread that makes them (the main thread), and the
// rebuild runs there; constant sets publish their constants so that other threads can read
// them meanwhile.
#pragma once

#include "QVServices/QVSPreferences.h"

#include <QStringList>
#include <QVariantMap>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

template <class ConstantSet>
class QVSConstants {
public:
    // Once per process for each constant set: builds its constants, then starts observing.
    static void initialize()
    {
        std::call_once(state().once, [] {
            ConstantSet::initializeConstants();
            QVSPreferences::sharedPreferencesObservable().addObserverForKey(
                QStringLiteral("sharedPreferences"), [](const QString&, bool prior) {
                    if (!prior)
                        followSharedPreferences();
                });
            observe(QVSPreferences::sharedPreferences());
        });
    }

    // Nothing here: a constant set builds its constants from the preferences.
    static void initializeConstants() {}
    // None here.
    static std::shared_ptr<const void> sharedConstants() { return nullptr; }
    static QStringList observedPreferenceProperties() { return {}; }

    // Rebuilds the receiving constant set when `object` is the shared preferences.
    static void observeValueForKeyPathOfObjectChangeContext(const QString& keyPath, const void* object,
                                                           const QVariantMap& change, void* context)
    {
        (void)keyPath;
        (void)change;
        (void)context;
        if (object == QVSPreferences::sharedPreferences())
            ConstantSet::initializeConstants();
    }

private:
    struct State {
        std::once_flag once;
        std::mutex mutex;  // guards `observed` and `tokens`
        QVSPreferences* observed = nullptr;  // not owned; retired instances stay alive
        std::vector<platform::PropertyObservable::Token> tokens;
        std::atomic<int> pendingChanges = 0;  // "will change" heard, "did change" not yet
    };
    static State& state()
    {
        static State* s = new State;  // outlives exit: announcements may come during shut-down
        return *s;
    }

    static void observe(QVSPreferences* preferences)
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        for (const QString& property : ConstantSet::observedPreferenceProperties())
            state().tokens.push_back(preferences->addObserverForKey(
                property, [preferences](const QString& key, bool prior) { heard(preferences, key, prior); }, true));
        state().observed = preferences;
    }

    static void heard(QVSPreferences* preferences, const QString& key, bool prior)
    {
        if (prior) {
            ++state().pendingChanges;
            return;
        }
        int pending = state().pendingChanges.load();
        while (pending > 0 && !state().pendingChanges.compare_exchange_weak(pending, pending - 1)) {
        }
        if (pending <= 1)
            ConstantSet::observeValueForKeyPathOfObjectChangeContext(key, preferences, {}, nullptr);
    }

    static void followSharedPreferences()
    {
        {
            std::lock_guard<std::mutex> lock(state().mutex);
            if (state().observed)
                for (auto token : state().tokens)
                    state().observed->removeObserver(token);
            state().tokens.clear();
            state().observed = nullptr;
            state().pendingChanges = 0;
        }
        observe(QVSPreferences::sharedPreferences());
        ConstantSet::initializeConstants();
    }
};
