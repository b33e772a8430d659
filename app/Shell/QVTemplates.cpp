/*
 * Builds the menu of document templates from folders on disk and loads the text of the one chosen.
 * buildNewFromTemplateMenu clears what an earlier build added, then lists the application's
 * folder, a separator and the user's folder, with subfolders as submenus.
 * relativeNameOfTemplateItem turns a chosen item back into a relative path, which textForTemplate
 * looks up in the template folders in order and decodes. The folder list is shared state: it is
 * found once and kept, unless setTemplatePaths overrides it.
 */
#include "app/Shell/QVTemplates.h"

#include "QVServices/QVErrorRecoveryAttempter.h"
#include "QVServices/QVSLog.h"
#include "platform/Paths.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QStringDecoder>

namespace {

// Marks the items the builder made, so that a rebuild removes exactly those.
constexpr const char* templateItemProperty = "qvTemplateItem";

// Without a value there is no override. A static inside a function is created on first use,
// whatever the order in which other statics start.
std::optional<QStringList>& overriddenPaths()
{
    static std::optional<QStringList> paths;
    return paths;
}

// The title as stored: the item's data holds it unescaped (menus read "&" as a mnemonic).
QString titleOf(const QAction* item)
{
    const QVariant stored = item->data();
    return stored.isValid() ? stored.toString() : item->text();
}

void markAsTemplateItem(QAction* item)
{
    item->setProperty(templateItemProperty, true);
}

QString windows1252(const QByteArray& bytes)
{
    // 0x80-0x9F differ from Latin-1; the five unassigned bytes keep their C1 code points.
    static const char16_t high[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        // Plain char may be signed, which would make bytes from 0x80 up negative and break the
        // range test and the table index. Byte 0x80 takes high[0], while 0xE9 lies outside the
        // table's range and becomes U+00E9 directly.
        const auto byte = static_cast<unsigned char>(c);
        text.append(byte >= 0x80 && byte < 0xA0 ? QChar(high[byte - 0x80]) : QChar(byte));
    }
    return text;
}

}  // namespace

namespace QVTemplates {

QString templatePathForDomain(Domain domain)
{
    switch (domain) {
    case UserDomain: return platform::Paths::applicationSupportFolder() + QStringLiteral("/Templates");
    case LocalDomain: {
        const QStringList local = platform::Paths::localApplicationSupportFolders();
        return local.isEmpty() ? QString() : local.front() + QStringLiteral("/Templates");
    }
    case ApplicationDomain: return platform::Paths::resourcesFolder() + QStringLiteral("/Templates");
    }
    return QString();
}

// The order is user, local, application, and it decides which file textForTemplate finds first.
// Domains without a path are left out, so the application folder stands at index 2 just when all
// three exist as paths.
QStringList templatePaths()
{
    if (overriddenPaths())
        return *overriddenPaths();
    // Computed on the first call without an override and reused from then on.
    static const QStringList found = [] {
        QStringList paths;
        for (const Domain domain : {UserDomain, LocalDomain, ApplicationDomain}) {
            if (const QString path = templatePathForDomain(domain); !path.isEmpty())
                paths << path;
        }
        return paths;
    }();
    return found;
}

void setTemplatePaths(const QStringList& paths)
{
    // An empty list removes the override, bringing the found folders back.
    overriddenPaths() = paths.isEmpty() ? std::nullopt : std::optional<QStringList>(paths);
}

bool menuHasItemWithTitleCheckSubmenus(const QMenu* menu, const QString& title, bool checkSubmenus)
{
    for (const QAction* item : menu->actions()) {
        // Compares unescaped titles, so a template called "A & B" matches although its menu text
        // is "A && B".
        if (!item->isSeparator() && titleOf(item) == title)
            return true;
        if (checkSubmenus && item->menu() && menuHasItemWithTitleCheckSubmenus(item->menu(), title, true))
            return true;
    }
    return false;
}

QAction* addTemplateMenuItemWithTitleToMenu(const QString& title, QMenu* menu, const Trigger& trigger)
{
    // The first item with a title wins and later ones are dropped. In the template menu the
    // application's items come first, yet textForTemplate looks in the user's folder first, so a
    // user file of the same name supplies the text behind the application's item.
    if (menuHasItemWithTitleCheckSubmenus(menu, title, false))
        return nullptr;
    auto* item = new QAction(QString(title).replace(QLatin1Char('&'), QStringLiteral("&&")), menu);
    item->setData(title);
    markAsTemplateItem(item);
    if (trigger)
        QObject::connect(item, &QAction::triggered, item, [item, trigger] { trigger(item); });
    menu->addAction(item);
    return item;
}

// Returns the paths of the entries directly in the folder, including those whose title was already
// taken, not a list of items added. An empty list means there was nothing to handle; nullopt means
// the folder could not be read.
std::optional<QStringList> addTemplateMenuItemsForPathToMenu(const QString& folder, QMenu* menu, const Trigger& trigger)
{
    const QDir directory(folder);
    if (!directory.exists() || !directory.isReadable()) {
        QVLogFunction(QVLogLevelInformation, "unable to list template path \"%@\": %@", folder,
                      QStringLiteral("the folder cannot be read"));
        return std::nullopt;
    }
    QStringList handled;
    const QFileInfoList entries =
        directory.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (entry.fileName() == QLatin1String(".DS_Store"))
            continue;
        handled << entry.absoluteFilePath();
        if (!entry.isDir()) {
            addTemplateMenuItemWithTitleToMenu(entry.fileName(), menu, trigger);
            continue;
        }
        // Folders get no trigger, so choosing fires for files alone.
        QAction* item = addTemplateMenuItemWithTitleToMenu(entry.fileName(), menu, nullptr);
        // A folder whose title already stands fills a submenu that is never shown.
        auto* submenu = new QMenu(entry.fileName(), menu);
        if (item)
            item->setMenu(submenu);
        addTemplateMenuItemsForPathToMenu(entry.absoluteFilePath(), submenu, trigger);
        // The submenu owns the items and menus created inside it, so they go with it.
        if (!item)
            delete submenu;
    }
    return handled;
}

