/*
 * Reads an XML property list in two stages: libxml2 parses the bytes into a tree, then a Reader
 * walks the tree and builds the Value. valueWithData checks the root and its single value and
 * starts the walk. Reader::read recurses through dict and array and turns the text of other
 * elements into scalars, while elementChildren and text fetch a node's content and refuse what
 * does not belong there. The first failure stops the walk and its message becomes the caller's
 * error.
 */
#include "platform/plist/XMLPropertyListReader.h"

#include "platform/libxml/StructuredErrorScope.h"
#include "platform/plist/PropertyListSerialization.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cmath>
#include <memory>

namespace platform::plist {

namespace {

// These two let unique_ptr release libxml2's objects on every return path. The tree is not owned
// by the parser context, so each needs its own release.
struct DocumentFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
struct ContextFree {
    void operator()(xmlParserCtxt* ctxt) const { xmlFreeParserCtxt(ctxt); }
};

QString name(const xmlNode* node)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(node->name));
}

// Whenever read returns nothing or a helper returns false, problem already holds the reason and
// line, so callers just return without adding a message.
class Reader {
public:
    std::optional<Value> read(const xmlNode* node, int depth);
    QString problem;

private:
    bool fail(const xmlNode* node, const QString& what)
    {
        problem = QStringLiteral("%1 (line %2).").arg(what).arg(xmlGetLineNo(node));
        return false;
    }
    // The element children of a container; false when it holds text or other markup.
    bool elementChildren(const xmlNode* node, std::vector<const xmlNode*>& out);
    // The text of a scalar element; false when it holds elements.
    bool text(const xmlNode* node, QString& out);
};

// Tests for the four characters XML counts as white space, which lets the indentation between
// elements through. Null content counts as blank.
bool isBlank(const xmlChar* content)
{
    for (const xmlChar* c = content; c && *c; ++c)
        if (*c != ' ' && *c != '\t' && *c != '\n' && *c != '\r')
            return false;
    return true;
}

bool Reader::elementChildren(const xmlNode* node, std::vector<const xmlNode*>& out)
{
    for (const xmlNode* child = node->children; child; child = child->next) {
        switch (child->type) {
        case XML_ELEMENT_NODE: out.push_back(child); break;
        case XML_TEXT_NODE:
            if (!isBlank(child->content))
                return fail(child, QStringLiteral("Text outside a value in <%1>").arg(name(node)));
            break;
        case XML_COMMENT_NODE:
        case XML_PI_NODE: break;
        default: return fail(child, QStringLiteral("Unexpected content in <%1>").arg(name(node)));
        }
    }
    return true;
}

// Joins the pieces before decoding, because a comment splits the text around it: "ab", a comment
// and "cd" give "abcd".
bool Reader::text(const xmlNode* node, QString& out)
{
    QByteArray bytes;
    for (const xmlNode* child = node->children; child; child = child->next) {
        switch (child->type) {
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE: bytes += reinterpret_cast<const char*>(child->content); break;
        case XML_COMMENT_NODE:
        case XML_PI_NODE: break;
        // The parser options do not ask for entity substitution, so a reference to an entity
        // declared in the DOCTYPE arrives as a node of its own and is refused. Predefined ones,
        // such as that for the ampersand, are already plain text.
        case XML_ENTITY_REF_NODE:
            return fail(
                child,
                QStringLiteral("The entity reference &%1; in <%2> is not supported").arg(name(child), name(node)));
        default: return fail(child, QStringLiteral("Unexpected content in <%1>").arg(name(node)));
        }
    }
    out = QString::fromUtf8(bytes);
    return true;
}

