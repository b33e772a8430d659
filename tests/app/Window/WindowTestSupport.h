// Helpers of the window tests: the application's preferences over the test's own suite with
// the markup constants built from them, and windows that are closed when the test ends.
// Screens come from the test main: one 1400 x 900 screen without window borders, so frames in
// bottom-left coordinates are exact.
#pragma once

#include "../AppPreferencesTestSupport.h"
#include "QVXML/QVXMLConstants.h"
#include "app/Window/QVDocumentWindow.h"
#include "app/Window/QVDocumentWindowController.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace WindowTest {

inline constexpr double ScreenWidth = 1400;
inline constexpr double ScreenHeight = 900;

class WindowFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        preferences = QuorvelTest::launchAppPreferences();
        QVXMLConstants::initializeConstants();
    }
    void TearDown() override
    {
        for (auto& controller : controllers)
            if (controller->isWindowLoaded())
                controller->window()->close();
        controllers.clear();
        QCoreApplication::processEvents();
    }
    // A loaded window of a new document (`contents` null) or of `contents`, marked up on the
    // main thread unless `markupThread`.
    QVDocumentWindowController& openWindow(const QString& contents = QString(), bool markupThread = false)
    {
        controllers.push_back(std::make_unique<QVDocumentWindowController>(nullptr, markupThread));
        QVDocumentWindowController& controller = *controllers.back();
        controller.setFileContents(contents);
        controller.window();
        return controller;
    }

    std::shared_ptr<QuorvelTest::TestAppPreferences> preferences;
    std::vector<std::unique_ptr<QVDocumentWindowController>> controllers;
};

}  // namespace WindowTest
