// The processContents values of the wildcards that the schema output writes: "skip" for both
// unless set otherwise (the converter keeps the defaults).
#pragma once

#include <QString>

class TRBasicOutputOptions {
public:
    static TRBasicOutputOptions basicOutputOptions() { return TRBasicOutputOptions(); }

    // Of the element wildcards (xs:any) the output writes.
    const QString& anyProcessContents() const { return m_anyProcessContents; }
    void setAnyProcessContents(const QString& value) { m_anyProcessContents = value; }
    // Of the attribute wildcards (xs:anyAttribute).
    const QString& anyAttributeProcessContents() const { return m_anyAttributeProcessContents; }
    void setAnyAttributeProcessContents(const QString& value) { m_anyAttributeProcessContents = value; }

private:
    QString m_anyProcessContents = QStringLiteral("skip");
    QString m_anyAttributeProcessContents = QStringLiteral("skip");
};
