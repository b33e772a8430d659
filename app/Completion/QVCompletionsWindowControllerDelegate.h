// What the completion pop-up reports to the one who opened it (the completions controller of
// the text view). Every call comes from the main thread, while the pop-up is open; after
// selectedCompletion or cancelledSelection the pop-up calls nothing more.
#pragma once

#include "platform/AttributedString.h"

#include <memory>
#include <optional>

class QVCompletionsWindowController;
class QVXMLCompletion;

class QVCompletionsWindowControllerDelegate {
public:
    virtual ~QVCompletionsWindowControllerDelegate() = default;

    // The highlighted row changed (also once when the pop-up opens).
    virtual void completionsWindowControllerSelectionDidChange(QVCompletionsWindowController& window) = 0;
    // The user chose `completion` (null: Return on the placeholder or with nothing selected);
    // `alternate` is whether the items showed their alternative form.
    virtual void completionsWindowControllerSelectedCompletionAlternate(
        QVCompletionsWindowController& window, const std::shared_ptr<QVXMLCompletion>& completion, bool alternate) = 0;
    virtual void completionsWindowControllerAppliedFilter(QVCompletionsWindowController& window,
                                                          const QString& filter) = 0;
    // The documentation of the highlighted item when it is known at once; none shows the
    // "no documentation" text until (if ever) showDocumentationForCompletion delivers it.
    virtual std::optional<platform::AttributedString> documentationForCompletionsWindowController(
        QVCompletionsWindowController& window) = 0;
    virtual void completionsWindowControllerCancelledSelection(QVCompletionsWindowController& window) = 0;
};
