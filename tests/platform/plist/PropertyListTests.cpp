// Property lists in their three forms: what each reader makes of real shapes, what each writer
// writes, checked against Python's plistlib (an independent reader and writer), and the errors
// of malformed and hostile inputs.
#include "platform/plist/PropertyListSerialization.h"
#include "platform/plist/XMLPropertyListWriter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace platform::plist;

namespace {

// Every kind of value, nested, with accented and astral text, edge integers and empty containers.
// `lineEnd` ends one string (plistlib writes CR as LF in XML, so its check uses LF).
Value sample(const QString& lineEnd = QStringLiteral("\r\n"))
{
    // Huge is 2^64-1, beyond the signed range, hence its own constructor. When counts seconds from
    // 2001-01-01 UTC, so 600000000 is 2020-01-06T10:40:00Z. Bytes needs its explicit length
    // because its first byte is NUL. The list holds "a" twice, so a writer that stores equal
    // values once must still give both back. The default CR LF is a trial for the XML form: a
    // parser turns a literal CR LF into LF, so the CR survives only if it is written as a
    // character reference.
    return Value::dictionary({
        {QStringLiteral("Name"), Value::string(QStringLiteral("Zoë 𝄞 <&> \"q\""))},
        {QStringLiteral("Count"), Value::integer(42)},
        {QStringLiteral("Negative"), Value::integer(-7)},
        {QStringLiteral("Big"), Value::integer(std::numeric_limits<qint64>::max())},
        {QStringLiteral("Huge"), Value::unsignedInteger(std::numeric_limits<quint64>::max())},
        {QStringLiteral("Ratio"), Value::real(0.1)},
        {QStringLiteral("On"), Value::boolean(true)},
        {QStringLiteral("Off"), Value::boolean(false)},
        {QStringLiteral("When"), Value::date(600000000)},
        {QStringLiteral("Bytes"), Value::data(QByteArray("\x00\x01\xFFzz", 5))},
        {QStringLiteral("List"),
         Value::array({Value::string(QStringLiteral("a")), Value::array(), Value::dictionary(),
                       Value::string(QStringLiteral("a")),
                       Value::string(QStringLiteral("line") + lineEnd + QStringLiteral("end"))})},
        {QStringLiteral("ключ"), Value::dictionary({{QStringLiteral("deep"), Value::integer(300000)}})},
    });
}

// Empty when no python3 is on the search path; the test that needs it then skips itself.
QString python()
{
    return QStandardPaths::findExecutable(QStringLiteral("python3"));
}

// plistlib reads `in` (whichever form) and writes it to `out` as "xml" or "binary".
bool pythonRewrite(const QString& in, const QString& out, const QString& form)
{
    // With -c, sys.argv[0] is "-c" itself, so the arguments after the script start at index 1:
    // input, output, form.
    const QString script = QStringLiteral(
        "import plistlib,sys\n"
        "v=plistlib.load(open(sys.argv[1],'rb'))\n"
        "plistlib.dump(v,open(sys.argv[2],'wb'),fmt=plistlib.FMT_XML if sys.argv[3]=='xml' else plistlib.FMT_BINARY)\n");
    QProcess p;
    p.start(python(), {QStringLiteral("-c"), script, in, out, form});
    // waitForFinished is false when the process could not start as well as after 30 seconds; a
    // Python exception shows as a non-zero exit code. The failure is recorded here with Python's
    // own message, and the caller stops on the false result.
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        ADD_FAILURE() << p.readAllStandardError().toStdString();
        return false;
    }
    return true;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST(PropertyList, WritersAndReadersRoundTripEveryKindOfValue)
{
    for (Format format : {Format::XML, Format::Binary}) {
        SCOPED_TRACE(int(format));
        platform::Error error;
        const QByteArray bytes = dataWithPropertyList(sample(), format, &error);
        ASSERT_FALSE(bytes.isEmpty()) << error.description().toStdString();
        // Starts as a form that neither pass of the loop writes, so the comparison below proves
        // that the reader set it.
        Format found = Format::OpenStep;
        auto back = propertyListWithData(bytes, &found, &error);
        ASSERT_TRUE(back) << error.description().toStdString();
        EXPECT_EQ(found, format);
        EXPECT_TRUE(*back == sample());
    }
}

TEST(PropertyList, XMLLayoutIsTheCommonOne)
{
    // The keys are given as b, a, c and expected as a, b, c, so the output does not depend on the
    // order in which a dictionary was built. Each nesting level adds one tab, but the root value
    // has none. The bytes of "hi" are 68 69, which base64 writes as aGk=, and the empty dictionary
    // becomes a single closed tag.
    const Value v = Value::dictionary({{QStringLiteral("b"), Value::array({Value::integer(1), Value::boolean(true)})},
                                       {QStringLiteral("a"), Value::data(QByteArray("hi"))},
                                       {QStringLiteral("c"), Value::dictionary()}});
    EXPECT_EQ(QString::fromUtf8(dataWithPropertyList(v, Format::XML, nullptr)),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                             "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                             "<plist version=\"1.0\">\n"
                             "<dict>\n"
                             "\t<key>a</key>\n"
                             "\t<data>\n"
                             "\taGk=\n"
                             "\t</data>\n"
                             "\t<key>b</key>\n"
                             "\t<array>\n"
                             "\t\t<integer>1</integer>\n"
                             "\t\t<true/>\n"
                             "\t</array>\n"
                             "\t<key>c</key>\n"
                             "\t<dict/>\n"
                             "</dict>\n"
                             "</plist>\n"));
    // Zero is the start of 2001 in UTC, not the Unix epoch.
    EXPECT_EQ(XMLPropertyListWriter::dateString(0), QStringLiteral("2001-01-01T00:00:00Z"));
}

