// The go-to-specification menu: fixed items first, then one item per grammar file of the
// delegate's document, rebuilt each time the menu opens (and on updateMenu):
//   - the primary grammar (mapped through the shared catalog): "[Deriving Schema...]",
//     disabled, while it has no text yet; "[Derived Schema - Primary]" for an in-memory
//     ("quorvel://schema/...") schema; else its relative string;
//   - without a primary grammar: "[Internal DTD Subset]";
//   - each further grammar file not equal to the primary one, "[Derived Schema - name.xsd]" for
//     in-memory ones.
// Grammar items carry their absolute URL (resolved against the document's) as data and open it
// through the delegate; the internal-subset item asks the delegate to select the DTD. With key
// equivalents the first variable item gets Ctrl+Alt+Up.
//
// Main thread only. The menu is not owned; the controller goes with it.
#pragma once

#include "platform/URL.h"

#include <QMenu>
#include <QObject>
#include <QPointer>

#include <optional>
#include <vector>

class QAction;

class QVGotoSpecificationMenuDelegate {
public:
    virtual ~QVGotoSpecificationMenuDelegate() = default;
    virtual platform::URL documentURL() const = 0;
    // None: no grammar; an empty (null) URL: a grammar without a URL yet.
    virtual std::optional<platform::URL> primarySpecificationURL() const = 0;
    virtual std::vector<platform::URL> specificationURLs() const = 0;
    // What the items do.
    virtual void openSpecificationURL(const platform::URL& url) = 0;
    virtual void selectDTD() = 0;
};

class QVGotoSpecificationMenuController : public QObject {
    Q_OBJECT

public:
    enum ControlSize { RegularControlSize = 0, SmallControlSize = 1, MiniControlSize = 2 };

    QVGotoSpecificationMenuController(QMenu* menu, ControlSize controlSize, bool addKeyEquivalents,
                                      int firstMenuItemIndexToRemove, QVGotoSpecificationMenuDelegate* delegate);
    ~QVGotoSpecificationMenuController() override;

    QMenu* menu() const { return m_menu; }
    void updateMenu() { menuNeedsUpdate(); }
    void menuNeedsUpdate();
    // A title of an in-memory schema ("quorvel://schema/0x.../name.xsd") loses everything up to
    // the file name.
    static QString menuTitle(const QString& title);
    // The font's point size for the control size.
    static double fontSizeForControlSize(ControlSize controlSize);
    QString description() const;

private:
    QAction* addItem(const QString& title, const platform::URL& url, bool keyEquivalent);

    QPointer<QMenu> m_menu;
    ControlSize m_controlSize;
    bool m_addKeyEquivalents;
    int m_firstMenuItemIndexToRemove;
    QVGotoSpecificationMenuDelegate* m_delegate;
};