std::optional<Value> Reader::read(const xmlNode* node, int depth)
{
    // Bounds the recursion of this walk; the value directly under the plist element has depth 1.
    if (depth > MaximumDepth) {
        fail(node, QStringLiteral("The nesting depth exceeds %1").arg(MaximumDepth));
        return std::nullopt;
    }
    const QString tag = name(node);
    if (tag == QLatin1String("dict")) {
        std::vector<const xmlNode*> children;
        if (!elementChildren(node, children))
            return std::nullopt;
        Value dictionary = Value::dictionary();
        // Children come in pairs, a key at the even index and its value behind it.
        for (size_t i = 0; i < children.size(); i += 2) {
            QString key;
            if (name(children[i]) != QLatin1String("key")) {
                fail(children[i], QStringLiteral("Found <%1> where a <key> was expected").arg(name(children[i])));
                return std::nullopt;
            }
            if (!text(children[i], key))
                return std::nullopt;
            // Checked after the key's text is read so that the message can name it. With key,
            // string, key the last round has i = 2, and 2 + 1 equals the size 3.
            if (i + 1 == children.size()) {
                fail(children[i], QStringLiteral("The key \"%1\" has no value").arg(key));
                return std::nullopt;
            }
            auto value = read(children[i + 1], depth + 1);
            if (!value)
                return std::nullopt;
            dictionary.setValueForKey(key, std::move(*value));
        }
        return dictionary;
    }
    if (tag == QLatin1String("array")) {
        std::vector<const xmlNode*> children;
        if (!elementChildren(node, children))
            return std::nullopt;
        Value::Array items;
        items.reserve(children.size());
        for (const xmlNode* child : children) {
            auto value = read(child, depth + 1);
            if (!value)
                return std::nullopt;
            items.push_back(std::move(*value));
        }
        return Value::array(std::move(items));
    }
    if (tag == QLatin1String("true") || tag == QLatin1String("false")) {
        std::vector<const xmlNode*> children;
        // Goes through elementChildren so that blanks and comments inside the element are
        // tolerated, while other text is refused there and elements just below.
        if (!elementChildren(node, children))
            return std::nullopt;
        if (!children.empty()) {
            fail(node, QStringLiteral("<%1> must be empty").arg(tag));
            return std::nullopt;
        }
        return Value::boolean(tag == QLatin1String("true"));
    }
    // The tags handled below all hold plain text. This runs before the tag is known to be valid,
    // so an unknown element that contains elements is reported for its content, not for its name.
    QString content;
    if (!text(node, content))
        return std::nullopt;
    // A key element standing where a value belongs is read as a string.
    if (tag == QLatin1String("string") || tag == QLatin1String("key"))
        return Value::string(content);
    if (tag == QLatin1String("integer")) {
        const QString t = content.trimmed();
        bool ok = false;
        // Remembers the prefix here because the conversions below get the digits without it:
        // "0xff" passes "ff" and gives 255, "-0x1F" passes "1F" and gives 31 * -1 = -31.
        const bool hex = t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)
            || t.startsWith(QLatin1String("-0x"), Qt::CaseInsensitive);
        const bool negative = t.startsWith(QLatin1Char('-'));
        if (negative) {
            const qint64 v = hex ? t.mid(3).toLongLong(&ok, 16) * -1 : t.toLongLong(&ok, 10);
            if (ok)
                return Value::integer(v);
        } else {
            // Without a minus sign the unsigned conversion is used, which reaches 2^64 - 1;
            // unsignedInteger then flags only values above 2^63 - 1. Empty or overflowing text
            // leaves ok false and falls through to the error.
            const quint64 v = hex ? t.mid(2).toULongLong(&ok, 16) : t.toULongLong(&ok, 10);
            if (ok)
                return Value::unsignedInteger(v);
        }
        fail(node, QStringLiteral("\"%1\" is not an integer").arg(t));
        return std::nullopt;
    }
    if (tag == QLatin1String("real")) {
        // Lower-cased so that the special names match in any case; the error message below quotes
        // the text as it was written.
        const QString t = content.trimmed().toLower();
        if (t == QLatin1String("nan"))
            return Value::real(std::nan(""));
        if (t == QLatin1String("inf") || t == QLatin1String("+inf") || t == QLatin1String("infinity"))
            return Value::real(INFINITY);
        if (t == QLatin1String("-inf") || t == QLatin1String("-infinity"))
            return Value::real(-INFINITY);
        bool ok = false;
        const double v = t.toDouble(&ok);
        if (ok)
            return Value::real(v);
        fail(node, QStringLiteral("\"%1\" is not a real number").arg(content.trimmed()));
        return std::nullopt;
    }
    if (tag == QLatin1String("date")) {
        if (auto seconds = XMLPropertyListReader::dateFromString(content.trimmed()))
            return Value::date(*seconds);
        fail(node, QStringLiteral("\"%1\" is not a date").arg(content.trimmed()));
        return std::nullopt;
    }
    if (tag == QLatin1String("data")) {
        QByteArray base64 = content.toLatin1();
        // Base64 text is usually wrapped and indented, and the strict decoding below stops at any
        // character outside its alphabet, so white space has to go first.
        base64.replace(' ', "").replace('\t', "").replace('\n', "").replace('\r', "");
        const auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
        if (decoded)
            return Value::data(*decoded);
        fail(node, QStringLiteral("The <data> element holds no valid base64 text"));
        return std::nullopt;
    }
    fail(node, QStringLiteral("Encountered the unknown element <%1>").arg(tag));
    return std::nullopt;
}

}  // namespace

