// The enable-abstract-elements setting of each group definition of one conversion: a
// default, and the names whose setting is the opposite of it. Recorded while building, read
// by the output stage. The set only grows.
//
// Threads: one conversion, one thread.
#pragma once

#include <QSet>
#include <QString>

#include <memory>
#include <unordered_set>

class TRGuide {
public:
    explicit TRGuide(bool defaultGroupEnableAbstractElements)
        : m_defaultGroupEnableAbstractElements(defaultGroupEnableAbstractElements) {}
    static std::shared_ptr<TRGuide> guideWithDefaultGroupEnableAbstractElements(bool enable)
    {
        return std::make_shared<TRGuide>(enable);
    }

    // The default, or its opposite for a recorded name.
    bool groupEnableAbstractElementWithName(const QString& name) const;
    // Records `name` when `enable` differs from the default; never removes a name.
    void setGroupEnableAbstractElementWithNameEnable(const QString& name, bool enable);

    bool defaultGroupEnableAbstractElements() const { return m_defaultGroupEnableAbstractElements; }
    // Only the flag changes: recorded names then answer the opposite of the new default.
    void setDefaultGroupEnableAbstractElements(bool enable) { m_defaultGroupEnableAbstractElements = enable; }

private:
    bool m_defaultGroupEnableAbstractElements;
    QSet<QString> m_nonDefaultGroupSet;
};
