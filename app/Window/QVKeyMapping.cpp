/*
 * Translates between key equivalents and Qt's keys by scanning small constant tables. A key
 * sequence is joined from two lookups: the mask gives the modifiers, the first character gives the
 * key. The substitutes form a separate lookup by command name, which the character mapping does
 * not consult.
 */
#include "app/Window/QVKeyMapping.h"

namespace QVKeyMapping {

namespace {

struct ModifierRow {
    quint64 mask;
    Qt::KeyboardModifier modifier;
};

constexpr ModifierRow Modifiers[] = {
    {ShiftKeyMask, Qt::ShiftModifier},
    {ControlKeyMask, Qt::MetaModifier},
    {AlternateKeyMask, Qt::AltModifier},
    {CommandKeyMask, Qt::ControlModifier},
};

struct CharacterRow {
    char16_t character;
    Qt::Key key;
};

// Two characters may share a key: carriage return and line feed are both Return, 0x7F and 0x08
// both Backspace. The table is searched before the ranges in keyForCharacter.
constexpr CharacterRow Characters[] = {
    {0xF700, Qt::Key_Up},       {0xF701, Qt::Key_Down},    {0xF702, Qt::Key_Left},    {0xF703, Qt::Key_Right},
    {0xF728, Qt::Key_Delete},   {0xF729, Qt::Key_Home},    {0xF72B, Qt::Key_End},     {0xF72C, Qt::Key_PageUp},
    {0xF72D, Qt::Key_PageDown}, {u'\r', Qt::Key_Return},   {u'\n', Qt::Key_Return},   {u'\t', Qt::Key_Tab},
    {0x1B, Qt::Key_Escape},     {0x7F, Qt::Key_Backspace}, {0x08, Qt::Key_Backspace}, {u' ', Qt::Key_Space},
};

struct SubstituteRow {
    const char* command;
    // A command with one substitute leaves the second slot as a default combination, whose key is
    // Key_unknown.
    QKeyCombination keys[2];
};

const SubstituteRow Substitutes[] = {
    // Control-Tab: the desktop switches windows with it.
    {"qvIndent", {QKeyCombination(Qt::ControlModifier, Qt::Key_I), QKeyCombination()}},
    // Control-S / Control-G in the search field (search, back to the text): Ctrl+S stays Save.
    {"qvSearchNext", {QKeyCombination(Qt::MetaModifier, Qt::Key_S), QKeyCombination(Qt::Key_Return)}},
    {"qvSearchPrevious",
     {QKeyCombination(Qt::MetaModifier | Qt::ShiftModifier, Qt::Key_S),
      QKeyCombination(Qt::ShiftModifier, Qt::Key_Return)}},
    {"qvCancelSearch", {QKeyCombination(Qt::MetaModifier, Qt::Key_G), QKeyCombination(Qt::Key_F3)}},
};

}  // namespace

Qt::KeyboardModifiers modifiersForMask(quint64 mask)
{
    Qt::KeyboardModifiers modifiers;
    // Bits without a row are ignored. For example, 0x120000 holds the shift and command bits and
    // gives Shift and Ctrl.
    for (const ModifierRow& row : Modifiers)
        if (mask & row.mask)
            modifiers |= row.modifier;
    return modifiers;
}

quint64 maskForModifiers(Qt::KeyboardModifiers modifiers)
{
    quint64 mask = 0;
    for (const ModifierRow& row : Modifiers)
        if (modifiers & row.modifier)
            mask |= row.mask;
    return mask;
}

int keyForCharacter(QChar character)
{
    for (const CharacterRow& row : Characters)
        if (character.unicode() == row.character)
            return row.key;
    // Both ranges are consecutive, so the distance carries over: 0xF704 gives F1, and 0xF70F, 11
    // further, gives F12.
    if (character.unicode() >= 0xF704 && character.unicode() <= 0xF70F)  // F1 ... F12
        return Qt::Key_F1 + (character.unicode() - 0xF704);
    // Qt names letter keys by their upper-case code, so 'i' and 'I' both give Key_I. The case is
    // not lost: the caller turns it into Shift.
    if (character.isLetter())
        return character.toUpper().unicode();
    // For printable ASCII, Qt's key code is the character code itself.
    if (character.unicode() >= 0x20 && character.unicode() < 0x7F)
        return character.unicode();
    return Qt::Key_unknown;
}

// Only the first character is read. "Z" with the command mask gives Ctrl+Shift+Z, the same as "z"
// with the command and shift masks.
QKeySequence keySequenceForKeyEquivalentModifierMask(const QString& keyEquivalent, quint64 mask)
{
    if (keyEquivalent.isEmpty())
        return QKeySequence();
    const QChar character = keyEquivalent.at(0);
    Qt::KeyboardModifiers modifiers = modifiersForMask(mask);
    // An upper-case letter is typed with Shift.
    if (character.isLetter() && character.isUpper())
        modifiers |= Qt::ShiftModifier;
    const int key = keyForCharacter(character);
    if (key == Qt::Key_unknown)
        return QKeySequence();
    return QKeySequence(QKeyCombination(modifiers, Qt::Key(key)));
}

QList<QKeySequence> substituteShortcutsForCommand(const QString& command)
{
    QList<QKeySequence> shortcuts;
    for (const SubstituteRow& row : Substitutes) {
        if (command != QLatin1String(row.command))
            continue;
        // Unused slots are skipped here, so qvIndent yields one sequence and the search commands
        // two each, in table order.
        for (const QKeyCombination& keys : row.keys)
            if (keys.key() != Qt::Key_unknown && keys.key() != Qt::Key(0))
                shortcuts.append(QKeySequence(keys));
    }
    return shortcuts;
}

}  // namespace QVKeyMapping
