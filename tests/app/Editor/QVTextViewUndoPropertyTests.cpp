// Random sequences of typing, deleting, pasting, programmatic changes, undo and redo on real
// documents: after every step the text is the one a plain string model predicts, the view's
// document is its folded copy, and undoing everything gives the file back byte for byte.
#include "app/Editor/QVTextFileContents.h"
#include "app/Editor/QVTextView.h"

#include "common/TestEnvironment.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <random>

using platform::Range;

namespace {

QString folded(QString model)
{
    model.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    model.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    model.replace(QLatin1Char('\n'), QChar(0x2029));
    return model;
}

QString viewText(const QVTextView& view)
{
    QString text;
    for (int i = 0; i + 1 < view.document()->characterCount(); ++i)
        text += view.document()->characterAt(i);
    return text;
}

void sendText(QWidget* widget, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
}

// A view whose typed "&", "<" and Meta+Space open no completion pop-up: the pop-up would take
// the following random keys as its filter. Completion has tests of its own.
class UndoOnlyTextView : public QVTextView {
public:
    using QVTextView::QVTextView;
    void complete() override {}
    void completeEntityReference(bool) override {}
};

// The text and the undo history a plain string model expects.
struct Model {
    QString text;
    std::vector<QString> undo, redo;
    bool groupOpen = false;

    // Every edit after a break (or after undo, redo or a paste) starts a new undo step.
    void beginEdit(QVTextView& view, bool join)
    {
        if (join && groupOpen)
            return;
        view.breakUndoCoalescing();
        undo.push_back(text);
        redo.clear();
        groupOpen = true;
    }
};

class EditRun {
public:
    EditRun(const QString& text, unsigned seed) : m_view(nullptr, text), m_random(seed) { m_model.text = text; }

    void step()
    {
        const bool join = pick(3) != 0;
        switch (pick(8)) {
        case 0:
        case 1: {  // typing at a caret or over a selection
            // Characters the typing aids leave as they are ("<" would be paired with ">").
            static const QStringList keys{QStringLiteral("a"), QStringLiteral("\u00e9"), QStringLiteral("-"),
                                          QStringLiteral("&"), QStringLiteral(" "),      QStringLiteral("\U0001F600")};
            const Range range = safeRange(pick(2) ? 0 : 6);
            m_model.beginEdit(m_view, join);
            m_view.setSelectedRange(range);
            QString typed;
            for (int i = 0, n = 1 + pick(4); i < n; ++i) {
                const QString key = keys[pick(keys.size())];
                sendText(&m_view, key);
                typed += key;
            }
            m_model.text.replace(qsizetype(range.location), qsizetype(range.length), typed);
            break;
        }
        case 2: {  // Return: a new line is an LF, and an undo step of its own
            const Range range = safeRange(0);
            m_model.beginEdit(m_view, false);
            m_view.setSelectedRange(range);
            QTest::keyClick(&m_view, Qt::Key_Return);
            m_model.text.insert(qsizetype(range.location), u'\n');
            break;
        }
        case 3: {  // Backspace: a CR LF pair or a surrogate pair goes whole, and so does an empty
                   // pair of brackets or quotes around the caret
            const Range range = safeRange(0);
            if (range.location == 0)
                return;
            const auto p = qsizetype(range.location);
            const bool pair = p >= 2
                              && ((m_model.text[p - 2] == u'\r' && m_model.text[p - 1] == u'\n')
                                  || (m_model.text[p - 2].isHighSurrogate() && m_model.text[p - 1].isLowSurrogate()));
            static const QStringList emptyPairs{QStringLiteral("()"), QStringLiteral("<>"), QStringLiteral("[]"),
                                                QStringLiteral("{}"), QStringLiteral("''"), QStringLiteral("\"\"")};
            const bool emptyPair = p < m_model.text.size() && emptyPairs.contains(m_model.text.mid(p - 1, 2));
            // Backspace ends the open undo group: the deletion starts a step of its own.
            m_model.beginEdit(m_view, false);
            m_view.setSelectedRange(range);
            QTest::keyClick(&m_view, Qt::Key_Backspace);
            if (emptyPair)
                m_model.text.remove(p - 1, 2);
            else
                m_model.text.remove(p - (pair ? 2 : 1), pair ? 2 : 1);
            break;
        }
        case 4: {  // Delete over a selection
            const Range range = safeRange(20);
            if (range.length == 0)
                return;
            m_model.beginEdit(m_view, join);
            m_view.setSelectedRange(range);
            QTest::keyClick(&m_view, Qt::Key_Delete);
            m_model.text.remove(qsizetype(range.location), qsizetype(range.length));
            break;
        }
        case 5: {  // a paste: an undo step of its own
            static const QStringList snippets{QStringLiteral("<b>x</b>"), QStringLiteral("\r\n"),
                                              QStringLiteral("a\rb\n"), QStringLiteral("&amp;"),
                                              QStringLiteral("\U0001F600\r\n<!-- c -->")};
            const QString snippet = snippets[pick(snippets.size())];
            const Range range = safeRange(pick(2) ? 0 : 10);
            m_model.beginEdit(m_view, false);
            QApplication::clipboard()->setText(snippet);
            m_view.setSelectedRange(range);
            QTest::keySequence(&m_view, QKeySequence::Paste);
            m_model.text.replace(qsizetype(range.location), qsizetype(range.length), snippet);
            m_model.groupOpen = false;
            break;
        }
        case 6: {  // a command's change anywhere, between a CR and its LF too
            const auto length = quint64(m_model.text.size());
            quint64 at = quint64(pick(int(length) + 1));
            if (at > 0 && at < length && m_model.text[qsizetype(at) - 1].isHighSurrogate()
                && m_model.text[qsizetype(at)].isLowSurrogate())
                --at;
            const Range range{at, 0};
            const QString text = pick(2) ? QStringLiteral("\n") : QStringLiteral("\r");
            m_model.beginEdit(m_view, join);
            ASSERT_TRUE(m_view.changeTextInRangeReplacementString(range, text));
            m_model.text.insert(qsizetype(at), text);
            break;
        }
        default:  // undo or redo
            if (pick(3) != 0) {
                QTest::keySequence(&m_view, QKeySequence::Undo);
                if (!m_model.undo.empty()) {
                    m_model.redo.push_back(m_model.text);
                    m_model.text = m_model.undo.back();
                    m_model.undo.pop_back();
                }
            } else {
                QTest::keySequence(&m_view, QKeySequence::Redo);
                if (!m_model.redo.empty()) {
                    m_model.undo.push_back(m_model.text);
                    m_model.text = m_model.redo.back();
                    m_model.redo.pop_back();
                }
            }
            m_model.groupOpen = false;
        }
    }

