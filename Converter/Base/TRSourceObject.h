// The root of the pattern model (patterns, name classes, components, annotations).
//
// Model objects compare by identity and are always held by std::shared_ptr (make them
// with their factories or std::make_shared): shared_from_this() gives a visitor an owning
// pointer to the object it was handed by reference, see TRShared().
//
// Copying is shallow: a subclass's copy() shares every field object with the original
// (lists included, see TRAnnotated), and the protected copy constructors implement that.
// The copy is a new object and therefore never equal to the original. Assignment is
// deleted, so an object's identity never takes another's fields.
//
// Threads: an object belongs to one conversion and is used by one thread at a time.
#pragma once

#include "Converter/Base/TRSourceLocation.h"

#include <QString>

#include <memory>

class TRSourceObject : public std::enable_shared_from_this<TRSourceObject> {
public:
    virtual ~TRSourceObject() = default;
    TRSourceObject& operator=(const TRSourceObject&) = delete;

    // Absent (null) unless set.
    const TRSourceLocationPtr& sourceLocation() const { return m_sourceLocation; }
    void setSourceLocation(TRSourceLocationPtr location) { m_sourceLocation = std::move(location); }

    // The fields of the object as text; subclasses append theirs. Empty here.
    virtual QString memberDescription() const { return QString(""); }
    // "[<class>/<address> sourceLocation: %@]" here; subclasses give their own forms.
    virtual QString description() const;

protected:
    explicit TRSourceObject(TRSourceLocationPtr location = nullptr) : m_sourceLocation(std::move(location)) {}
    // The copy keeps the same location object; enable_shared_from_this starts afresh.
    TRSourceObject(const TRSourceObject& other) : std::enable_shared_from_this<TRSourceObject>(),
        m_sourceLocation(other.m_sourceLocation) {}

private:
    TRSourceLocationPtr m_sourceLocation;
};

// An owning pointer to `object`, which must be held by a std::shared_ptr.
template <typename T>
std::shared_ptr<T> TRShared(T& object)
{
    return std::static_pointer_cast<T>(object.shared_from_this());
}
