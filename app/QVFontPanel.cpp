#include "app/QVFontPanel.h"

#include <QFontDialog>
#include <QPointer>

namespace {

// The Qt font dialog, made on first use and kept for the process.
class DialogFontPanel : public QVFontPanel {
public:
    void setSelectedFontIsMultiple(const platform::Font& font, bool) override
    {
        dialog().setCurrentFont(font.toQFont());
    }
    void setAction(Action action) override { m_action = std::move(action); }
    void orderFront() override
    {
        dialog().show();
        dialog().raise();
        dialog().activateWindow();
    }
    // The dialog's choice is a whole font, so it replaces the given one.
    platform::Font convertFont(const platform::Font& font) const override
    {
        return m_dialog ? platform::Font::fromQFont(m_dialog->currentFont()) : font;
    }

private:
    QFontDialog& dialog()
    {
        if (!m_dialog) {
            m_dialog = new QFontDialog;  // a top-level window; lives until the application quits
            m_dialog->setOption(QFontDialog::NoButtons);
            QObject::connect(m_dialog, &QFontDialog::currentFontChanged, [this](const QFont&) {
                if (m_action)
                    m_action(*this);
            });
        }
        return *m_dialog;
    }

    QPointer<QFontDialog> m_dialog;
    Action m_action;
};

std::shared_ptr<QVFontPanel>& installedPanel()
{
    static auto* panel = new std::shared_ptr<QVFontPanel>;  // outlives exit
    return *panel;
}

}  // namespace

QVFontPanel::~QVFontPanel() = default;

QVFontPanel& QVFontPanel::sharedFontPanel()
{
    if (!installedPanel())
        installedPanel() = std::make_shared<DialogFontPanel>();
    return *installedPanel();
}

void QVFontPanel::setSharedFontPanel(std::shared_ptr<QVFontPanel> panel)
{
    installedPanel() = std::move(panel);
}
