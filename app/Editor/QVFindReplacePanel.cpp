/*
 * Searches and replaces in one text view from a small tool window. The buttons send a tag to the
 * view, and performAction turns a tag into a command. The find and replace commands share
 * matchesInString, which returns ranges together with finished replacement strings, so searching
 * and replacing agree on what a match is. Those ranges hold only for the text that was searched,
 * so a command fetches the text, searches it and then selects or edits before anything else
 * changes it. The find text is shared between windows through the find buffer.
 */
#include "app/Editor/QVFindReplacePanel.h"

#include "app/Editor/QVTextView.h"
#include "app/Window/QVBeep.h"
#include "app/Window/QVFindBuffer.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <unicode/uregex.h>

#include <memory>

using platform::NotFound;
using platform::Range;

namespace {

// "$n" is group n of the match, "\x" the character x; everything else is literal.
QString expandedReplacement(URegularExpression* regex, const QString& replacement, UErrorCode* status)
{
    // The group positions come from the regex's current state, so this must run while the regex
    // still stands on the match being replaced.
    QString out;
    for (qsizetype i = 0; i < replacement.size(); ++i) {
        const QChar c = replacement[i];
        // A backslash at the very end has nothing to escape and falls through to be copied as it
        // is.
        if (c == u'\\' && i + 1 < replacement.size()) {
            out += replacement[++i];
        } else if (c == u'$' && i + 1 < replacement.size() && replacement[i + 1].isDigit()) {
            int group = 0;
            // Digits are taken only while the number still names a group. With two groups, "$12"
            // reads 1, stops because 12 is greater than 2, and so gives group 1 followed by a
            // literal "2". "$0" is the whole match.
            while (i + 1 < replacement.size() && replacement[i + 1].isDigit()
                   && group * 10 + replacement[i + 1].digitValue() <= uregex_groupCount(regex, status))
                group = group * 10 + replacement[++i].digitValue();
            const int32_t start = uregex_start(regex, group, status);
            const int32_t end = uregex_end(regex, group, status);
            // ICU reports -1 as the start of a group that took no part in the match, and such a
            // group adds nothing.
            if (U_SUCCESS(*status) && start >= 0) {
                const int32_t length = end - start;
                UChar* text = nullptr;
                int32_t textLength = 0;
                const UChar* whole = uregex_getText(regex, &textLength, status);
                text = const_cast<UChar*>(whole);
                if (U_SUCCESS(*status))
                    out += QStringView(reinterpret_cast<const char16_t*>(text) + start, length);
            }
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

std::vector<QVFindReplacePanel::Match> QVFindReplacePanel::matchesInString(const QString& text, Range scope,
                                                                           const QString& find,
                                                                           const QString& replacement,
                                                                           const Options& options, QString* error)
{
    std::vector<Match> matches;
    // Cleared first, so a non-empty error after the call belongs to this search and not to an
    // earlier one.
    if (error)
        error->clear();
    const quint64 length = quint64(text.size());
    // An empty find text gives no matches and no error. This also guarantees the literal search
    // below a step of at least one character.
    if (find.isEmpty() || scope.isNotFound() || scope.location > length)
        return matches;
    // A scope running past the text is cut: {8, 10} in a text of 12 characters ends at 12.
    const quint64 end = std::min(scope.end(), length);
    if (!options.regularExpression) {
        const Qt::CaseSensitivity cs = options.ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
        // Cut at the scope's end but not at its start, so positions found are positions in the
        // whole text and a match cannot run past the scope.
        const QStringView searched = QStringView(text).left(qsizetype(end));
        // The search goes on behind the whole match, so matches do not overlap: "aa" in "aaaa" is
        // found at 0 and 2, not at 1.
        for (qsizetype at = searched.indexOf(find, qsizetype(scope.location), cs); at >= 0;
             at = searched.indexOf(find, at + find.size(), cs))
            matches.push_back({Range{quint64(at), quint64(find.size())}, replacement});
        return matches;
    }
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError{};
    // The deleter closes the regex on each way out of the function; it is not run for the null
    // pointer that a failed open returns.
    std::unique_ptr<URegularExpression, void (*)(URegularExpression*)> regex(
        uregex_open(reinterpret_cast<const UChar*>(find.utf16()), int32_t(find.size()),
                    UREGEX_MULTILINE | (options.ignoreCase ? UREGEX_CASE_INSENSITIVE : 0), &parseError, &status),
        uregex_close);
    if (U_FAILURE(status)) {
        if (error)
            *error = QStringLiteral("Invalid regular expression: %1").arg(QString::fromLatin1(u_errorName(status)));
        return matches;
    }
    // ICU keeps a pointer to these characters and makes no copy, so `text` must stay unchanged
    // until the loop is done. expandedReplacement reads its groups from the same buffer.
    uregex_setText(regex.get(), reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()), &status);
    // Limits the matches to the scope while positions still count from the start of the text. By
    // ICU's default, ^ and $ also match at the edges of the region.
    uregex_setRegion(regex.get(), int32_t(scope.location), int32_t(end), &status);
    // A literal replacement needs no expansion per match.
    const bool literal = !replacement.contains(u'$') && !replacement.contains(u'\\');
    // ICU calls do nothing once the status holds a failure, so an error in the middle of the loop
    // ends it and is reported below.
    while (U_SUCCESS(status) && uregex_findNext(regex.get(), &status) && U_SUCCESS(status)) {
        const int32_t start = uregex_start(regex.get(), 0, &status);
        const int32_t stop = uregex_end(regex.get(), 0, &status);
        // Empty matches, such as "x*" finds between other letters, are left out. uregex_findNext
        // moves past them by itself, so skipping one cannot stall the loop.
        if (U_FAILURE(status) || stop <= start)
            continue;
        matches.push_back({Range{quint64(start), quint64(stop - start)},
                           literal ? replacement : expandedReplacement(regex.get(), replacement, &status)});
    }
    // Matches found before a failure are still returned along with the error text.
    if (U_FAILURE(status) && error)
        *error = QStringLiteral("Invalid regular expression: %1").arg(QString::fromLatin1(u_errorName(status)));
    return matches;
}

QVFindReplacePanel::QVFindReplacePanel(QVTextView* view) : QWidget(view, Qt::Tool), m_view(view)
{
    setWindowTitle(QStringLiteral("Find"));
    m_find = new QLineEdit(QVFindBuffer::sharedFindBuffer().string());
    m_replace = new QLineEdit;
    m_ignoreCase = new QCheckBox(QStringLiteral("Ignore Case"));
    m_regularExpression = new QCheckBox(QStringLiteral("Regular Expression"));
    m_wrap = new QCheckBox(QStringLiteral("Wrap Around"));
    m_wrap->setChecked(true);
    m_status = new QLabel;

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("Find:")), 0, 0, Qt::AlignRight);
    fields->addWidget(m_find, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("Replace with:")), 1, 0, Qt::AlignRight);
    fields->addWidget(m_replace, 1, 1);
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(m_ignoreCase);
    boxes->addWidget(m_regularExpression);
    boxes->addWidget(m_wrap);
    boxes->addStretch();
    auto* buttons = new QHBoxLayout;
    const auto button = [&](const QString& title, int tag) {
        auto* b = new QPushButton(title);
        b->setAutoDefault(false);
        // The tag is captured by value because the lambda outlives this call, and `this` as the
        // context ends the connection together with the panel.
        connect(b, &QPushButton::clicked, this, [this, tag] { m_view->performFindPanelAction(tag); });
        buttons->addWidget(b);
        return b;
    };
    button(QStringLiteral("Replace All"), ReplaceAll);
    button(QStringLiteral("Replace"), Replace);
    button(QStringLiteral("Replace & Find"), ReplaceAndFind);
    button(QStringLiteral("Previous"), PreviousMatch);
    button(QStringLiteral("Next"), NextMatch)->setDefault(true);
    connect(m_find, &QLineEdit::returnPressed, this, [this] { m_view->performFindPanelAction(NextMatch); });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(boxes);
    layout->addWidget(m_status);
    layout->addLayout(buttons);

