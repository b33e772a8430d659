// The one table between the key equivalents the commands are written with and Qt's keys.
// Command is Ctrl, Control is Meta and Option is Alt; Shift stays Shift. A key equivalent
// is a one-character text: an upper-case letter means Shift, the function-key characters
// (U+F700 up arrow, ...) name the arrow and function keys.
//
// A few keys do not map one to one: Control-Tab (re-indent) would be taken by the desktop and
// becomes Ctrl+I; the search field's Control-S and Control-G become Meta+S and Meta+G, and
// also Return and F3 inside the field, because Ctrl+S stays Save.
#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

namespace QVKeyMapping {

// The platform's modifier masks.
inline constexpr quint64 ShiftKeyMask = 0x20000;
inline constexpr quint64 ControlKeyMask = 0x40000;
inline constexpr quint64 AlternateKeyMask = 0x80000;
inline constexpr quint64 CommandKeyMask = 0x100000;

Qt::KeyboardModifiers modifiersForMask(quint64 mask);
quint64 maskForModifiers(Qt::KeyboardModifiers modifiers);

// Qt's key for one key-equivalent character (Qt::Key_unknown for none).
int keyForCharacter(QChar character);

// The key sequence of a key equivalent with its modifier mask; empty for an empty equivalent.
QKeySequence keySequenceForKeyEquivalentModifierMask(const QString& keyEquivalent, quint64 mask);

// The keys that stand in for key equivalents that are not mapped one to one, by the command
// they run ("qvIndent", "qvSearchNext", ...); empty for any other command.
QList<QKeySequence> substituteShortcutsForCommand(const QString& command);

}  // namespace QVKeyMapping
