// The preferences store: one process-wide instance over one preferences suite, through
// which every subsystem reads and writes its settings. The application replaces the shared
// instance with its own subclass at start-up.
//
// Thread contract: written on the main thread; `downloadTimeout` is also read on loading
// threads (the suite is internally locked). The shared instance is replaced only at start-up.
#pragma once

#include "platform/PropertyObservable.h"
#include "platform/UserDefaults.h"

#include <QString>
#include <memory>

class QVSPreferences : public platform::PropertyObservable {
public:
    QVSPreferences();
    ~QVSPreferences() override;

    // Never null: the first use makes a base instance (initialize, then upgrade).
    static QVSPreferences* sharedPreferences();
    // Installs `preferences` as the shared instance; the previous one stays alive for threads
    // that may still hold it.
    static void setSharedPreferences(std::shared_ptr<QVSPreferences> preferences);

    // The suite of this class; the application's subclass answers its own.
    virtual QString preferencesSuiteName() const;
    // Writes the suite to disk now.
    static void synchronise();
    // `synchronise` when the shared instance's automatic synchronisation is on.
    static void autoSynchronise();

    // Registers the defaults of this class; a subclass calls it first, then its own.
    virtual void initialize();
    // Versioned upgrade steps; nothing here.
    virtual void upgrade() {}

    bool isAutoSynchroniseEnabled() const { return m_autoSynchronise; }
    void setAutoSynchroniseEnabled(bool enabled);

    // YES exactly when the stored value is the string "YES".
    static bool unhandledErrorEncounteredOnPreviousInvocation();
    static void setUnhandledErrorEncounteredOnPreviousInvocation(bool encountered);

    // The suite behind this instance (opened by the first call, named by preferencesSuiteName).
    platform::UserDefaults& defaults() const;

private:
    bool m_autoSynchronise = true;
    mutable std::unique_ptr<platform::UserDefaults> m_defaults;
};