    // The find text follows searches made in other windows.
    connect(&QVFindBuffer::sharedFindBuffer(), &QVFindBuffer::stringChanged, this, [this](const QString& string) {
        // A focused field is left alone so that text being typed is not overwritten. Setting an
        // equal text again would move the cursor for nothing.
        if (!m_find->hasFocus() && m_find->text() != string)
            m_find->setText(string);
    });
}

QString QVFindReplacePanel::findString() const
{
    return m_find->text();
}

void QVFindReplacePanel::setFindString(const QString& string)
{
    m_find->setText(string);
}

QString QVFindReplacePanel::replaceString() const
{
    return m_replace->text();
}

void QVFindReplacePanel::setReplaceString(const QString& string)
{
    m_replace->setText(string);
}

QVFindReplacePanel::Options QVFindReplacePanel::options() const
{
    return Options{m_ignoreCase->isChecked(), m_regularExpression->isChecked()};
}

void QVFindReplacePanel::setOptions(const Options& options)
{
    m_ignoreCase->setChecked(options.ignoreCase);
    m_regularExpression->setChecked(options.regularExpression);
}

bool QVFindReplacePanel::wrapsAround() const
{
    return m_wrap->isChecked();
}

void QVFindReplacePanel::setWrapsAround(bool wraps)
{
    m_wrap->setChecked(wraps);
}

