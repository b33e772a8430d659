// The editor's text layer on large documents: loading into the text view and typing in it.
//
//   editor [file.xml ...] [--sizes 10,50] [--keystrokes 201] [--load-only MB]
//
// --load-only loads a generated document of that size in this process and prints the times
// of its parts (for a profiler).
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

struct KeystrokeMeasure : QuorvelBench::ProcessMeasure {
    double firstMs = 0;
    double medianMs = 0;
    double keyFirstMs = 0;
    double keyMedianMs = 0;
    double runs = 0;
};

int keystrokes = 201;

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
    // The document hands its text to the view and keeps no copy.
    QVTextView view(nullptr, std::exchange(text, QString()));
    view.resize(1000, 800);
    const double built = now();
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

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void keystroke(const QString& path, KeystrokeMeasure& m)
{
    QVTextView view(nullptr, readText(path));
    view.resize(1000, 800);
    colourLines(view.textStorage());
    m.runs = double(view.textStorage().runCount());
    const quint64 middle = view.textStorage().length() / 2;
    view.setSelectedRange(platform::Range{middle, 0});
    view.show();
    view.viewport()->repaint();
    QCoreApplication::processEvents();

    std::vector<double> times;
    for (int i = 0; i < keystrokes; ++i) {
        const quint64 caret = view.selectedRange().location;
        const platform::TextAttributes attributes = view.typingAttributes();
        const double start = now();
        view.changePoint().changeTextInRangeReplacementString(platform::Range{caret, 0}, QStringLiteral("x"),
                                                              &attributes);
        times.push_back((now() - start) * 1000);
        view.setSelectedRange(platform::Range{caret + 1, 0});
        QCoreApplication::processEvents();  // each keystroke its own event, its own undo group
    }
    m.firstMs = times.front();
    m.medianMs = median(times);

    times.clear();
    for (int i = 0; i < keystrokes; ++i) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Y, Qt::NoModifier, QStringLiteral("y"));
        const double start = now();
        QApplication::sendEvent(&view, &press);
        times.push_back((now() - start) * 1000);
        QCoreApplication::processEvents();
    }
    m.keyFirstMs = times.front();
    m.keyMedianMs = median(times);
    m.ok = view.textStorage().length() == quint64(readText(path).size()) + quint64(2 * keystrokes);
}

struct Report {
    double megabytes;
    KeystrokeMeasure keys;
};

Report report(const QString& label, const QString& path, bool withLoad)
{
    const double megabytes = double(QFile(path).size()) / 1048576.0;
    std::printf("\n%s: %.1f MB\n", qPrintable(label), megabytes);
    if (withLoad) {
        const LoadMeasure l = QuorvelBench::isolated<LoadMeasure>([&](LoadMeasure& m) { load(path, m); });
        std::printf("  load to first paint   %7.2f s  (read+decode %.2f s, view %.2f s, show+paint %.2f s)%s\n",
                    l.seconds, l.readSeconds, l.buildSeconds, l.paintSeconds, l.ok ? "" : "  (FAILED)");
        std::printf("  peak memory           %7.1f MB  (%.1fx the file)\n", l.peakMB, l.peakMB / megabytes);
    }
    const KeystrokeMeasure k = QuorvelBench::isolated<KeystrokeMeasure>([&](KeystrokeMeasure& m) { keystroke(path, m); });
    std::printf("  keystroke (middle)    median %.3f ms, first %.3f ms  through the change point; %.0f runs%s\n",
                k.medianMs, k.firstMs, k.runs, k.ok ? "" : "  (FAILED)");
    std::printf("  key event (middle)    median %.3f ms, first %.3f ms  through the view's key handling\n",
                k.keyMedianMs, k.keyFirstMs);
    return Report{megabytes, k};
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
    QStringList files;
    const QStringList arguments = application.arguments().mid(1);
    for (int i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--sizes") && i + 1 < arguments.size()) {
            sizes.clear();
            for (const QString& size : arguments[++i].split(QLatin1Char(',')))
                sizes.push_back(size.toInt());
        } else if (arguments[i] == QLatin1String("--load-only") && i + 1 < arguments.size()) {
            loadOnly = arguments[++i].toInt();
        } else if (arguments[i] == QLatin1String("--keystrokes") && i + 1 < arguments.size()) {
            keystrokes = std::max(1, arguments[++i].toInt());
        } else {
            files << arguments[i];
        }
    }

    QTemporaryDir folder;
    if (loadOnly > 0) {
        LoadMeasure m;
        load(generated(folder, loadOnly), m);
        std::printf("load %.2f s: read+decode %.2f s, view %.2f s, show+paint %.2f s\n", m.seconds, m.readSeconds,
                    m.buildSeconds, m.paintSeconds);
        return 0;
    }
    const Report small = report(QStringLiteral("generated document, CR LF"), generated(folder, 1), false);
    Report largest = small;
    for (const int size : sizes) {
        const Report r = report(QStringLiteral("generated document, CR LF"), generated(folder, size), true);
        if (r.megabytes > largest.megabytes)
            largest = r;
    }
    std::printf("\nkeystroke, %.0f MB against 1 MB: median %.3f ms against %.3f ms, ratio %.2f (goals: <= 1 ms, <= 1.5)\n",
                largest.megabytes, largest.keys.medianMs, small.keys.medianMs,
                small.keys.medianMs > 0 ? largest.keys.medianMs / small.keys.medianMs : 0.0);
    std::printf("key event,  %.0f MB against 1 MB: median %.3f ms against %.3f ms, ratio %.2f\n", largest.megabytes,
                largest.keys.keyMedianMs, small.keys.keyMedianMs,
                small.keys.keyMedianMs > 0 ? largest.keys.keyMedianMs / small.keys.keyMedianMs : 0.0);
    for (const QString& file : files)
        report(file, file, true);
    return 0;
}
