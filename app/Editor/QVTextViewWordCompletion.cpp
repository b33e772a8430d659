// QVTextView: word completion, the plain list of words the window offers for the partial word
// at the caret (beside the completion engine's pop-up of QVTextViewCompletion.cpp).
#include "app/Editor/QVTextView.h"

#include "app/Editor/QVTextViewWindowController.h"
#include "app/Window/QVBeep.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStringListModel>

#include <functional>

using platform::Range;

namespace {

const QString WordCompleterName = QStringLiteral("_wordCompleter");

// Takes the keys that choose or cancel before the completer sees them: the completer would
// hand them to the text view first, which would type the Return over the selected value.
class WordChooser : public QObject {
public:
    explicit WordChooser(QCompleter* completer) : QObject(completer), m_completer(completer)
    {
        setObjectName(QStringLiteral("_wordChooser"));
        completer->popup()->installEventFilter(this);
        connect(completer, qOverload<const QString&>(&QCompleter::activated), this,
                [this](const QString& word) { choose(word); });
    }
    std::function<void(const QString&)> choose = [](const QString&) {};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        QAbstractItemView* popup = m_completer->popup();
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Tab: {
            const QModelIndex current = popup->currentIndex();
            popup->hide();
            if (current.isValid())
                choose(current.data(Qt::DisplayRole).toString());
            return true;
        }
        case Qt::Key_Escape: popup->hide(); return true;
        default: return false;
        }
    }

private:
    QCompleter* m_completer;
};

}  // namespace

QCompleter* QVTextView::wordCompleter() const
{
    return findChild<QCompleter*>(WordCompleterName, Qt::FindDirectChildrenOnly);
}

void QVTextView::completeWord()
{
    Range range = rangeForUserCompletion();
    if (range.isNotFound() || !m_documentWindowController) {
        qvBeep();
        return;
    }
    // In a start tag the range runs to its ">": a chosen name or template must not take the
    // "/" of a self-closing tag with it.
    const platform::TextBuffer& text = textStorage().string();
    if (range.location > 0 && text.at(qsizetype(range.location - 1)) == QLatin1Char('<')) {
        QString word = text.mid(qsizetype(range.location), qsizetype(range.length));
        if (word.endsWith(QLatin1Char('/'))) {
            word.chop(1);
            while (!word.isEmpty() && word.back().isSpace())
                word.chop(1);
            range.length = quint64(word.size());
        }
    }
    const Range before = selectedRange();
    qint64 index = -1;
    const QStringList words =
        m_documentWindowController->textViewCompletionsForPartialWordRangeIndexOfSelectedItem(this, range, &index);
    if (words.isEmpty())
        return;
    // The window selects an attribute's value before it reads it as a path: the value is the word.
    const Range selection = selectedRange();
    const Range replaced = selection != before && !selection.isNotFound() ? selection : range;
    const QString replacedText = text.mid(qsizetype(replaced.location), qsizetype(replaced.length));

    QCompleter* completer = wordCompleter();
    if (!completer) {
        completer = new QCompleter(this);
        completer->setObjectName(WordCompleterName);
        completer->setModel(new QStringListModel(completer));
        completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
        completer->setCaseSensitivity(Qt::CaseSensitive);
        completer->setMaxVisibleItems(7);
        completer->setWidget(this);
        new WordChooser(completer);
    }
    auto* model = static_cast<QStringListModel*>(completer->model());
    model->setStringList(words);
    dynamic_cast<WordChooser&>(*completer->findChild<QObject*>(QStringLiteral("_wordChooser"))).choose =
        [this, replaced, replacedText](const QString& word) {
            // The text under the range is what it was when the list was made, or nothing is
            // replaced (a change made while the list was open).
            if (textStorage().string().mid(qsizetype(replaced.location), qsizetype(replaced.length)) != replacedText) {
                qvBeep();
                return;
            }
            breakUndoCoalescing();
            if (changeTextInRangeReplacementString(replaced, word))
                setSelectedRange(Range{replaced.location + quint64(word.size()), 0});
            breakUndoCoalescing();
        };
    QRect at = cursorRect();
    QAbstractItemView* popup = completer->popup();
    at.setWidth(popup->sizeHintForColumn(0) + popup->verticalScrollBar()->sizeHint().width());
    completer->complete(at);
    popup->setCurrentIndex(index >= 0 && index < words.size() ? model->index(int(index)) : QModelIndex());
}