QString QVFindReplacePanel::statusText() const
{
    return m_status->text();
}

void QVFindReplacePanel::setStatus(const QString& text)
{
    m_status->setText(text);
}

void QVFindReplacePanel::performAction(int tag)
{
    switch (tag) {
    case ShowFindPanel:
        show();
        raise();
        activateWindow();
        // With the field focused and its text selected, typing at once replaces the old find text.
        m_find->setFocus();
        m_find->selectAll();
        break;
    case NextMatch: findNext(true); break;
    case PreviousMatch: findNext(false); break;
    case ReplaceAll: replaceAll(false); break;
    case ReplaceAllInSelection: replaceAll(true); break;
    case Replace: replaceSelection(); break;
    case ReplaceAndFind:
        // The result is ignored on purpose of moving on: if the selection is no match, the search
        // still goes to the next one. After a replacement the new text is selected and the search
        // starts behind it.
        replaceSelection();
        findNext(true);
        break;
    case SetFindString: {
        const Range selection = m_view->selectedRange();
        // Without selected text, both the field and the shared buffer keep what they hold.
        if (!selection.isNotFound() && selection.length > 0) {
            const QString text = m_view->textStorage().string().substring(selection);
            setFindString(text);
            QVFindBuffer::sharedFindBuffer().setString(text);
        }
        break;
    }
    default: break;
    }
}

bool QVFindReplacePanel::findNext(bool forward)
{
    const QString find = findString();
    if (find.isEmpty()) {
        qvBeep();
        return false;
    }
    QVFindBuffer::sharedFindBuffer().setString(find);
    const QString text = m_view->string();
    const Range selection = m_view->selectedRange();
    const quint64 length = quint64(text.size());
    QString error;
    std::optional<Range> found;
    if (forward) {
        // Starting at the selection's end lets a repeated search move on from the match it
        // selected last. From 7 in a text of 10 characters the first scope is {7, 3}; the minimum
        // below keeps its length at 0 instead of underflowing if the start lies past the end.
        const quint64 from = selection.isNotFound() ? 0 : selection.end();
        // The first match after the selection, else (wrapping) the first of the text.
        for (const Range& scope : {Range{from, length - std::min(from, length)}, Range{0, length}}) {
            const std::vector<Match> matches = matchesInString(text, scope, find, QString(), options(), &error);
            if (!matches.empty()) {
                found = matches.front().range;
                break;
            }
            // An invalid pattern would fail the same way in the second pass, so an error stops the
            // search even when wrapping is on.
            if (!wrapsAround() || !error.isEmpty())
                break;
        }
    } else {
        const quint64 before = selection.isNotFound() ? length : selection.location;
        // Searching backwards lists the matches of the whole text and takes the last one that ends
        // at or before the selection's start. With matches at {0, 2}, {4, 2} and {8, 2} and the
        // selection at 8, that is {4, 2}.
        const std::vector<Match> all = matchesInString(text, Range{0, length}, find, QString(), options(), &error);
        for (auto m = all.rbegin(); m != all.rend(); ++m)
            if (m->range.end() <= before) {
                found = m->range;
                break;
            }
        // Wrapping backwards takes the last match of the text, which can be the one already
        // selected.
        if (!found && wrapsAround() && !all.empty())
            found = all.back().range;
    }
    if (!found) {
        setStatus(error.isEmpty() ? QStringLiteral("Not found") : error);
        qvBeep();
        return false;
    }
    setStatus(QString());
    m_view->breakUndoCoalescing();
    m_view->setSelectedRange(*found);
    m_view->ensureCursorVisible();
    return true;
}

