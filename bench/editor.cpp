// The editor's text layer on large documents: loading into the text view and typing in it.
//
//   editor [file.xml ...] [--sizes 10,50] [--keystrokes 201] [--load-only MB] [--keys-only]
//
// --load-only loads a generated document of that size in this process and prints the times
// of its parts (for a profiler); --keys-only skips the load steps.
// Generated documents (CR LF line ends, so the position map holds a pair per line) of each
// size in --sizes megabytes, then every file given. Each step runs in a child process of its
// own, as a user meets it: a fresh process, no warm-up.
// - load: read and decode the file, build the view (text storage, its position map, the
//   folded QTextDocument), show it offscreen and paint it once: the time to the first
//   paint, with its parts, and the peak memory against the file's size;
// - keystroke: a character typed in the middle of the document, again and again (each one
//   its own change, with its undo registered), timed through the change point and the
//   attribute runs (the storage carries one run per line) up to the document's own change
//   signal; and the same keystroke sent to the view as a key event. Median and first.
// There is no reference tool for a text view: the figures and the ratio of the median
// keystroke in the largest document to the one in a 1 MB document are printed (goals: a
// median of at most 1 ms, a ratio of at most 1.5).
#include "BenchSupport.h"

#include "app/Editor/QVTextFileContents.h"
#include "app/Editor/QVTextView.h"
#include "platform/Colour.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <algorithm>
#include <utility>
#include <cstdio>
#include <vector>

namespace {

using QuorvelBench::now;

struct LoadMeasure : QuorvelBench::ProcessMeasure {
    double readSeconds = 0;   // reading and decoding the bytes
    double buildSeconds = 0;  // the view with its storage and document
    double paintSeconds = 0;  // showing and the first paint
};

// Medians in milliseconds of the keystrokes in a 1 MB document and in the largest one.
struct KeystrokeMeasure : QuorvelBench::ProcessMeasure {
    double changePoint[2] = {0, 0};
    double keyEvent[2] = {0, 0};
    double storage[2] = {0, 0};
    double firstChangePoint[2] = {0, 0};
    double runs[2] = {0, 0};
};

int keystrokeCount = 201;

QString readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const auto contents = QVTextFileContents::contentsWithData(file.readAll(), nullptr);
    return contents ? contents->text : QString();
}

void load(const QString& path, LoadMeasure& m)
{
    const double start = now();
    QString text = readText(path);
    const quint64 length = quint64(text.size());
    const double read = now();
    if (qEnvironmentVariableIsSet("QUORVEL_BENCH_STAGES"))
        std::printf("after decoding: %.1f MB now, %.1f MB peak\n", double(QuorvelBench::currentResidentBytes()) / 1048576.0,
                    double(QuorvelBench::peakResidentBytes()) / 1048576.0);
    // The document hands its text to the view and keeps no copy.
    QVTextView view(nullptr, std::exchange(text, QString()));
    view.resize(1000, 800);
    const double built = now();
    if (qEnvironmentVariableIsSet("QUORVEL_BENCH_STAGES"))
        std::printf("after the view: %.1f MB now, %.1f MB peak\n", double(QuorvelBench::currentResidentBytes()) / 1048576.0,
                    double(QuorvelBench::peakResidentBytes()) / 1048576.0);
    view.show();
    view.viewport()->repaint();
    const double painted = now();
    m.readSeconds = read - start;
    m.buildSeconds = built - read;
    m.paintSeconds = painted - built;
    m.seconds = painted - start;
    m.ok = length > 0 && view.textStorage().length() == length;
}

