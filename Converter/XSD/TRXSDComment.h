// An XML comment to be written at this place of a schema document (in its top-level list,
// or in its leading or trailing comments). Not annotated; identity only.
#pragma once

#include "Converter/XSD/TRLocated.h"
#include "Converter/XSD/TRXSDSchemaVisitor.h"

#include <QString>

class TRXSDComment : public TRLocated, public TRTopLevel {
public:
    TRXSDComment(TRSourceLocationPtr location, const QString& content)
        : TRLocated(std::move(location)), m_content(content) {}
    static std::shared_ptr<TRXSDComment> commentWithLocationContent(TRSourceLocationPtr location,
                                                                    const QString& content)
    {
        return std::make_shared<TRXSDComment>(std::move(location), content);
    }

    void accept(TRXSDSchemaVisitor& visitor) override { visitor.visitComment(*this); }

    const QString& content() const { return m_content; }
    void setContent(const QString& content) { m_content = content; }

private:
    QString m_content;
};

using TRXSDCommentList = std::vector<std::shared_ptr<TRXSDComment>>;
