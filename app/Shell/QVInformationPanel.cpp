/*
 * Shows an HTML resource in a small floating panel in the middle of the primary screen. The size
 * comes from the screen's visible frame, then the panel is built, filled, resized, placed and
 * shown in one call.
 */
#include "app/Shell/QVInformationPanel.h"

#include "app/Window/QVCoordinates.h"
#include "platform/Paths.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

namespace QVInformationPanel {

// Takes 30% of the width and 60% of the height, but no less than 250 by 425. A 1000 by 800 frame
// gives 300 by 480; an empty frame, as passed when there is no screen, gives the minimum.
QSizeF contentSizeForScreen(const platform::Rect& visibleFrame)
{
    return {std::max(0.3 * visibleFrame.width, 250.0), std::max(0.6 * visibleFrame.height, 425.0)};
}

QWidget* showInformationPanelWithTitleContentsOfResource(const QString& title, const QString& resource)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const platform::Rect visible = screen ? QVCoordinates::visibleFrameOfScreen(screen) : platform::Rect();
    const QSizeF size = contentSizeForScreen(visible);

    auto* panel = new QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
    panel->setObjectName(QStringLiteral("QVInformationPanel"));
    // The panel has no parent and deletes itself on closing, so a caller that keeps the returned
    // pointer must not use it after that.
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setWindowTitle(title);
    panel->setWindowOpacity(0.9);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);

    // Read-only and local: the texts are our own resources, so no link is followed.
    auto* text = new QTextBrowser(panel);
    text->setOpenLinks(false);
    text->setFrameShape(QFrame::NoFrame);
    text->viewport()->setAutoFillBackground(false);
    text->setAttribute(Qt::WA_TranslucentBackground);
    text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QFile file(platform::Paths::resourcesFolder() + QLatin1Char('/') + resource + QStringLiteral(".html"));
    // If the resource cannot be opened, the panel still appears, with no text.
    if (file.open(QIODevice::ReadOnly))
        text->setHtml(QString::fromUtf8(file.readAll()));
    layout->addWidget(text);

    panel->resize(int(size.width()), int(size.height()));
    if (screen) {
        const QRect available = screen->availableGeometry();
        // Centring uses the panel's size, so it has to follow the resize.
        panel->move(available.center() - QPoint(panel->width() / 2, panel->height() / 2));
    }
    panel->show();
    panel->raise();
    panel->activateWindow();
    return panel;
}

}  // namespace QVInformationPanel
