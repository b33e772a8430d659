// The application's one alert: a message, an informative text, up to three buttons, an
// optional accessory widget under the texts and an icon by style. It runs either
// application-modally (runModal) or as a sheet: window-modal on a document window, opened
// with open() so that no nested event loop runs while the window waits for the answer.
//
// Answers are the platform's return codes: the default button 1, the alternate button 0, the
// other button -1. Return presses the default button unless the alternate one was made the
// default (makeAlternateButtonDefault); Escape presses a button titled "Cancel" when there is
// one, else does nothing.
//
// The error box (addErrorBoxForDescription) shows a long error description under the texts:
// plain when it fits, else in a scrolling box whose height stays under 65 % of the screen's
// visible height.
//
// Tests (and the preferences' tests) install a presenter with `setPresenter`: every run and
// sheet then goes to it instead of the screen and its answer is the alert's answer.
//
// Main thread only.
#pragma once

#include "platform/Error.h"

#include <QDialog>
#include <QPointer>

#include <functional>

class QLabel;
class QPushButton;
class QVBoxLayout;
class QHBoxLayout;

class QVAlert : public QDialog {
    Q_OBJECT

public:
    enum Style { WarningStyle, InformationalStyle, CriticalStyle };
    enum ReturnCode { DefaultReturn = 1, AlternateReturn = 0, OtherReturn = -1 };

    explicit QVAlert(QWidget* parent = nullptr);
    ~QVAlert() override;

    // An alert with the three buttons: a null default title gives "OK", a null alternate or
    // other title no button. The informative text is shown as given (no format is applied).
    // The caller owns the alert (or `parent` does).
    static QVAlert* alertWithMessageTextDefaultButtonAlternateButtonOtherButtonInformativeText(
        const QString& message, const QString& defaultButton, const QString& alternateButton,
        const QString& otherButton, const QString& informativeText, QWidget* parent = nullptr);

    QString messageText() const;
    void setMessageText(const QString& text);
    QString informativeText() const;
    void setInformativeText(const QString& text);
    Style alertStyle() const { return m_style; }
    void setAlertStyle(Style style);

    // Titles in the order default, alternate, other; null titles as above.
    void setButtonTitles(const QString& defaultButton, const QString& alternateButton, const QString& otherButton);
    QPushButton* defaultButton() const { return m_buttons[0]; }
    QPushButton* alternateButton() const { return m_buttons[1]; }
    QPushButton* otherButton() const { return m_buttons[2]; }
    // Return then answers the alternate button (nothing changes without one).
    void makeAlternateButtonDefault();

    // The widget under the texts (owned by the alert from here on); null removes none.
    QWidget* accessoryView() const { return m_accessory; }
    void setAccessoryView(QWidget* view);

    // Adds the error box for `description` (see the banner); white space at both ends is
    // dropped and an empty description adds nothing. Answers the box's widget or null.
    QWidget* addErrorBoxForDescription(const QString& description);
    // The screen's visible height the box is measured against (tests pin it).
    static void setVisibleScreenHeightForTesting(int height);

    // Runs application-modally and answers the code of the button pressed.
    int runModal();
    // Shows the alert window-modally on `window` and returns at once; `didEnd` gets the code.
    // `window` null runs it as an application-modal sheet of no window.
    void beginSheetModalForWindowCompletionHandler(QWidget* window, std::function<void(int)> didEnd);
    // The code of the last answer (DefaultReturn until one is given).
    int returnCode() const { return m_returnCode; }

    // --- Alert sheets of the windows (QVAlertSheets.cpp) ----------------------------------
    // Called with the alert and its return code when a sheet ends; the alert is deleted
    // after the call.
    using DidEnd = std::function<void(QVAlert& alert, int returnCode)>;

    // A critical alert shown as a sheet on `window`: the title as message, the three button
    // titles (null: the platform's default for that button), the details followed, when the
    // error has a description, by a blank line (only after non-empty details) and that
    // description; an accessory widget (null: none); with `makeAlternateButtonDefault`, Return
    // answers the alternate button. Answers the alert, already shown.
    static QVAlert* alertSheetForWindowMessageTitleDetailsDefaultButtonAlternateButtonOtherButtonMakeAlternateButtonDefaultAccessoryViewErrorDidEnd(
        QWidget* window, const QString& title, const QString& details, const QString& defaultButton,
        const QString& alternateButton, const QString& otherButton, bool makeAlternateButtonDefault,
        QWidget* accessoryView, const platform::Error* error, DidEnd didEnd);
    // The same with the default single button and nothing else.
    static QVAlert* alertSheetForWindowMessageTitleDetailsError(QWidget* window, const QString& title,
                                                                const QString& details, const platform::Error* error);
    // The informative text of those sheets.
    static QString informativeTextForDetailsError(const QString& details, const platform::Error* error);

    // Every later run and sheet goes to `presenter` (null: to the screen again).
    using Presenter = std::function<int(QVAlert& alert)>;
    static void setPresenter(Presenter presenter);

    // Closing the window answers as Escape would, else with the alternate (or default) code.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void answer(int code);
    void rebuildButtons();

    Style m_style = WarningStyle;
    QLabel* m_icon = nullptr;
    QLabel* m_message = nullptr;
    QLabel* m_informative = nullptr;
    QVBoxLayout* m_textColumn = nullptr;
    QHBoxLayout* m_buttonRow = nullptr;
    QPushButton* m_buttons[3] = {nullptr, nullptr, nullptr};  // children of the alert
    QPointer<QWidget> m_accessory;
    int m_returnCode = DefaultReturn;
    std::function<void(int)> m_didEnd;
};
