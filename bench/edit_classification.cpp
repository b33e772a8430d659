// The classification of one keystroke (QVEdit::editForEditSourceDelegate) in the middle of
// large marked-up documents: the scans around the change must stay local, so its time must not
// grow with the document.
//
//   edit_classification [--sizes 1,50] [--keystrokes 201]
//
// For each size a generated document (CR LF line ends) is marked up and put into a text view,
// in a child process of its own. Then, again and again, a letter is typed into a word in the
// middle of the text (and removed), and a "<" likewise (its fragment runs to the end of the
// text, but finding it must not read that far); only the factory's call, made where the
// window's edit hook makes it (while the storage processes the change), is timed. Median and
// first call of the fresh process are printed, with the ratio of the largest document's median
// to the 1 MB one (goals: a median of at most 0.1 ms, a ratio of at most 1.5). There is no
// reference tool for this step; the markup time of each document is printed for scale.
#include "BenchSupport.h"

#include "QVXML/Markup/QVMarkedUpText.h"
#include "QVXML/Markup/QVXML.h"
#include "QVXML/Parser/QVParser.h"
#include "app/Edit/QVEdit.h"
#include "app/Edit/QVEditSource.h"
#include "app/Editor/QVTextView.h"
#include "platform/text/TextStorageDelegate.h"

#include <QApplication>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using QuorvelBench::now;
using platform::Range;

int keystrokeCount = 201;

struct ClassifyMeasure : QuorvelBench::ProcessMeasure {
    double megabytes = 0;
    double markupSeconds = 0;
    double letterMedianMs = 0, letterFirstMs = 0;
    double bracketMedianMs = 0, bracketFirstMs = 0;
    char letterClass[48] = {};
    char bracketClass[48] = {};
};

// The window's edit hook, reduced to the factory call and its timing.
class Hook : public QVEditSource, public platform::TextStorageDelegate {
public:
    Hook(QVTextView& view, QVXML& markup) : m_view(view), m_markup(markup) { view.textStorage().setDelegate(this); }
    ~Hook() override { m_view.textStorage().setDelegate(nullptr); }
    QVTextView* textView() override { return &m_view; }
    QVXML* XML() override { return &m_markup; }
    void textStorageWillProcessEditing(platform::TextStorage&) override
    {
        const double start = now();
        edit = QVEdit::editForEditSourceDelegate(this, nullptr);
        seconds = now() - start;
    }

    std::unique_ptr<QVEdit> edit;
    double seconds = 0;

private:
    QVTextView& m_view;
    QVXML& m_markup;
};

// A position inside a word of character data at or after the middle of the text.
quint64 middleOfAWord(const QString& text)
{
    for (qsizetype i = text.indexOf(u'>', text.size() / 2); i >= 0 && i + 3 < text.size();
         i = text.indexOf(u'>', i + 1)) {
        if (text[i + 1].isLetter() && text[i + 2].isLetter())
            return quint64(i + 2);
    }
    return quint64(text.size() / 2);
}

void classify(const QByteArray& bytes, ClassifyMeasure& m)
{
    m.megabytes = double(bytes.size()) / 1048576.0;
    const QString text = QString::fromUtf8(bytes);
    QVParser::initialize();
    QVXML markup;
    double start = now();
    markup.markupURLSupplementalDTDVersionVersionCheck(text, platform::URL(), nullptr, 0, nullptr);
    m.markupSeconds = now() - start;
    if (!markup.attributedString())
        return;
    QVTextView view(nullptr, text);
    view.textStorage().replaceCharacters(Range{0, view.textStorage().length()},
                                         markup.attributedString()->attributedString());
    Hook hook(view, markup);
    const quint64 at = middleOfAWord(text);
    auto run = [&](const QString& key, double& medianMs, double& firstMs, char* className) {
        std::vector<double> times;
        for (int i = 0; i < keystrokeCount; ++i) {
            view.changeTextInRangeReplacementString(platform::Range{at, 0}, key);
            times.push_back(hook.seconds * 1000);
            if (i == 0 && hook.edit)
                std::strncpy(className, hook.edit->className(), 47);
            view.changeTextInRangeReplacementString(platform::Range{at, quint64(key.size())}, QString());
        }
        firstMs = times.front();
        medianMs = QuorvelBench::median(times);
    };
    run(QStringLiteral("x"), m.letterMedianMs, m.letterFirstMs, m.letterClass);
    run(QStringLiteral("<"), m.bracketMedianMs, m.bracketFirstMs, m.bracketClass);
    m.ok = true;
}



}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    std::vector<int> sizes{1, 50};
    const QStringList arguments = application.arguments().mid(1);
    for (int i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--sizes")) {
            sizes.clear();
            for (const QString& size : arguments[++i].split(QLatin1Char(',')))
                sizes.push_back(size.toInt());
        } else if (arguments[i] == QLatin1String("--keystrokes")) {
            keystrokeCount = std::max(1, arguments[++i].toInt());
        }
    }

    std::vector<ClassifyMeasure> measures;
    for (const int size : sizes) {
        QByteArray bytes = QuorvelBench::generatedDocument(qint64(size) * 1048576);
        bytes.replace("\n", "\r\n");
        const ClassifyMeasure m =
            QuorvelBench::isolated<ClassifyMeasure>([&](ClassifyMeasure& out) { classify(bytes, out); });
        if (!m.ok) {
            std::printf("%d MB: FAILED\n", size);
            return 1;
        }
        std::printf("%5.1f MB (markup %.2f s, peak %.0f MB), %d keystrokes in the middle:\n", m.megabytes,
                    m.markupSeconds, m.peakMB, keystrokeCount);
        std::printf("  letter in a word  %-22s median %.4f ms, first %.4f ms\n", m.letterClass, m.letterMedianMs,
                    m.letterFirstMs);
        std::printf("  '<' in a word     %-22s median %.4f ms, first %.4f ms\n", m.bracketClass, m.bracketMedianMs,
                    m.bracketFirstMs);
        measures.push_back(m);
    }
    if (measures.size() >= 2) {
        const ClassifyMeasure& small = measures.front();
        const ClassifyMeasure& large = measures.back();
        std::printf("ratio %.0f MB / %.0f MB (medians): letter %.2f, '<' %.2f (goal <= 1.5; median goal <= 0.1 ms)\n",
                    large.megabytes, small.megabytes, large.letterMedianMs / small.letterMedianMs,
                    large.bracketMedianMs / small.bracketMedianMs);
    }
    return 0;
}