void buildNewFromTemplateMenu(QMenu* menu, QAction* lastBuiltIn, const Trigger& trigger)
{
    const QList<QAction*> items = menu->actions();
    // Walks back from the end to the last built-in item, over a copy of the list, so removals do
    // not shift the indexes. Item 0 is kept in any case; if lastBuiltIn is not in the menu,
    // everything after item 0 is taken out. Items without the mark are removed from the menu but
    // not deleted, as they belong to someone else.
    for (qsizetype index = items.size() - 1; index > 0 && items[index] != lastBuiltIn; --index) {
        QAction* item = items[index];
        menu->removeAction(item);
        if (item->property(templateItemProperty).toBool()) {
            // An action does not own its submenu, which would otherwise stay behind as a child of
            // the parent menu.
            delete item->menu();
            delete item;
        }
    }
    const QStringList paths = templatePaths();
    // With fewer than three paths, index 2 does not exist or the list lacks a domain, so the
    // default application folder is used.
    const QString application = paths.size() >= 3 ? paths[2] : templatePathForDomain(ApplicationDomain);
    if (QDir(application).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (!QDir(application).exists())
            QVLogFunction(QVLogLevelInformation, "unable to list Quorvel's Templates directory \"%@\": %@", application,
                          QStringLiteral("the folder does not exist"));
    } else {
        addTemplateMenuItemsForPathToMenu(application, menu, trigger);
    }

    // Marked like the templates, so that the next rebuild removes it too.
    markAsTemplateItem(menu->addSeparator());
    const QString user = paths.isEmpty() ? templatePathForDomain(UserDomain) : paths[0];
    if (QDir(user).exists() && !QDir(user).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const std::optional<QStringList> added = addTemplateMenuItemsForPathToMenu(user, menu, trigger);
        // A folder holding nothing but .DS_Store passes the test above yet gives an empty list, so
        // the hint below still appears.
        if (added && !added->isEmpty())
            return;
    }
    const QString hint = QStringLiteral("Add your custom templates to %1").arg(abbreviatedPath(user));
    auto* item = new QAction(QString(hint).replace(QLatin1Char('&'), QStringLiteral("&&")), menu);
    item->setData(hint);
    // The hint is information, not a template, so it cannot be chosen.
    item->setEnabled(false);
    markAsTemplateItem(item);
    menu->addAction(item);
}

// Climbs from the item to root, whose own title is left out: "page.xml" in the submenu "Web" gives
// "Web/page.xml", the form of name textForTemplate joins to a folder.
QString relativeNameOfTemplateItem(const QAction* item, const QMenu* root)
{
    QStringList components{titleOf(item)};
    // Each item is a child of the menu it stands in, each submenu a child of its parent menu.
    for (const auto* menu = qobject_cast<const QMenu*>(item->parent()); menu && menu != root;
         menu = qobject_cast<const QMenu*>(menu->parent())) {
        components.prepend(menu->title());
    }
    return components.join(QLatin1Char('/'));
}

QString decodeTemplateFile(const QByteArray& bytes)
{
    // A byte order mark settles the encoding before anything is guessed.
    if (const std::optional<QStringConverter::Encoding> byBOM = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*byBOM);
        return decoder.decode(bytes);
    }
    // Stateless makes a sequence cut off at the end count as an error instead of being held for
    // more input.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    // Storing the result as a QString runs the conversion; hasError() is meaningful after that. A
    // lone byte 0xE9 fails here and is read as Windows-1252, which accepts every byte.
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return windows1252(bytes);
}

QString textForTemplate(const QString& name, platform::Error* error)
{
    QString text;
    for (const QString& folder : templatePaths()) {
        QVLogFunction(QVLogLevelInformation, "checking path %@ for template named %@...", folder, name);
        const QString path = QDir(folder).filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        text = decodeTemplateFile(file.readAll());
        // An empty file counts as not found, so the search goes on to the next folder. If no
        // folder has text, the error is set and a null string returned.
        if (!text.isEmpty()) {
            QVLogFunction(QVLogLevelInformation, "returning contents of file at path %@...", path);
            return text;
        }
    }
    platform::setError(
        error,
        platform::Error(
            QVErrorDomain, 0,
            {{platform::LocalizedDescriptionKey, QStringLiteral("Unable to locate a template named \"%1\".").arg(name)},
             {platform::LocalizedRecoverySuggestionKey,
              QStringLiteral("This should not happen unless your copy of Quorvel has been corrupted. Please "
                             "reinstall Quorvel, and if this problem persists, contact Quorvel support.")}}));
    return QString();
}

QString abbreviatedPath(const QString& path)
{
    const QString home = QDir::cleanPath(platform::Paths::home());
    const QString clean = QDir::cleanPath(path);
    // The slash after home keeps similar names apart: with home /home/me, /home/me/T becomes ~/T,
    // but /home/me2/T stays as it is. A home of "/" is not shortened.
    if (!home.isEmpty() && home != QLatin1String("/") && (clean == home || clean.startsWith(home + QLatin1Char('/'))))
        return QLatin1Char('~') + clean.mid(home.size());
    return clean;
}

}  // namespace QVTemplates
