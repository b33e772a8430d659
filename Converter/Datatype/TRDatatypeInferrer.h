// Datatype inference over the values seen for one attribute of one element, or for the
// texts of one element.
//
// Every candidate of the repertoire starts in the race. A candidate stays in it only while
// every value is valid for it; it earns its typical mark once some valid value is typical
// for it. The answer is the first survivor, in order of preference, that earned the mark;
// none when no survivor did (the content stays plain text). Values that are all white space
// are reported separately (isAllWhiteSpace), so an element with only such texts can be
// treated as empty.
//
// It only narrows: removed candidates never return, marks are never cleared. One run, one
// thread.
#pragma once

#include "Converter/Base/TRName.h"
#include "Converter/Datatype/TRDatatypeRepertoire.h"

#include <QString>
#include <QStringView>

#include <memory>
#include <optional>
#include <vector>

class TRDatatypeInferrer {
public:
    // An inferrer that has already taken `value`.
    TRDatatypeInferrer(std::shared_ptr<const TRDatatypeRepertoire> repertoire, const QString& value);

    // True when every character is a space, tab, line feed or carriage return (and for "").
    static bool isWhiteSpace(QStringView value);

    void addValue(const QString& value);
    // The inferred type in the repertoire's namespace; none when no survivor is typical.
    std::optional<TRName> typeName() const;
    // True while every value taken is white space only.
    bool isAllWhiteSpace() const { return m_allWhitespace; }

private:
    std::shared_ptr<const TRDatatypeRepertoire> m_repertoire;
    // The survivors, in order of preference.
    std::vector<const TRType*> m_possibleTypes;
    quint64 m_typicalMask = 0;
    bool m_allWhitespace = true;
};
