// The base of the XML Schema model's components, comments and schema documents: where in
// the input grammar the object came from (absent in practice: no stage gives grammar objects
// a location). The location never takes part in equality.
//
// Model objects are always held by std::shared_ptr (their factories make them so);
// TRXSDShared() turns a reference that a visit received into an owning pointer. Schema
// documents are the exception: they live in their TRXSDSchemaContext, see TRXSDSchema.
// Objects are never copied (the values are immutable and shared instead).
#pragma once

#include "Converter/Base/TRSourceLocation.h"
#include "Converter/XSD/TRXSDForward.h"

#include <memory>

class TRLocated : public std::enable_shared_from_this<TRLocated> {
public:
    virtual ~TRLocated() = default;
    TRLocated(const TRLocated&) = delete;
    TRLocated& operator=(const TRLocated&) = delete;

    // Absent (null) unless given.
    const TRSourceLocationPtr& location() const { return m_location; }

protected:
    explicit TRLocated(TRSourceLocationPtr location) : m_location(std::move(location)) {}

private:
    TRSourceLocationPtr m_location;
};

// An owning pointer to `object` (const or not), which must be held by a std::shared_ptr.
template <typename T>
std::shared_ptr<T> TRXSDShared(T& object)
{
    return std::static_pointer_cast<T>(object.shared_from_this());
}
