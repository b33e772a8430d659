// The search field of a document window's toolbar: a line edit with a menu button (the
// switches of the search, taken from the window's menu template), a placeholder naming what
// is searched, and the keys of the search inside the field (QVKeyMapping's substitutes):
//
//   Return                      the field's own search (forwards, continuing)
//   Meta+S                      a search forwards, as the key "s"
//   Meta+Shift+S, Shift+Return  a search backwards, as the key "S"
//   Meta+G, F3                  back to the text without searching
//
// A key's command goes to the delegate with a QVSearchKeyEvent as its sender; the template's
// own shortcuts are tried first. Gaining the focus (other than by the window's activation or
// a closing pop-up) tells the delegate, which decides whether a search goes on.
//
// Main thread only.
#pragma once

#include <QLineEdit>
#include <QMenu>
#include <QPointer>

class QAction;
class QVSearchField;

// The sender of a command sent by a key in the field: the key's characters without
// modifiers ("s", "S", "g").
class QVSearchKeyEvent : public QObject {
    Q_OBJECT

public:
    explicit QVSearchKeyEvent(const QString& characters) : m_characters(characters) {}
    QString charactersIgnoringModifiers() const { return m_characters; }

private:
    QString m_characters;
};

class QVSearchFieldDelegate {
public:
    virtual ~QVSearchFieldDelegate() = default;
    virtual void searchFieldDidBecomeFirstResponder(QVSearchField* field) = 0;
    // Runs a key's command ("qvSearch", "qvCancelSearch"); true when it ran.
    virtual bool searchFieldTryToPerformWith(const QString& command, QObject* sender) = 0;
};

class QVSearchField : public QLineEdit {
    Q_OBJECT

public:
    explicit QVSearchField(QWidget* parent = nullptr);

    // Not owned; null for none.
    void setDelegate(QVSearchFieldDelegate* delegate) { m_delegate = delegate; }
    // The menu the field's button shows (not owned; the window's).
    void setSearchMenuTemplate(QMenu* menu) { m_menu = menu; }
    QMenu* searchMenuTemplate() const { return m_menu; }
    QAction* menuButton() const { return m_menuButton; }
    // The text's colour (black, or orange for a pattern that does not compile).
    void setTextColour(const QColor& colour);
    QColor textColour() const;

signals:
    // Return in the field.
    void searchRequested();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool performMenuKeyEquivalent(QKeyEvent* event);
    // The command and characters of a mapped search key; empty when it is none.
    static QString commandForKey(const QKeyEvent* event, QString* characters);

    QVSearchFieldDelegate* m_delegate = nullptr;
    QPointer<QMenu> m_menu;
    QAction* m_menuButton = nullptr;
};