// One run per line, alternating two colours, as a coloured document carries.
void colourLines(platform::TextStorage& storage)
{
    const platform::TextAttributes colours[] = {
        {{platform::ForegroundColourAttributeName, QVariant::fromValue(platform::Colour::rgba(0.5, 0, 0))}},
        {{platform::ForegroundColourAttributeName, QVariant::fromValue(platform::Colour::rgba(0, 0, 0.5))}},
    };
    const platform::TextBuffer& text = storage.string();
    storage.beginEditing();
    qsizetype start = 0;
    for (int line = 0; start < text.size(); ++line) {
        qsizetype end = text.indexOfAny(u"\n", start, text.size());
        end = end < 0 ? text.size() : end + 1;
        storage.setAttributes(colours[line % 2], platform::Range{quint64(start), quint64(end - start)});
        start = end;
    }
    storage.endEditing();
}

// One document shown in a view, with one run per line, typed into in its middle.
class Typist {
public:
    explicit Typist(const QString& path) : m_view(nullptr, readText(path)), m_storage(m_view.textStorage().string().toString())
    {
        m_view.resize(1000, 800);
        colourLines(m_view.textStorage());
        colourLines(m_storage);
        m_middle = m_view.textStorage().length() / 2;
        m_view.setSelectedRange(platform::Range{m_middle, 0});
        m_view.show();
        m_view.viewport()->repaint();
        QCoreApplication::processEvents();
    }
    qsizetype runs() const { return m_view.textStorage().runCount(); }

    // A character through the change point, with the typing attributes, as the view types it.
    double throughChangePoint()
    {
        const quint64 caret = m_view.selectedRange().location;
        const platform::TextAttributes attributes = m_view.typingAttributes();
        const double start = now();
        m_view.changePoint().changeTextInRangeReplacementString(platform::Range{caret, 0}, QStringLiteral("x"),
                                                                &attributes);
        const double ms = (now() - start) * 1000;
        m_view.setSelectedRange(platform::Range{caret + 1, 0});
        QCoreApplication::processEvents();  // each keystroke its own event, its own undo group
        return ms;
    }
    // A key event sent to the view.
    double throughKeyEvent()
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Y, Qt::NoModifier, QStringLiteral("y"));
        const double start = now();
        QApplication::sendEvent(&m_view, &press);
        const double ms = (now() - start) * 1000;
        QCoreApplication::processEvents();
        return ms;
    }
    // The model side alone: a storage without a view.
    double storageAlone()
    {
        const double start = now();
        m_storage.replaceCharacters(platform::Range{m_middle + m_typed++, 0}, u"z");
        return (now() - start) * 1000;
    }

private:
    QVTextView m_view;
    platform::TextStorage m_storage;
    quint64 m_middle = 0;
    quint64 m_typed = 0;
};

// Keystrokes in the two documents alternate, so that both meet the same load of the machine.
void keystrokes(const QString& small, const QString& large, KeystrokeMeasure& m)
{
    Typist typists[2] = {Typist(small), Typist(large)};
    const std::function<double(Typist&)> steps[3] = {&Typist::throughChangePoint, &Typist::throughKeyEvent,
                                                     &Typist::storageAlone};
    double* const results[3] = {m.changePoint, m.keyEvent, m.storage};
    for (int step = 0; step < 3; ++step) {
        std::vector<double> times[2];
        for (int i = 0; i < keystrokeCount; ++i) {
            for (int d = 0; d < 2; ++d)
                times[d].push_back(steps[step](typists[d]));
        }
        for (int d = 0; d < 2; ++d) {
            if (step == 0)
                m.firstChangePoint[d] = times[d].front();
            results[step][d] = QuorvelBench::median(times[d]);
        }
    }
    for (int d = 0; d < 2; ++d)
        m.runs[d] = double(typists[d].runs());
    m.ok = true;
}

