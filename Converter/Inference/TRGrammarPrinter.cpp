/*
 * Turns a pattern tree into text by walking it recursively with a visitor that returns strings.
 * Each visit method formats its own node and calls print() for its children, and composites bring
 * their own brackets, so no precedence rules are needed. Name classes and grammar components are
 * told apart by dynamic_cast instead, with a question mark for kinds that are not handled.
 * References print as names and are not followed, so a grammar that refers to itself still ends.
 */
#include "Converter/Inference/TRGrammarPrinter.h"

#include "Converter/Pattern/TRComponents.h"
#include "Converter/Pattern/TRNameClasses.h"
#include "Converter/Pattern/TRPatterns.h"

#include <QStringList>

namespace {

const QString grammarPrinterDatatypesURI = QStringLiteral("http://www.w3.org/2001/XMLSchema-datatypes");

QString printedNameClass(const TRNameClass* nameClass)
{
    // The prefix wins over the namespace: prefix p with local name a prints p:a even when a
    // namespace URI is set. The URI shows only when the prefix is empty.
    if (const auto* name = dynamic_cast<const TRNameNameClass*>(nameClass)) {
        if (!name->prefix().isEmpty())
            return name->prefix() + u':' + name->localName();
        if (!name->namespaceURI().isEmpty())
            return u'{' + name->namespaceURI() + u'}' + name->localName();
        return name->localName();
    }
    // The braces stay even around an empty namespace, giving {}*, which keeps it distinct from the
    // bare * of any name.
    if (const auto* ns = dynamic_cast<const TRNamespaceNameNameClass*>(nameClass))
        return u'{' + ns->ns() + QStringLiteral("}*");
    if (dynamic_cast<const TRAnyNameNameClass*>(nameClass))
        return QStringLiteral("*");
    // Members are printed by recursion, so a choice inside a choice keeps its own brackets.
    if (const auto* choice = dynamic_cast<const TRChoiceNameClass*>(nameClass)) {
        QStringList members;
        for (const TRNameClassPtr& member : choice->children())
            members << printedNameClass(member.get());
        return u'(' + members.join(QStringLiteral(" | ")) + u')';
    }
    // Null ends here too, since dynamic_cast of a null pointer gives null and each test above
    // fails.
    return QStringLiteral("?");
}

// Keeps no state between calls; results travel only as return values, so nested prints cannot
// disturb each other.
class GrammarPrinterVisitor : public TRPatternVisitor<QString> {
public:
    // The way in for the root and for children alike: accept() picks the visit method for the
    // concrete pattern.
    QString print(TRPattern& pattern) { return pattern.accept(*this); }

    QString visitElement(TRElementPattern& p) override { return named("element", p); }
    QString visitAttribute(TRAttributePattern& p) override { return named("attribute", p); }
    // The suffix needs no brackets of its own, as a composite child supplies them: a choice of a
    // and b prints (a | b)+. Stacked repeats simply add up, so an optional one-or-more of x prints
    // x+?.
    QString visitOneOrMore(TROneOrMorePattern& p) override { return print(*p.child()) + u'+'; }
    QString visitZeroOrMore(TRZeroOrMorePattern& p) override { return print(*p.child()) + u'*'; }
    QString visitOptional(TROptionalPattern& p) override { return print(*p.child()) + u'?'; }
    QString visitInterleave(TRInterleavePattern& p) override { return composite(p, " & "); }
    QString visitGroup(TRGroupPattern& p) override { return composite(p, ", "); }
    QString visitChoice(TRChoicePattern& p) override { return composite(p, " | "); }
    QString visitGrammar(TRGrammarPattern& p) override
    {
        // A grammar without components gives an empty string, and there is no newline after the
        // last line.
        QStringList lines;
        for (const TRComponentPtr& component : p.components())
            lines << printedComponent(*component);
        return lines.join(u'\n');
    }
    QString visitExternalRef(TRExternalRefPattern& p) override { return "external \"" + p.href() + u'"'; }
    QString visitRef(TRRefPattern& p) override { return p.name(); }
    QString visitParentRef(TRParentRefPattern& p) override { return "parent " + p.name(); }
    QString visitValue(TRValuePattern& p) override { return u'"' + p.value() + u'"'; }
    QString visitData(TRDataPattern& p) override
    {
        // The library is compared as an exact string; any other spelling prints in braces before
        // the type.
        if (p.datatypeLibrary() == grammarPrinterDatatypesURI)
            return "xsd:" + p.type();
        return u'{' + p.datatypeLibrary() + u'}' + p.type();
    }
    QString visitMixed(TRMixedPattern& p) override { return "mixed { " + print(*p.child()) + " }"; }
    QString visitList(TRListPattern& p) override { return "list { " + print(*p.child()) + " }"; }
    QString visitText(TRTextPattern&) override { return QStringLiteral("text"); }
    QString visitEmpty(TREmptyPattern&) override { return QStringLiteral("empty"); }
    QString visitNotAllowed(TRNotAllowedPattern&) override { return QStringLiteral("notAllowed"); }

private:
    QString named(const char* keyword, TRNameClassedPattern& p)
    {
        // An element or attribute whose child is not set still prints, with a question mark in its
        // place.
        const QString child = p.child() ? print(*p.child()) : QStringLiteral("?");
        return QString::fromLatin1(keyword) + u' ' + printedNameClass(p.nameClass().get()) + " { " + child + " }";
    }

    // Brackets are added whatever the number of members, so one member prints (a) and none prints
    // (). A group of a with an interleave of b and c prints (a, (b & c)).
    QString composite(TRCompositePattern& p, const char* separator)
    {
        QStringList members;
        for (const TRPatternPtr& member : p.children())
            members << print(*member);
        return u'(' + members.join(QLatin1String(separator)) + u')';
    }

    QString printedComponent(TRComponent& component)
    {
        // A define without a body prints as its name, an equals sign and a question mark.
        if (auto* define = dynamic_cast<TRDefineComponent*>(&component))
            return define->name() + " = " + (define->body() ? print(*define->body()) : QStringLiteral("?"));
        // Shows the reference alone; nothing from the included grammar is printed.
        if (auto* include = dynamic_cast<TRIncludeComponent*>(&component))
            return "include \"" + include->href() + u'"';
        if (auto* div = dynamic_cast<TRDivComponent*>(&component)) {
            // Members are joined by semicolons instead of newlines: the defines a and b, with text
            // and empty as bodies, print div { a = text; b = empty }.
            QStringList lines;
            for (const TRComponentPtr& member : div->components())
                lines << printedComponent(*member);
            return "div { " + lines.join(QStringLiteral("; ")) + " }";
        }
        return QStringLiteral("?");
    }
};

}  // namespace

// Accepts any pattern, not just a whole grammar; a lone element prints as element a { text }.
QString TRGrammarPrinter::print(TRPattern& pattern)
{
    GrammarPrinterVisitor printer;
    return printer.print(pattern);
}
