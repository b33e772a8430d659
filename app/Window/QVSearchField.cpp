/*
 * Routes key presses in the field through three stages: the shortcuts of the menu template, then
 * the mapped search keys offered to the delegate, then ordinary line editing. A stage that takes
 * the key ends the journey, so a key the delegate declines is still typed or handled by QLineEdit.
 * Menu and delegate are both optional, and each is tested before use.
 */
#include "app/Window/QVSearchField.h"

#include "app/Window/QVKeyMapping.h"

#include <QAction>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QStyle>

QVSearchField::QVSearchField(QWidget* parent) : QLineEdit(parent)
{
    setObjectName(QStringLiteral("_searchField"));
    setClearButtonEnabled(true);
    QIcon icon = QIcon::fromTheme(QStringLiteral("edit-find"));
    // A theme without this icon gives a null one, so the style's own icon stands in and the button
    // stays visible.
    if (icon.isNull())
        icon = style()->standardIcon(QStyle::SP_FileDialogContentsView);
    m_menuButton = addAction(icon, QLineEdit::LeadingPosition);
    m_menuButton->setObjectName(QStringLiteral("_searchMenuButton"));
    m_menuButton->setToolTip(QStringLiteral("Search options"));
    connect(m_menuButton, &QAction::triggered, this, [this] {
        if (m_menu)
            m_menu->popup(mapToGlobal(rect().bottomLeft()));
    });
    connect(this, &QLineEdit::returnPressed, this, &QVSearchField::searchRequested);
}

void QVSearchField::setTextColour(const QColor& colour)
{
    QPalette p = palette();
    p.setColor(QPalette::Text, colour);
    setPalette(p);
}

QColor QVSearchField::textColour() const { return palette().color(QPalette::Text); }

void QVSearchField::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // The window coming back, or a menu closing, leaves the field as it was.
    const Qt::FocusReason reason = event->reason();
    if (m_delegate && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
        m_delegate->searchFieldDidBecomeFirstResponder(this);
}

bool QVSearchField::performMenuKeyEquivalent(QKeyEvent* event)
{
    if (!m_menu)
        return false;
    // Holds a single key with its modifiers, so a shortcut of several chords never equals it. Only
    // the menu's direct actions are compared, not those of its submenus.
    const QKeySequence pressed(event->keyCombination());
    for (QAction* action : m_menu->actions()) {
        if (!action->shortcut().isEmpty() && action->shortcut() == pressed && action->isEnabled()) {
            action->trigger();
            return true;
        }
    }
    return false;
}

QString QVSearchField::commandForKey(const QKeyEvent* event, QString* characters)
{
    const QKeySequence pressed(event->keyCombination());
    struct Row {
        const char* mapped;
        const char* command;
        const char* characters;
    };
    // Both search directions share one command and differ only in the characters, "s" or "S". Rows
    // are tried in order and the first match wins; `characters` is written only then.
    static const Row rows[] = {
        {"qvSearchNext", "qvSearch", "s"},
        {"qvSearchPrevious", "qvSearch", "S"},
        {"qvCancelSearch", "qvCancelSearch", "g"},
    };
    for (const Row& row : rows) {
        if (!QVKeyMapping::substituteShortcutsForCommand(QString::fromLatin1(row.mapped)).contains(pressed))
            continue;
        *characters = QString::fromLatin1(row.characters);
        return QString::fromLatin1(row.command);
    }
    return QString();
}

void QVSearchField::keyPressEvent(QKeyEvent* event)
{
    if (performMenuKeyEquivalent(event))
        return;
    // Plain Return is the field's own action (returnPressed).
    const bool plainReturn = (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    QString characters;
    // Plain Return skips the mapping, so no substitute can take it away from returnPressed. Enter
    // on the keypad counts as plain because its KeypadModifier is masked off, while Shift+Return
    // still reaches the mapping.
    const QString command = plainReturn ? QString() : commandForKey(event, &characters);
    if (!command.isEmpty() && m_delegate) {
        // The sender lives on the stack for the length of this call, so the delegate must not keep
        // the pointer.
        QVSearchKeyEvent sender(characters);
        if (m_delegate->searchFieldTryToPerformWith(command, &sender)) {
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}