    void expectModel() const
    {
        ASSERT_EQ(m_view.string(), m_model.text);
        ASSERT_EQ(viewText(m_view), folded(m_model.text));
    }

    // Undoes every step the model knows of, checking each; the manager has none left.
    void undoAll()
    {
        while (!m_model.undo.empty()) {
            QTest::keySequence(&m_view, QKeySequence::Undo);
            m_model.text = m_model.undo.back();
            m_model.undo.pop_back();
            expectModel();
        }
        EXPECT_FALSE(m_view.textViewUndoManager()->canUndo());
    }

    const QVTextView& view() const { return m_view; }

private:
    int pick(qsizetype n) { return int(std::uniform_int_distribution<qsizetype>(0, n - 1)(m_random)); }

    // Not inside a CR LF pair or a surrogate pair (where keys cannot put the caret).
    bool isSafe(qsizetype p) const
    {
        const QString& t = m_model.text;
        if (p <= 0 || p >= t.size())
            return true;
        return !(t[p - 1] == u'\r' && t[p] == u'\n') && !(t[p - 1].isHighSurrogate() && t[p].isLowSurrogate());
    }
    qsizetype safePosition()
    {
        qsizetype p = pick(m_model.text.size() + 1);
        while (!isSafe(p))
            --p;
        return p;
    }
    Range safeRange(int maxLength)
    {
        const qsizetype start = safePosition();
        qsizetype end = std::min<qsizetype>(start + (maxLength > 0 ? pick(maxLength + 1) : 0), m_model.text.size());
        while (!isSafe(end))
            ++end;
        return Range{quint64(start), quint64(end - start)};
    }

    UndoOnlyTextView m_view;
    std::mt19937 m_random;
    Model m_model;
};

}  // namespace

TEST(QVTextViewUndoProperty, RandomEditsUndoBackToTheFile)
{
    const char* fixtures[] = {"editor/mixed-line-ends.xml", "converter/roundtrip/docbook5-book.xml",
                              "catalog/main.xml"};
    for (const char* fixture : fixtures) {
        QFile file(QuorvelTest::dataPath(QString::fromLatin1(fixture)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << fixture;
        const QByteArray bytes = file.readAll();
        platform::Error error;
        const auto contents = QVTextFileContents::contentsWithData(bytes, &error);
        ASSERT_TRUE(contents.has_value()) << fixture;
        for (const unsigned seed : {1u, 2u, 3u}) {
            SCOPED_TRACE(testing::Message() << fixture << " seed " << seed);
            EditRun run(contents->text, seed);
            for (int i = 0; i < 150; ++i) {
                SCOPED_TRACE(testing::Message() << "step " << i);
                run.step();
                run.expectModel();
                if (testing::Test::HasFatalFailure())
                    return;
            }
            run.undoAll();
            EXPECT_EQ(contents->dataWithText(run.view().string(), &error), bytes);
        }
    }
}
