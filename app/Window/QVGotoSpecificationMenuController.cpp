/*
 * Rebuilds the variable tail of a menu whenever it is about to open, turning the specification
 * URLs reported by a delegate into actions. Each URL goes through the shared catalog first; the
 * mapped form decides the title and is resolved against the document for opening. The menu's
 * leading items, up to the index given at construction, are left in place. Choosing an item calls
 * back into the delegate, which is held as a plain pointer and so must outlive the controller
 * unless it is null.
 */
#include "app/Window/QVGotoSpecificationMenuController.h"

#include "QVServices/NSURLExtensions.h"
#include "QVXML/Catalog/QVCatalog.h"

#include <QAction>
#include <QMenu>

namespace {

// Falls back to the given URL when there is no catalog or no mapping. A null URL comes back null,
// which menuNeedsUpdate relies on to recognise a schema still being derived.
platform::URL catalogMapping(const platform::URL& url)
{
    if (url.isNull())
        return url;
    const auto catalog = QVCatalog::sharedCatalog();
    if (!catalog)
        return url;
    const platform::URL mapped = catalog->URLForURI(url.absoluteString());
    return mapped.isNull() ? url : mapped;
}

// Both sides are compared in upper case, so the letter case of scheme and host doesn't matter.
bool isInMemorySchema(const platform::URL& url)
{
    return url.scheme().toUpper() == QLatin1String("QUORVEL") && url.host().toUpper() == QLatin1String("SCHEMA");
}

}  // namespace

QVGotoSpecificationMenuController::QVGotoSpecificationMenuController(QMenu* menu, ControlSize controlSize,
                                                                     bool addKeyEquivalents,
                                                                     int firstMenuItemIndexToRemove,
                                                                     QVGotoSpecificationMenuDelegate* delegate)
    : QObject(menu),
      m_menu(menu),
      m_controlSize(controlSize),
      m_addKeyEquivalents(addKeyEquivalents),
      m_firstMenuItemIndexToRemove(firstMenuItemIndexToRemove),
      m_delegate(delegate)
{
    connect(menu, &QMenu::aboutToShow, this, &QVGotoSpecificationMenuController::menuNeedsUpdate);
}

// A child of its menu: Qt drops the connection when either goes.
QVGotoSpecificationMenuController::~QVGotoSpecificationMenuController() = default;

double QVGotoSpecificationMenuController::fontSizeForControlSize(ControlSize controlSize)
{
    switch (controlSize) {
    case SmallControlSize: return 11;
    case MiniControlSize: return 9;
    default: return 13;
    }
}

QString QVGotoSpecificationMenuController::menuTitle(const QString& title)
{
    static const QString prefix = QStringLiteral("quorvel://schema/0x");
    if (!title.startsWith(prefix))
        return title;
    const qsizetype slash = title.indexOf(QLatin1Char('/'), prefix.size());
    return slash < 0 ? title : title.mid(slash + 1);
}

// The shortcut needs both the caller's request and the controller's setting. A null URL produces
// an item with no action, which the caller then disables or connects itself.
QAction* QVGotoSpecificationMenuController::addItem(const QString& title, const platform::URL& url, bool keyEquivalent)
{
    QAction* item = m_menu->addAction(menuTitle(title));
    QFont font = item->font();
    font.setPointSizeF(fontSizeForControlSize(m_controlSize));
    item->setFont(font);
    if (keyEquivalent && m_addKeyEquivalents)
        item->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Up));
    if (!url.isNull()) {
        item->setObjectName(QStringLiteral("openDocumentWithContentsOfURL:"));
        item->setData(url.absoluteString());
        connect(item, &QAction::triggered, this, [this, url] {
            if (m_delegate)
                m_delegate->openSpecificationURL(url);
        });
    }
    return item;
}

void QVGotoSpecificationMenuController::menuNeedsUpdate()
{
    if (!m_menu)
        return;
    // Removes from the end until the fixed items remain: with an index of 2 and five actions,
    // three go. Handlers connected to earlier items would otherwise pile up with each opening.
    while (m_menu->actions().size() > m_firstMenuItemIndexToRemove) {
        QAction* last = m_menu->actions().constLast();
        m_menu->removeAction(last);
        // Only actions the menu is parent of are deleted; one owned elsewhere is merely taken out.
        if (last->parent() == m_menu)
            delete last;
    }
    if (!m_delegate)
        return;
    const platform::URL document = m_delegate->documentURL();
    // Three cases follow: no value means the internal subset, a value with an empty URL means a
    // schema in progress, and anything else is a URL to open.
    const std::optional<platform::URL> primary = m_delegate->primarySpecificationURL();
    const platform::URL mappedPrimary = primary ? catalogMapping(*primary) : platform::URL();
    if (primary) {
        // An empty primary URL is a schema still being derived.
        if (mappedPrimary.absoluteString().isEmpty()) {
            QAction* item = addItem(QStringLiteral("[Deriving Schema...]"), {}, false);
            item->setEnabled(false);
        } else {
            addItem(isInMemorySchema(mappedPrimary) ? QStringLiteral("[Derived Schema - Primary]")
                                                    : mappedPrimary.relativeString(),
                    NSURLExtensions::absoluteURLForURLRelativeToURL(mappedPrimary, document), true);
        }
    } else {
        QAction* item = addItem(QStringLiteral("[Internal DTD Subset]"), {}, true);
        item->setObjectName(QStringLiteral("qvSelectDTD:"));
        connect(item, &QAction::triggered, this, [this] {
            if (m_delegate)
                m_delegate->selectDTD();
        });
    }
    for (const platform::URL& url : m_delegate->specificationURLs()) {
        const platform::URL mapped = catalogMapping(url);
        // The comparison uses mapped URLs, so two different URLs the catalog sends to the same
        // place as the primary are both left out. Repeats among the further URLs themselves are
        // kept.
        if (mapped.isNull() || (!mappedPrimary.isNull() && mapped.absoluteString() == mappedPrimary.absoluteString()))
            continue;
        addItem(isInMemorySchema(mapped)
                    ? QStringLiteral("[Derived Schema - %1]").arg(NSURLExtensions::lastPathComponentQV(mapped))
                    : mapped.relativeString(),
                NSURLExtensions::absoluteURLForURLRelativeToURL(mapped, document), false);
    }
}

QString QVGotoSpecificationMenuController::description() const
{
    QStringList titles;
    if (m_menu)
        for (const QAction* item : m_menu->actions())
            titles << item->text();
    return QStringLiteral("[QVGotoSpecificationMenuController/%1] gotoSpecificationMenu.itemArray: (%2); "
                          "firstMenuItemIndexToRemove: %3; addKeyEquivalents: %4; delegate: %5")
        .arg(QString::number(reinterpret_cast<quintptr>(this), 16), titles.join(QStringLiteral(", ")))
        .arg(m_firstMenuItemIndexToRemove)
        .arg(m_addKeyEquivalents ? QStringLiteral("YES") : QStringLiteral("NO"))
        .arg(QString::number(reinterpret_cast<quintptr>(m_delegate), 16));
}
