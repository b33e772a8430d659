// The read-only text panels of the application (acknowledgements, licence agreement): a
// floating tool window at 0.9 opacity, sized from the screen, centred, showing an HTML text
// from the application's resources. Main thread only.
#pragma once

#include "platform/Rect.h"

#include <QSizeF>
#include <QString>

class QWidget;

namespace QVInformationPanel {

// Width max(0.3 × visible width, 250), height max(0.6 × visible height, 425).
QSizeF contentSizeForScreen(const platform::Rect& visibleFrame);
// A new panel each time, shown key and front; `resource` names "<resource>.html" in the
// resources folder (a missing file leaves the panel empty). The panel deletes itself on close.
QWidget* showInformationPanelWithTitleContentsOfResource(const QString& title, const QString& resource);

}  // namespace QVInformationPanel