// Ours written, plistlib reads it and writes its own, we read that: both directions at once.
TEST(PropertyList, PythonPlistlibReadsOursAndWeReadItsOwn)
{
    // GTEST_SKIP returns from the test, so nothing below runs without Python.
    if (python().isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    QTemporaryDir dir;
    for (const auto& [format, form] :
         {std::pair{Format::XML, QStringLiteral("xml")}, std::pair{Format::Binary, QStringLiteral("binary")}}) {
        SCOPED_TRACE(form.toStdString());
        const QString ours = dir.filePath(QStringLiteral("ours.") + form);
        const QString theirs = dir.filePath(QStringLiteral("theirs.") + form);
        QFile f(ours);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // LF replaces the default CR LF here and in the comparison at the end; the two samples
        // must use the same line end.
        f.write(dataWithPropertyList(sample(QStringLiteral("\n")), format, nullptr));
        // Closing flushes the buffered bytes; Python opens the file by name and could otherwise
        // read a truncated one.
        f.close();
        ASSERT_TRUE(pythonRewrite(ours, theirs, form));
        Format found = Format::OpenStep;
        platform::Error error;
        auto back = propertyListWithData(readAll(theirs), &found, &error);
        ASSERT_TRUE(back) << error.description().toStdString();
        EXPECT_EQ(found, format);
        EXPECT_TRUE(*back == sample(QStringLiteral("\n")));
    }
}

TEST(PropertyList, OpenStepTextReadsAsStringsDataArraysAndDictionaries)
{
    const QByteArray text = "// settings\n{ Name = \"Zo\\u00EB\\n\"; Path = /usr/local-1.2; /* c */\n"
                            "  List = (one, \"two\", (), {}, ); Raw = <0fbd 77>; Octal = \"\\101\"; }\n";
    platform::Error error;
    // Starts as XML so that the check for OpenStep below cannot pass by accident.
    Format format = Format::XML;
    auto v = propertyListWithData(text, &format, &error);
    ASSERT_TRUE(v) << error.description().toStdString();
    EXPECT_EQ(format, Format::OpenStep);
    EXPECT_TRUE(*v
                == Value::dictionary({
                    {QStringLiteral("Name"), Value::string(QStringLiteral("Zoë\n"))},
                    {QStringLiteral("Path"), Value::string(QStringLiteral("/usr/local-1.2"))},
                    {QStringLiteral("List"),
                     Value::array({Value::string(QStringLiteral("one")), Value::string(QStringLiteral("two")),
                                   Value::array(), Value::dictionary()})},
                    {QStringLiteral("Raw"), Value::data(QByteArray("\x0f\xbd\x77"))},
                    {QStringLiteral("Octal"), Value::string(QStringLiteral("A"))},
                }));
    // The OpenStep form can be read but not written: asking for it gives no bytes and a write
    // error, even for a value that came from such a text.
    EXPECT_FALSE(dataWithPropertyList(*v, Format::OpenStep, &error).size());
    EXPECT_EQ(error.code, WriteInvalidErrorCode);
}

TEST(PropertyList, StartsLikePropertyList)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        bool expected;
    };
    // The entity's value contains a quoted ">", so a scan that ended the DOCTYPE at the first ">"
    // would stop too early and miss the root element after it.
    const QByteArray xml =
        "<?xml version=\"1.0\"?>\n<!-- c -->\n<!DOCTYPE plist [ <!ENTITY a \">\"> ]>\n<plist version=\"1.0\"><true/></plist>";
    // Only the opening of the data counts: the nine bytes of the binary case pass here, although
    // the full reader rejects them as too short. The UTF-16 cases give their lengths because they
    // contain NULs: seven characters make 14 bytes, and the mark adds two. The name must match
    // whole, so plists fails, and it must be the root, so a plist inside doc fails too. OpenStep
    // text is not recognised, even when it is well-formed.
    const Case cases[] = {
        {"binary", "bplist00\x08", true},
        {"xml plist", xml, true},
        {"bare root", "<plist/>", true},
        {"utf-8 mark", "\xEF\xBB\xBF<plist>", true},
        {"utf-16le", QByteArray("<\0p\0l\0i\0s\0t\0>\0", 14), true},
        {"utf-16be mark", QByteArray("\xFE\xFF\0<\0p\0l\0i\0s\0t\0>", 16), true},
        {"other root", "<?xml version=\"1.0\"?><plists/>", false},
        {"xml document", "<doc><plist/></doc>", false},
        {"openstep", "{ a = b; }", false},
        {"word", "hello", false},
        {"unclosed comment", "<!-- <plist>", false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(startsLikePropertyList(c.bytes), c.expected);
    }
}

