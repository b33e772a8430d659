// Small two-way bindings between a control and one preference: the control shows the value
// when bound and whenever the preferences announce a change of `key` (the getter's name);
// editing the control calls the setter. The binding ends with the control.
#pragma once

#include <functional>

class QCheckBox;
class QDoubleSpinBox;
class QString;
class QVSPreferences;

namespace QVPreferenceBinding {

void bindCheckBox(QCheckBox* box, QVSPreferences* preferences, const QString& key, std::function<bool()> get,
                  std::function<void(bool)> set);
void bindSpinBox(QDoubleSpinBox* box, QVSPreferences* preferences, const QString& key, std::function<double()> get,
                 std::function<void(double)> set);

}  // namespace QVPreferenceBinding
