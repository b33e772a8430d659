// A test-only printer of the XML Schema model: one line per node, indented by depth, so that
// golden dumps compare whole models at a glance. Names print as {namespace}local (no braces
// without a namespace); documentation as [doc "..."]; occurrences as min..max ("*" for
// unbounded); a shared not-allowed type as "notAllowed".
#pragma once

#include "Converter/XSD/TRXSDModel.h"
#include "Converter/XSD/TRXSDSchema.h"

#include <QStringList>

namespace xsdprint {

// Walks the model depth first and appends a node's line before those of its children, so the dump
// keeps the order of the model. The methods pass the depth on by value and only add to m_lines; a
// Printer used for two schemas would therefore join both dumps.
class Printer {
public:
    QString text() const { return m_lines.join('\n') + '\n'; }

    void schema(const TRXSDSchema& schema, int depth = 0)
    {
        line(depth, "schema \"" + schema.URI() + "\"" + doc(schema.annotation()));
        // The const_cast lets a const schema be passed in although the visitor takes its nodes by
        // non-const reference; printing itself only reads.
        for (const auto& comment : const_cast<TRXSDSchema&>(schema).leadingComments())
            line(depth + 1, "leadingComment \"" + comment->content() + "\"");
        // A new visitor per schema carries the depth of its top-level lines; included schemas come
        // back through here at a greater depth.
        TopLevelPrinter visitor(*this, depth + 1);
        const_cast<TRXSDSchema&>(schema).accept(visitor);
        for (const auto& comment : const_cast<TRXSDSchema&>(schema).trailingComments())
            line(depth + 1, "trailingComment \"" + comment->content() + "\"");
    }

    void particle(const TRXSDParticlePtr& particle, int depth)
    {
        const TRXSDParticle* p = particle.get();
        if (!p)
            return line(depth, "(no particle)");
        const QString d = doc(p->annotation());
        if (const auto* e = dynamic_cast<const TRElement*>(p)) {
            line(depth, "element " + name(e->name()) + d);
            return complexType(e->complexType(), depth + 1);
        }
        if (const auto* w = dynamic_cast<const TRWildcardElement*>(p))
            return line(depth, "any " + wildcard(*w->wildcard()) + d);
        if (const auto* r = dynamic_cast<const TRGroupRef*>(p))
            return line(depth, "groupRef " + r->name() + d);
        if (const auto* r = dynamic_cast<const TRXSDParticleRepeat*>(p)) {
            line(depth, "repeat " + occurs(r->occurs()) + d);
            return particle_(r->child(), depth + 1);
        }
        // Whatever reaches this point must be a TRXSDParticleGroup, because the cast below is
        // unchecked and "all" is the fallback name. A new kind of particle needs its own branch
        // above.
        QString kind = dynamic_cast<const TRXSDParticleSequence*>(p) ? "sequence"
            : dynamic_cast<const TRXSDParticleChoice*>(p)            ? "choice"
                                                                     : "all";
        line(depth, kind + d);
        for (const auto& child : static_cast<const TRXSDParticleGroup*>(p)->children())
            particle_(child, depth + 1);
    }

    void complexType(const TRComplexTypePtr& type, int depth)
    {
        // The casts also match derived classes, so an extension prints like plain content and its
        // base name does not show.
        if (const auto* c = dynamic_cast<const TRComplexTypeComplexContent*>(type.get())) {
            line(depth, QString("complexContent") + (c->mixed() ? " mixed" : ""));
            uses(c->attributeUses(), depth + 1);
            // Content without a particle gets no line here, unlike the (no particle) line a direct
            // call would give.
            if (c->particle())
                particle_(c->particle(), depth + 1);
            return;
        }
        if (const auto* s = dynamic_cast<const TRComplexTypeSimpleContent*>(type.get())) {
            line(depth, "simpleContent");
            uses(s->attributeUses(), depth + 1);
            return simpleType(s->simpleType(), depth + 1);
        }
        // A type that is set but of neither content class is taken as not allowed; null gets its
        // own text.
        line(depth, type ? "notAllowed" : "(no type)");
    }

    void uses(const TRAttributeUsePtr& use, int depth)
    {
        const TRAttributeUse* u = use.get();
        if (!u)
            return line(depth, "(no attribute uses)");
        // Compared by value, so a newly made empty group is left out too, while an empty choice is
        // unequal and still prints.
        if (TRXSDEqual(use, TRAttributeGroupEmpty()))
            return;  // an element without attributes prints nothing for them
        const QString d = doc(u->annotation());
        if (const auto* a = dynamic_cast<const TRAttribute*>(u)) {
            line(depth, "attribute " + name(a->name()) + d);
            return typeOrNothing(a->type(), depth + 1);
        }
        if (const auto* o = dynamic_cast<const TROptionalAttribute*>(u)) {
            // A null default means none was given and prints nothing; an empty one prints
            // default="".
            const QString def = o->defaultValue().isNull() ? QString() : " default=\"" + o->defaultValue() + "\"";
            line(depth, "optional" + def + d);
            return uses(o->attribute(), depth + 1);
        }
        if (const auto* r = dynamic_cast<const TRAttributeGroupRef*>(u))
            return line(depth, "attributeGroupRef " + r->name() + d);
        if (const auto* w = dynamic_cast<const TRWildcardAttribute*>(u))
            return line(depth, "anyAttribute " + wildcard(*w->wildcard()) + d);
        // Only groups are left here by elimination, and the cast is unchecked. A choice is also a
        // TRAttributeGroup, so the name has to test for TRAttributeUseChoice.
        const auto* g = static_cast<const TRAttributeGroup*>(u);
        line(depth, QString(dynamic_cast<const TRAttributeUseChoice*>(u) ? "attributeChoice" : "attributeGroup") + d);
        for (const auto& child : g->children()) {
            // Inside a group the empty group must be visible, since uses would print nothing and
            // the member would seem to be gone.
            if (TRXSDEqual(child, TRAttributeGroupEmpty()))
                line(depth + 1, "(empty)");
            else
                uses(child, depth + 1);
        }
    }

