// The modal questions and messages of the application shell (the large-file question, the
// crash question, the save question, open failures), in one place so that every one of them
// is shown, and answered in tests, the same way. Main thread only.
#pragma once

#include <QString>

#include <functional>

namespace QVShellAlert {

// Asks and answers the button chosen: 1 for `defaultButton` (also Return), 0 for
// `alternateButton`, -1 for `otherButton`; empty titles leave those buttons out (a null
// default title gives "OK").
int ask(const QString& message, const QString& informativeText, const QString& defaultButton,
        const QString& alternateButton, const QString& otherButton = QString());
// A message with one button.
void inform(const QString& message, const QString& informativeText);

// A critical alert whose `detailsText` (trimmed; nothing when only white space is left) goes
// into QVAlert's error box (QVShellAlertDetails.cpp). A handler gets the informative text and
// the details joined by a line break.
void critical(const QString& message, const QString& informativeText, const QString& detailsText);
// Whether a handler answers the alerts.
bool hasHandler();

// Every later alert goes to `handler` instead of the screen (null: the screen again). It gets
// the message, the informative text and the three titles, and answers as `ask` does.
using Handler = std::function<int(const QString& message, const QString& informativeText, const QString& defaultButton,
                                  const QString& alternateButton, const QString& otherButton)>;
void setHandler(Handler handler);

}  // namespace QVShellAlert
