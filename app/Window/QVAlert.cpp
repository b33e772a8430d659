/*
 * Shows an alert dialog with an icon, a bold message, smaller explanatory text, up to three
 * buttons and an optional extra view, and reports which button was chosen as a code. Button clicks
 * and dismissals end in answer(), which records the code, closes the dialog and calls the
 * completion handler if one is waiting. An alert runs either blocking, with the code returned, or
 * as a sheet, with the code handed to the handler. An installed presenter, shared by all alerts,
 * replaces showing the dialog in both cases and supplies the code itself.
 */
#include "app/Window/QVAlert.h"

#include "QVXML/QVXMLConstants.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QVAlert::Presenter& installedPresenter()
{
    static auto* presenter = new QVAlert::Presenter;  // outlives exit
    return *presenter;
}

// Zero, the initial value, means nothing is pinned, and addErrorBoxForDescription() then measures
// the real screen.
int& pinnedScreenHeight()
{
    static int height = 0;
    return height;
}

// The smallest scrolling box still worth showing: a few lines of the description.
constexpr int MinimumErrorBoxHeight = 60;

}  // namespace

QVAlert::QVAlert(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("QVAlert"));
    auto* outer = new QHBoxLayout(this);
    m_icon = new QLabel(this);
    m_icon->setAlignment(Qt::AlignTop);
    outer->addWidget(m_icon);
    m_textColumn = new QVBoxLayout;
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("messageText"));
    m_message->setWordWrap(true);
    QFont bold = m_message->font();
    bold.setBold(true);
    m_message->setFont(bold);
    m_informative = new QLabel(this);
    m_informative->setObjectName(QStringLiteral("informativeText"));
    m_informative->setWordWrap(true);
    m_informative->setTextFormat(Qt::PlainText);
    m_message->setTextFormat(Qt::PlainText);
    m_textColumn->addWidget(m_message);
    m_textColumn->addWidget(m_informative);
    m_buttonRow = new QHBoxLayout;
    m_buttonRow->addStretch(1);
    m_textColumn->addLayout(m_buttonRow);
    outer->addLayout(m_textColumn, 1);
    setAlertStyle(WarningStyle);
    // Three null titles leave a single "OK" button, so the first button exists from construction
    // on; rebuildButtons() and makeAlternateButtonDefault() use it without a check.
    setButtonTitles(QString(), QString(), QString());
}

QVAlert::~QVAlert() = default;

QVAlert* QVAlert::alertWithMessageTextDefaultButtonAlternateButtonOtherButtonInformativeText(
    const QString& message, const QString& defaultButton, const QString& alternateButton, const QString& otherButton,
    const QString& informativeText, QWidget* parent)
{
    auto* alert = new QVAlert(parent);
    alert->setMessageText(message);
    alert->setButtonTitles(defaultButton, alternateButton, otherButton);
    alert->setInformativeText(informativeText);
    return alert;
}

QString QVAlert::messageText() const
{
    return m_message->text();
}

void QVAlert::setMessageText(const QString& text)
{
    m_message->setText(text);
    setWindowTitle(text);
}

QString QVAlert::informativeText() const
{
    return m_informative->text();
}

void QVAlert::setInformativeText(const QString& text)
{
    m_informative->setText(text);
    // A hidden label takes no room in the layout, so an alert without informative text closes up.
    m_informative->setVisible(!text.isEmpty());
}

void QVAlert::setAlertStyle(Style style)
{
    m_style = style;
    // Indexed by the style's value, so the order here must follow the enum's.
    const QStyle::StandardPixmap icons[] = {QStyle::SP_MessageBoxWarning, QStyle::SP_MessageBoxInformation,
                                            QStyle::SP_MessageBoxCritical};
    const int size = style == CriticalStyle ? 48 : 40;
    m_icon->setPixmap(QApplication::style()->standardIcon(icons[style]).pixmap(size, size));
}

// Null and empty titles differ: a null default title becomes "OK" and a null alternate or other
// title means no such button, while an empty but non-null one still makes a button. The previous
// buttons are replaced, and the default returns to the first button even after
// makeAlternateButtonDefault().
void QVAlert::setButtonTitles(const QString& defaultButton, const QString& alternateButton,
                              const QString& otherButton)
{
    const QString titles[3] = {defaultButton.isNull() ? QStringLiteral("OK") : defaultButton, alternateButton,
                               otherButton};
    const int codes[3] = {DefaultReturn, AlternateReturn, OtherReturn};
    for (int i = 0; i < 3; ++i) {
        delete m_buttons[i];
        m_buttons[i] = nullptr;
        if (titles[i].isNull())
            continue;
        auto* button = new QPushButton(titles[i], this);
        // In a dialog, push buttons are auto-default unless told otherwise, and a focused one
        // would then take over the Return key from the default chosen below.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, code = codes[i]] { answer(code); });
        m_buttons[i] = button;
    }
    rebuildButtons();
    m_buttons[0]->setDefault(true);
}

// Deleting the layout items leaves the button widgets alive, since an item does not own its
// widget. Titles "Save", "Cancel" and "Discard", in argument order, end up as Discard, a stretch,
// Cancel, Save.
void QVAlert::rebuildButtons()
{
    // Right to left as the platform places them: default rightmost, then alternate, with the
    // other button at the far left.
    while (m_buttonRow->count() > 0)
        delete m_buttonRow->takeAt(0);
    if (m_buttons[2])
        m_buttonRow->addWidget(m_buttons[2]);
    m_buttonRow->addStretch(1);
    if (m_buttons[1])
        m_buttonRow->addWidget(m_buttons[1]);
    m_buttonRow->addWidget(m_buttons[0]);
}