    void simpleType(const TRSimpleTypePtr& type, int depth)
    {
        const TRSimpleType* t = type.get();
        // t may be null here: the casts below then fail and the last line reports it.
        const QString d = t ? doc(t->annotation()) : QString();
        if (const auto* r = dynamic_cast<const TRSimpleTypeRestriction*>(t)) {
            line(depth, "restriction " + r->name() + d);
            for (const auto& f : r->facets()) {
                // Prefix and namespace print only when not null, so an empty namespace is told
                // apart from a missing one.
                QString qualified = f->prefix().isNull() ? QString() : " prefix=\"" + f->prefix() + "\"";
                if (!f->ns().isNull())
                    qualified += " ns=\"" + f->ns() + "\"";
                line(depth + 1, "facet " + f->name() + "=\"" + f->value() + "\"" + qualified + doc(f->annotation()));
            }
            return;
        }
        if (const auto* u = dynamic_cast<const TRSimpleTypeUnion*>(t)) {
            line(depth, "union" + d);
            for (const auto& member : u->children())
                simpleType(member, depth + 1);
            return;
        }
        if (const auto* l = dynamic_cast<const TRSimpleTypeList*>(t)) {
            line(depth, "list " + occurs(l->occurs()) + d);
            return simpleType(l->itemType(), depth + 1);
        }
        if (const auto* r = dynamic_cast<const TRSimpleTypeRef*>(t))
            return line(depth, "typeRef " + r->name() + d);
        line(depth, "(no simple type)");
    }

    void line(int depth, const QString& text) { m_lines << QString(depth * 2, ' ') + text; }

private:
    // Prints a component's heading at its own depth and hands the body to the Printer one level
    // deeper. It holds a reference, so the Printer must outlive it; being nested, it can call
    // private helpers such as doc.
    class TopLevelPrinter final : public TRXSDSchemaVisitor {
    public:
        TopLevelPrinter(Printer& printer, int depth) : m_printer(printer), m_depth(depth) {}
        void visitGroupDefinition(TRGroupDefinition& d) override
        {
            m_printer.line(m_depth, "group " + d.name() + doc(d.annotation()));
            m_printer.particle(d.particle(), m_depth + 1);
        }
        void visitAttributeGroupDefinition(TRAttributeGroupDefinition& d) override
        {
            m_printer.line(m_depth, "attributeGroup " + d.name() + doc(d.annotation()));
            m_printer.uses(d.attributeUses(), m_depth + 1);
        }
        void visitSimpleTypeDefinition(TRSimpleTypeDefinition& d) override
        {
            m_printer.line(m_depth, "simpleType " + d.name() + doc(d.annotation()));
            m_printer.simpleType(d.simpleType(), m_depth + 1);
        }
        void visitRootDeclaration(TRRootDeclaration& d) override
        {
            m_printer.line(m_depth, "root" + doc(d.annotation()));
            m_printer.particle(d.particle(), m_depth + 1);
        }
        void visitInclude(TRInclude& include) override
        {
            m_printer.line(m_depth, "include" + doc(include.annotation()));
            // An include whose schema is null prints its own line only; otherwise the whole
            // included schema follows in place.
            if (const TRXSDSchemaPtr included = include.includedSchema())
                m_printer.schema(*included, m_depth + 1);
        }
        void visitComment(TRXSDComment& comment) override
        {
            m_printer.line(m_depth, "comment \"" + comment.content() + "\"");
        }

    private:
        Printer& m_printer;
        int m_depth;
    };

    // In particle() the parameter hides the method of the same name, so the recursion goes through
    // this second name.
    void particle_(const TRXSDParticlePtr& p, int depth) { particle(p, depth); }
    // An attribute may have no type, which is a normal case and prints nothing instead of (no
    // simple type).
    void typeOrNothing(const TRSimpleTypePtr& type, int depth)
    {
        if (type)
            simpleType(type, depth);
    }
    // Begins with a space so callers can append it directly; no annotation adds nothing.
    static QString doc(const TRAnnotationPtr& annotation)
    {
        return annotation ? " [doc \"" + annotation->documentation() + "\"]" : QString();
    }
    static QString name(const TRName& n)
    {
        return n.namespaceURI().isEmpty() ? n.localName() : "{" + n.namespaceURI() + "}" + n.localName();
    }
    static QString occurs(const TROccurs& o)
    {
        return QString::number(o.min()) + ".." + (o.isUnbounded() ? QString("*") : QString::number(o.max()));
    }
    // A plus lists the admitted namespaces, a minus the refused ones, in stored order. Refusing
    // urn:u, the empty namespace and the name y gives -(urn:u ##local) except(y).
    static QString wildcard(const TRWildcard& w)
    {
        QStringList namespaces;
        for (const QString& ns : w.namespaces())
            namespaces << (ns.isEmpty() ? QString("##local") : ns);
        QStringList excluded;
        for (const TRName& n : w.excludedNames())
            excluded << name(n);
        QString text = (w.positive() ? "+(" : "-(") + namespaces.join(' ') + ")";
        if (!excluded.isEmpty())
            text += " except(" + excluded.join(' ') + ")";
        return text;
    }

    QStringList m_lines;
};

// The schema must not be null. A new Printer per call keeps dumps apart.
inline QString printSchema(const TRXSDSchemaPtr& schema)
{
    Printer printer;
    printer.schema(*schema);
    return printer.text();
}

} // namespace xsdprint