bool QVFindReplacePanel::replaceSelection()
{
    const Range selection = m_view->selectedRange();
    if (selection.isNotFound() || selection.length == 0)
        return false;
    // Only a selection that is itself a match is replaced.
    const QString text = m_view->string();
    QString error;
    const std::vector<Match> matches =
        matchesInString(text, selection, findString(), replaceString(), options(), &error);
    // The first match must cover the selection exactly: with "foobar" selected and "foo" to find,
    // there is a match at the front, but its range is shorter and nothing is replaced.
    if (matches.empty() || matches.front().range != selection) {
        setStatus(error.isEmpty() ? QStringLiteral("Not found") : error);
        qvBeep();
        return false;
    }
    m_view->breakUndoCoalescing();
    const QString replacement = matches.front().replacement;
    if (!m_view->changeTextInRangeReplacementString(selection, replacement))
        return false;
    m_view->breakUndoCoalescing();
    // Measured by the expanded replacement, not the field's text; an empty replacement leaves just
    // a caret.
    m_view->setSelectedRange(Range{selection.location, quint64(replacement.size())});
    return true;
}

void QVFindReplacePanel::replaceAll(bool inSelection)
{
    const QString find = findString();
    if (find.isEmpty()) {
        qvBeep();
        return;
    }
    QVFindBuffer::sharedFindBuffer().setString(find);
    const QString text = m_view->string();
    const Range selection = m_view->selectedRange();
    // An empty or missing selection finds no matches, so the command ends with "Not found" and
    // does not fall back to the whole text.
    const Range scope = inSelection ? selection : Range{0, quint64(text.size())};
    QString error;
    // The matches are collected on the unchanged text, in ascending order and without overlap.
    // They go to the view in one call, since single replacements would shift the ranges that
    // follow.
    const std::vector<Match> matches = matchesInString(text, scope, find, replaceString(), options(), &error);
    if (matches.empty()) {
        setStatus(error.isEmpty() ? QStringLiteral("Not found") : error);
        qvBeep();
        return;
    }
    // One change and one undo step over the span from the first match to the last.
    std::vector<Range> ranges;
    QStringList strings;
    ranges.reserve(matches.size());
    strings.reserve(qsizetype(matches.size()));
    // Signed, because replacements can be shorter than their matches: three matches of 5
    // characters replaced by 3 characters each give -6.
    qint64 growth = 0;
    for (const Match& match : matches) {
        ranges.push_back(match.range);
        strings.append(match.replacement);
        growth += match.replacement.size() - qint64(match.range.length);
    }
    m_view->breakUndoCoalescing();
    // The two lists run in parallel: the string at an index replaces the range at the same index.
    if (!m_view->changeTextInRangesInBulk(ranges, strings)) {
        qvBeep();
        return;
    }
    m_view->breakUndoCoalescing();
    // The selection follows its changed content: {10, 40} with a growth of -6 becomes {10, 34}.
    // Otherwise the caret goes to the first match, whose start has not moved because nothing
    // before it changed.
    if (inSelection)
        m_view->setSelectedRange(Range{selection.location, quint64(qint64(selection.length) + growth)});
    else
        m_view->setSelectedRange(Range{ranges.front().location, 0});
    setStatus(QStringLiteral("%1 replaced").arg(matches.size()));
}