// Gives seconds relative to the reference date, or nothing when the text has another layout or
// names no real date or time. The pattern allows no surrounding blanks, so read trims the text
// first.
std::optional<double> XMLPropertyListReader::dateFromString(const QString& text)
{
    // The optional groups are nested, so parts can be left off only from the end: "2001-03"
    // matches, a time without a day does not.
    static const QRegularExpression form(
        QStringLiteral("^(\\d{4})(?:-(\\d\\d)(?:-(\\d\\d)(?:T(\\d\\d)(?::(\\d\\d)(?::(\\d\\d))?)?)?)?)?Z?$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    // A missing part takes its lowest value: "2001-03" becomes 2001-03-01 00:00:00.
    auto field = [&](int i, int fallback) { return m.captured(i).isEmpty() ? fallback : m.captured(i).toInt(); };
    const QDate date(field(1, 1), field(2, 1), field(3, 1));
    const QTime time(field(4, 0), field(5, 0), field(6, 0));
    // The pattern checks only layout and digits; this refuses such values as 2001-02-30 or hour
    // 25.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    const QDateTime moment(date, time, QTimeZone::utc());
    // "2001-01-02T00:00:10Z" gives 86400 + 10 = 86410; "2000-12-31T23:59:59Z" gives -1.
    return double(moment.toSecsSinceEpoch() - ReferenceDateUnixSeconds);
}

std::optional<Value> XMLPropertyListReader::valueWithData(const QByteArray& data, Error* error)
{
    // Each context reports its own errors: no thread-wide handler may take them.
    libxml::StructuredErrorScope scope(nullptr, nullptr);
    std::unique_ptr<xmlParserCtxt, ContextFree> ctxt(xmlNewParserCtxt());
    if (!ctxt) {
        setError(error, readError(QStringLiteral("The XML parser could not be made.")));
        return std::nullopt;
    }
    // Forbids network access and keeps libxml2 from printing messages, which are fetched from the
    // context instead. CDATA sections are delivered as ordinary text nodes, so the walk treats
    // both alike.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA;
    std::unique_ptr<xmlDoc, DocumentFree> doc(
        xmlCtxtReadMemory(ctxt.get(), data.constData(), int(data.size()), nullptr, nullptr, options));
    if (!doc) {
        // The error record belongs to the context, so its message is copied into a QString while
        // ctxt is alive; trimming removes libxml2's closing newline.
        const xmlError* last = xmlCtxtGetLastError(ctxt.get());
        QString message = last && last->message ? QString::fromUtf8(last->message).trimmed()
                                                : QStringLiteral("The text is not well-formed XML");
        if (last)
            message = QStringLiteral("%1 (line %2).").arg(message).arg(last->line);
        setError(error, readError(message));
        return std::nullopt;
    }
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!root || name(root) != QLatin1String("plist")) {
        setError(error, readError(QStringLiteral("The document's root element is not <plist>.")));
        return std::nullopt;
    }
    Reader reader;
    std::vector<const xmlNode*> values;
    // Comments and processing instructions beside the value match neither branch and are ignored.
    for (const xmlNode* child = root->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE)
            values.push_back(child);
        else if (child->type == XML_TEXT_NODE && !isBlank(child->content)) {
            setError(error, readError(QStringLiteral("Text outside a value in <plist>.")));
            return std::nullopt;
        }
    }
    // Exactly one value is required, which also makes the front() below valid.
    if (values.size() != 1) {
        setError(error,
                 readError(values.empty() ? QStringLiteral("The <plist> element holds no value.")
                                          : QStringLiteral("The <plist> element holds more than one value.")));
        return std::nullopt;
    }
    auto value = reader.read(values.front(), 1);
    if (!value)
        setError(error, readError(reader.problem));
    return value;
}

}  // namespace platform::plist
