/*
 * Ties a control to a preference through the caller's get and set functions. Both bind functions
 * give observe a refresh that copies the preference into the control, then connect the control's
 * edit signal to the setter.
 */
#include "app/Windows/QVPreferenceBinding.h"

#include "QVServices/QVSPreferences.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QPointer>

namespace QVPreferenceBinding {

namespace {

// Refreshes `control` on every announcement of `key` (after the change) until it is destroyed.
template <typename Control>
void observe(Control* control, QVSPreferences* preferences, const QString& key, std::function<void()> refresh)
{
    QPointer<Control> guard(control);
    const auto token = preferences->addObserverForKey(key, [guard, refresh](const QString&, bool prior) {
        if (!prior && guard)
            refresh();
    });
    // The preferences are held as a plain pointer, so they must outlive the control.
    QObject::connect(control, &QObject::destroyed, [preferences, token] { preferences->removeObserver(token); });
    refresh();
}

}  // namespace

void bindCheckBox(QCheckBox* box, QVSPreferences* preferences, const QString& key, std::function<bool()> get,
                  std::function<void(bool)> set)
{
    observe(box, preferences, key, [box, get] {
        // Without the blocker, setChecked would emit toggled and send the value just read back to
        // the setter.
        const QSignalBlocker blocker(box);
        box->setChecked(get());
    });
    QObject::connect(box, &QCheckBox::toggled, box, [set](bool on) { set(on); });
}

void bindSpinBox(QDoubleSpinBox* box, QVSPreferences* preferences, const QString& key, std::function<double()> get,
                 std::function<void(double)> set)
{
    observe(box, preferences, key, [box, get] {
        // Blocked as for the check box: a refresh must not count as an edit.
        const QSignalBlocker blocker(box);
        box->setValue(get());
    });
    QObject::connect(box, &QDoubleSpinBox::valueChanged, box, [set](double value) { set(value); });
}

}  // namespace QVPreferenceBinding
