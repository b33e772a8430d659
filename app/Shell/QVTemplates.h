// Templates for new documents: three folders searched in order (the user's
// $XDG_DATA_HOME/quorvel/Templates, the machine's first $XDG_DATA_DIRS/quorvel/Templates, the
// application's resources/Templates), the New-from-Template menu (folders become submenus;
// the machine's templates are found by name only), and a template's text by its path relative
// to a folder. Main thread only.
#pragma once

#include "platform/Error.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QAction;
class QMenu;

namespace QVTemplates {

enum Domain { UserDomain, LocalDomain, ApplicationDomain };

// The folders in look-up order: user, local, application. Found once; tests replace them.
QStringList templatePaths();
void setTemplatePaths(const QStringList& paths);
// The folder of one domain as found from the environment now; empty when there is none.
QString templatePathForDomain(Domain domain);

// What choosing a template item does (the controller connects it).
using Trigger = std::function<void(QAction* item)>;

// An item titled exactly `title` stands in `menu` (and, with `checkSubmenus`, in its
// submenus, depth first).
bool menuHasItemWithTitleCheckSubmenus(const QMenu* menu, const QString& title, bool checkSubmenus);
// Appends an item titled `title` that runs `trigger`; null when the menu's own level already
// has that title.
QAction* addTemplateMenuItemWithTitleToMenu(const QString& title, QMenu* menu, const Trigger& trigger);
// The entries of `folder` as items (folders as submenus, filled the same way); answers the
// entries' full paths, or none when the folder cannot be listed.
std::optional<QStringList> addTemplateMenuItemsForPathToMenu(const QString& folder, QMenu* menu,
                                                             const Trigger& trigger);
// Removes everything after `lastBuiltIn`, then adds the application's templates, a separator
// and the user's templates (or the disabled hint naming the user's folder).
void buildNewFromTemplateMenu(QMenu* menu, QAction* lastBuiltIn, const Trigger& trigger);

// The template's relative name ("Web/page.html") from its item: the titles of the items
// above it up to `root`, and its own.
QString relativeNameOfTemplateItem(const QAction* item, const QMenu* root);
// The text of the first folder holding a non-empty file of that name; else a null string
// and an error of QVErrorDomain, code 0.
QString textForTemplate(const QString& name, platform::Error* error);
// A template file's bytes as text: by its byte-order mark, else UTF-8 when valid, else
// windows-1252.
QString decodeTemplateFile(const QByteArray& bytes);
// `path` written with "~" for the home folder.
QString abbreviatedPath(const QString& path);

}  // namespace QVTemplates