// Each malformed or hostile input gives error 3840 with its own reason; none crashes or hangs.
TEST(PropertyList, MalformedAndHostileInputsGiveReasons)
{
    // Assembles a binary list from the 8-byte header, the objects, a table of one-byte offsets and
    // the 32-byte trailer. The trailer holds the offset size at byte 6, the reference size at 7,
    // then three big-endian 8-byte numbers: object count, top object and table position. Only the
    // lowest byte of each is set, at 15, 23 and 31, so every value must stay below 256. The first
    // object always lies at offset 8.
    auto bplist = [](QByteArray objects, QByteArray offsets, int refSize, int count, int top) {
        QByteArray d = "bplist00" + objects;
        const int tableOffset = int(d.size());
        d += offsets;
        QByteArray trailer(32, '\0');
        trailer[6] = 1;
        trailer[7] = char(refSize);
        trailer[15] = char(count);
        trailer[23] = char(top);
        trailer[31] = char(tableOffset);
        return d + trailer;
    };
    // An array that contains itself; an array whose reference points past the object count.
    const QByteArray cycle = bplist(QByteArray("\xA1\x00", 2), "\x08", 1, 1, 0);
    // A1 opens an array of one item, whose reference is 5, while the list has a single object,
    // number 0.
    const QByteArray badReference = bplist("\xA1\x05", "\x08", 1, 1, 0);
    // 40 arrays, each holding the next one twice: 2^40 values if expanded blindly.
    QByteArray objects, offsets;
    // Each array takes three bytes: A2 for two items, then the number of the next object twice.
    // The offset must be noted before the object is appended, so array i lies at 8 + 3i: 8, 11, 14
    // and so on.
    for (int i = 0; i < 40; ++i) {
        offsets += char(8 + objects.size());
        objects += QByteArray("\xA2") + char(i + 1) + char(i + 1);
    }
    // Object 40, at offset 128, is the value true, where the chain ends. That makes 41 objects
    // with the table at 129, still within one byte.
    offsets += char(8 + objects.size());
    objects += "\x09";
    const QByteArray expansion = bplist(objects, offsets, 1, 41, 0);
    QByteArray deep = "<plist>";
    // None of the 600 arrays is closed, yet the reason expected is the depth, so the limit has to
    // strike before the end of the text is reached.
    for (int i = 0; i < 600; ++i)
        deep += "<array>";
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* reason;
    };
    // The last field is a fragment that the failure reason must contain, which ties each input to
    // its own check rather than to just any error. The external entity has to be refused as a
    // reference, not replaced by the file's content. In the unclosed OpenStep text the quote
    // swallows the closing brace, and the last entry of a dictionary needs its semicolon too.
    const Case cases[] = {
        {"short binary", "bplist00\x08", "too short"},
        {"cycle", cycle, "contains itself"},
        {"missing object", badReference, "missing object"},
        {"expansion", expansion, "too many values"},
        {"not well-formed", "<plist><dict></plist>", "line"},
        {"unknown element", "<plist><dict><key>a</key><foo/></dict></plist>", "unknown element <foo>"},
        {"key without value", "<plist><dict><key>a</key></dict></plist>", "has no value"},
        {"bad integer", "<plist><integer>12x</integer></plist>", "is not an integer"},
        {"bad data", "<plist><data>!!</data></plist>", "base64"},
        {"two values", "<plist><true/><false/></plist>", "more than one value"},
        {"external entity", "<!DOCTYPE plist [<!ENTITY e SYSTEM \"/etc/passwd\">]><plist><string>&e;</string></plist>",
         "entity reference"},
        {"deep", deep, "depth"},
        {"openstep unclosed", "{ a = \"b; }", "not closed"},
        {"openstep missing semicolon", "{ a = b }", "\";\" was expected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new error for each case, so that a reason left by the previous input cannot satisfy
        // this one.
        platform::Error error;
        EXPECT_FALSE(propertyListWithData(c.bytes, nullptr, &error));
        EXPECT_EQ(error.code, ReadCorruptErrorCode);
        EXPECT_TRUE(error.localizedFailureReason().contains(QLatin1String(c.reason)))
            << error.localizedFailureReason().toStdString();
    }
}

TEST(PropertyList, XMLWriterRefusesCharactersXMLCannotHold)
{
    platform::Error error;
    // XML 1.0 excludes U+0001 even as a character reference, so the writer cannot escape it and
    // must fail. The result is null, not merely empty, and the reason names the character.
    EXPECT_TRUE(dataWithPropertyList(Value::string(QStringLiteral("a\x01")), Format::XML, &error).isNull());
    EXPECT_EQ(error.code, WriteInvalidErrorCode);
    EXPECT_TRUE(error.localizedFailureReason().contains(QLatin1String("U+0001")));
    // The binary form holds any string.
    EXPECT_TRUE(
        *propertyListWithData(dataWithPropertyList(Value::string(QStringLiteral("a\x01")), Format::Binary, nullptr),
                              nullptr, nullptr)
        == Value::string(QStringLiteral("a\x01")));
}