void QVAlert::makeAlternateButtonDefault()
{
    if (!m_buttons[1])
        return;
    m_buttons[0]->setDefault(false);
    m_buttons[1]->setDefault(true);
}

// The alert becomes the view's parent and so its owner, and a view set earlier is deleted. Null
// leaves the present view in place.
void QVAlert::setAccessoryView(QWidget* view)
{
    if (!view)
        return;
    if (m_accessory)
        delete m_accessory;
    m_accessory = view;
    view->setParent(this);
    // Under the informative text, above the buttons.
    m_textColumn->insertWidget(m_textColumn->indexOf(m_informative) + 1, view);
    view->show();
}

void QVAlert::setVisibleScreenHeightForTesting(int height)
{
    pinnedScreenHeight() = height;
}

// Adds the description as a plain label, or as a scrolling box when it is too tall for the screen.
// The alert owns the returned box; a blank description adds nothing and gives null.
QWidget* QVAlert::addErrorBoxForDescription(const QString& description)
{
    const QString d = description.trimmed();
    if (d.isEmpty())
        return nullptr;
    // The width and height read below are those of the alert without the box, so the texts and
    // buttons should be set before this call.
    adjustSize();
    const int w = int(0.8 * width());
    const QFont font = QVXMLConstants::UIFont() ? QVXMLConstants::UIFont()->toQFont() : QApplication::font();
    // The rectangle is practically endless in height, so only the wrap width shapes the measured
    // text.
    const int textHeight =
        QFontMetrics(font).boundingRect(QRect(0, 0, w, 1 << 24), Qt::TextWordWrap, d).height();
    const int h = height();
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const int visible = pinnedScreenHeight() > 0 ? pinnedScreenHeight() : (screen ? screen->availableGeometry().height() : 0);
    // With 1000 visible pixels the limit is 650: text 600 high gets the label, text 900 high the
    // scrolling box. In an alert 200 high that box is 450 high; in one 620 high only 30 would
    // remain, so the minimum of 60 applies.
    const double m = 0.65 * visible;
    QWidget* box = nullptr;
    if (textHeight > m) {
        auto* scrolling = new QPlainTextEdit;
        scrolling->setPlainText(d);
        scrolling->setReadOnly(true);
        scrolling->setFrameShape(QFrame::NoFrame);
        scrolling->viewport()->setAutoFillBackground(false);
        scrolling->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        scrolling->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        scrolling->setFont(font);
        // A box taller than the room the screen leaves would push the buttons off screen; one
        // that the alert itself already fills keeps a few lines rather than vanishing.
        scrolling->setFixedSize(w, std::max(int(m) - h, MinimumErrorBoxHeight));
        box = scrolling;
    } else {
        auto* plain = new QLabel(d);
        plain->setTextFormat(Qt::PlainText);
        plain->setWordWrap(true);
        plain->setTextInteractionFlags(Qt::TextSelectableByMouse);
        plain->setFont(font);
        plain->setFixedWidth(w);
        box = plain;
    }
    box->setObjectName(QStringLiteral("errorBox"));
    setAccessoryView(box);
    return box;
}

// With a presenter, the dialog is neither shown nor finished, and its code is returned directly.
// Otherwise exec() blocks until answer() has stored the code.
int QVAlert::runModal()
{
    if (const Presenter& presenter = installedPresenter()) {
        m_returnCode = presenter(*this);
        return m_returnCode;
    }
    setWindowModality(Qt::ApplicationModal);
    exec();
    return m_returnCode;
}

void QVAlert::beginSheetModalForWindowCompletionHandler(QWidget* window, std::function<void(int)> didEnd)
{
    m_didEnd = std::move(didEnd);
    if (const Presenter& presenter = installedPresenter()) {
        // Answered after the caller returns, as a sheet's end always is.
        const int code = presenter(*this);
        // The alert is the timer's context, so if it is destroyed before the event loop runs, the
        // handler is not called.
        QTimer::singleShot(0, this, [this, code] { answer(code); });
        return;
    }
    if (window) {
        // The flags are passed again because setParent() with a parent alone would clear them and
        // embed the alert in the window as an ordinary child.
        setParent(window->window(), windowFlags() | Qt::Sheet | Qt::Dialog);
        setWindowModality(Qt::WindowModal);
    } else {
        setWindowModality(Qt::ApplicationModal);
    }
    open();
}

void QVAlert::setPresenter(Presenter presenter)
{
    installedPresenter() = std::move(presenter);
}

void QVAlert::keyPressEvent(QKeyEvent* event)
{
    // Escape presses a button only if its title is exactly "Cancel". Without one the key is
    // swallowed here, since QDialog would otherwise call reject() and dismiss the alert.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        for (QPushButton* button : m_buttons) {
            if (button && button->text() == QLatin1String("Cancel")) {
                button->click();
                return;
            }
        }
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Closing the window arrives here too. It counts as a click on "Cancel" if there is one; otherwise
// an alert with "Delete" and "Keep" answers AlternateReturn, and one with "OK" alone
// DefaultReturn.
void QVAlert::reject()
{
    for (QPushButton* button : m_buttons) {
        if (button && button->text() == QLatin1String("Cancel")) {
            button->click();
            return;
        }
    }
    answer(m_buttons[1] ? AlternateReturn : DefaultReturn);
}

void QVAlert::answer(int code)
{
    // Stored before done(), because runModal() reads it as soon as exec() returns.
    m_returnCode = code;
    hide();
    // done() ends exec() and sends finished(); the handler runs once, after it.
    done(code == DefaultReturn ? QDialog::Accepted : QDialog::Rejected);
    // The member is emptied before the call, so the handler may begin another sheet on this alert
    // without its new handler being lost.
    if (auto didEnd = std::exchange(m_didEnd, nullptr))
        didEnd(code);
}
