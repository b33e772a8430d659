// QVDocumentWindowController: the words offered to the text view's word completion.
#include "app/Window/QVDocumentWindowController.h"

#include "QVXML/Completion/QVXMLTemplate.h"
#include "QVXML/Model/QVXMLNode.h"
#include "app/Editor/QVTextView.h"
#include "app/Window/QVBeep.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

void addUnlessPresent(QStringList& words, const QString& word)
{
    if (!words.contains(word))
        words.append(word);
}

// Element names (and templates with their attributes) of the parent's children that begin with
// the element's name; *element gets the element's own template.
QStringList siblingElementWords(const QVXMLNodePtr& node, QString* ownTemplate)
{
    QStringList words;
    *ownTemplate = QVXMLTemplate::templateForElement(node);
    const QString name = node->name();
    const QVXMLNodePtr parent = node->parent();
    for (quint64 i = 0, count = parent->childCount(); i < count; ++i) {
        const QVXMLNodePtr child = parent->childAtIndex(i);
        if (!QVTextView::nodeIsElement(child.get()) || !child->name().startsWith(name))
            continue;
        addUnlessPresent(words, child->name());
        addUnlessPresent(words, QVXMLTemplate::templateForElement(child));
    }
    return words;
}

// The entries of the folder the path names (the path itself when it ends with "/", else the
// path without its last component) whose names begin with the last component, each as the
// folder joined with the entry. Hidden entries are listed like the others. A relative folder
// is looked up in `base` (none: nothing is listed).
QStringList pathWords(const QString& path, const QString& base)
{
    const bool isFolder = path.endsWith(QLatin1Char('/'));
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    QString folder = isFolder ? path : (slash < 0 ? QString() : path.left(slash == 0 ? 1 : slash));
    const QString prefix = isFolder || slash < 0 ? QString() : path.mid(slash + 1);
    if (folder.isEmpty())
        return {};
    QString listed = folder;
    if (QDir::isRelativePath(folder)) {
        if (base.isEmpty())
            return {};
        listed = QDir(base).filePath(folder);
    }
    const QDir dir(listed);
    if (!dir.exists() || !dir.isReadable())
        return {};
    QStringList words;
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    for (const QString& entry : entries)
        if (entry.startsWith(prefix))
            words.append(folder + entry);
    return words;
}

}  // namespace

QStringList QVDocumentWindowController::textViewCompletionsForPartialWordRangeIndexOfSelectedItem(
    QVTextView* textView, platform::Range partialWordRange, qint64* index)
{
    *index = -1;
    QStringList words;
    std::optional<QString> ownTemplate;
    const QVXMLNodePtr node = partialWordRange.isNotFound() ? nullptr : textView->nodeAt(partialWordRange.location);
    if (node && QVTextView::nodeIsElement(node.get()) && node->parent()) {
        QString element;
        words = siblingElementWords(node, &element);
        ownTemplate = element;
    } else if (node && QVTextView::nodeIsAttribute(node.get())) {
        // The value is selected and stays so: it is the word the chosen path replaces.
        textView->selectCurrentAttributeOrNamespaceValue();
        const platform::Range value = textView->selectedRange();
        if (!value.isNotFound()) {
            QString base;
            const platform::URL url = documentFileURL();
            if (url.isFileURL())
                base = QFileInfo(url.path()).absolutePath();
            words = pathWords(textView->textStorage().string().mid(qsizetype(value.location), qsizetype(value.length)),
                              base);
        }
    }
    std::sort(words.begin(), words.end(), [](const QString& a, const QString& b) { return a.compare(b) < 0; });
    if (ownTemplate)
        *index = words.indexOf(*ownTemplate);
    if (words.isEmpty())
        qvBeep();
    return words;
}