void reportLoad(const QString& label, const QString& path)
{
    const double megabytes = double(QFile(path).size()) / 1048576.0;
    std::printf("\n%s: %.1f MB\n", qPrintable(label), megabytes);
    const LoadMeasure l = QuorvelBench::isolated<LoadMeasure>([&](LoadMeasure& m) { load(path, m); });
    std::printf("  load to first paint   %7.2f s  (read+decode %.2f s, view %.2f s, show+paint %.2f s)%s\n",
                l.seconds, l.readSeconds, l.buildSeconds, l.paintSeconds, l.ok ? "" : "  (FAILED)");
    std::printf("  peak memory           %7.1f MB  (%.1fx the file)\n", l.peakMB, l.peakMB / megabytes);
}

void reportKeystrokes(const QString& small, const QString& large)
{
    const double megabytes[2] = {double(QFile(small).size()) / 1048576.0, double(QFile(large).size()) / 1048576.0};
    const KeystrokeMeasure k =
        QuorvelBench::isolated<KeystrokeMeasure>([&](KeystrokeMeasure& m) { keystrokes(small, large, m); });
    if (!k.ok) {
        std::printf("\nkeystrokes: FAILED\n");
        return;
    }
    std::printf("\nkeystroke in the middle, %d in each document, alternating (medians):\n", keystrokeCount);
    for (int d = 0; d < 2; ++d) {
        std::printf("  %5.1f MB, %7.0f runs: change point %.3f ms (first %.3f ms), key event %.3f ms, "
                    "storage alone %.4f ms\n",
                    megabytes[d], k.runs[d], k.changePoint[d], k.firstChangePoint[d], k.keyEvent[d], k.storage[d]);
    }
    std::printf("  ratio %.0f MB to %.0f MB: change point %.2f, key event %.2f, storage alone %.2f "
                "(goals: median <= 1 ms, ratio <= 1.5)\n",
                megabytes[1], megabytes[0], k.changePoint[1] / k.changePoint[0], k.keyEvent[1] / k.keyEvent[0],
                k.storage[1] / k.storage[0]);
}

QString generated(QTemporaryDir& folder, int megabytes)
{
    QByteArray bytes = QuorvelBench::generatedDocument(qint64(megabytes) * 1024 * 1024);
    bytes.replace("\n", "\r\n");
    const QString path = folder.filePath(QStringLiteral("generated-%1.xml").arg(megabytes));
    QFile out(path);
    if (out.open(QIODevice::WriteOnly))
        out.write(bytes);
    return path;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

    std::vector<int> sizes{10, 50};
    int loadOnly = 0;
    bool keysOnly = false;
    QStringList files;
    const QStringList arguments = application.arguments().mid(1);
    for (int i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--sizes") && i + 1 < arguments.size()) {
            sizes.clear();
            for (const QString& size : arguments[++i].split(QLatin1Char(',')))
                sizes.push_back(size.toInt());
        } else if (arguments[i] == QLatin1String("--load-only") && i + 1 < arguments.size()) {
            loadOnly = arguments[++i].toInt();
        } else if (arguments[i] == QLatin1String("--keys-only")) {
            keysOnly = true;
        } else if (arguments[i] == QLatin1String("--keystrokes") && i + 1 < arguments.size()) {
            keystrokeCount = std::max(1, arguments[++i].toInt());
        } else {
            files << arguments[i];
        }
    }

    QTemporaryDir folder;
    if (loadOnly > 0) {
        LoadMeasure m;
        load(generated(folder, loadOnly), m);
        std::printf("load %.2f s: read+decode %.2f s, view %.2f s, show+paint %.2f s; peak %.1f MB\n", m.seconds,
                    m.readSeconds, m.buildSeconds, m.paintSeconds,
                    double(QuorvelBench::peakResidentBytes()) / 1048576.0);
        return 0;
    }
    QString largest;
    for (const int size : sizes) {
        const QString path = generated(folder, size);
        if (!keysOnly)
            reportLoad(QStringLiteral("generated document, CR LF"), path);
        largest = path;
    }
    if (!largest.isEmpty())
        reportKeystrokes(generated(folder, 1), largest);
    for (const QString& file : files)
        reportLoad(file, file);
    return 0;
}
