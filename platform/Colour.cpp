/*
 * Prints a colour as text, red first and alpha last.
 */
#include "platform/Colour.h"

#include "platform/Format.h"

namespace platform {

QString Colour::description() const
{
    return format("%f %f %f %f", red, green, blue, alpha);
}

}  // namespace platform
