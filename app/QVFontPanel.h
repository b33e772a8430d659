// The shared font panel through which the preferences window changes the editor and outline
// fonts. The panel sends its action each time the user picks another font; the receiver asks
// it to convert the font it holds into the user's choice.
//
// The default panel is a non-modal Qt font dialog; tests install their own with
// `setSharedFontPanel`. Main thread only.
#pragma once

#include "platform/Font.h"

#include <functional>
#include <memory>

class QVFontPanel {
public:
    using Action = std::function<void(QVFontPanel& sender)>;

    virtual ~QVFontPanel();

    // The installed panel; the Qt font dialog unless another was installed.
    static QVFontPanel& sharedFontPanel();
    // Null restores the Qt font dialog.
    static void setSharedFontPanel(std::shared_ptr<QVFontPanel> panel);

    virtual void setSelectedFontIsMultiple(const platform::Font& font, bool isMultiple) = 0;
    // Replaces the action sent when the user picks a font.
    virtual void setAction(Action action) = 0;
    virtual void orderFront() = 0;
    // `font` changed as the user's current choice in the panel says.
    virtual platform::Font convertFont(const platform::Font& font) const = 0;
};
