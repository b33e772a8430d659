// The whole XML Schema model: documents and top-level items, particles, attribute uses,
// simple types, complex types, wildcards and occurrence ranges.
#pragma once

#include "Converter/XSD/TRAnnotation.h"
#include "Converter/XSD/TRAttributeUses.h"
#include "Converter/XSD/TRComplexTypes.h"
#include "Converter/XSD/TROccurs.h"
#include "Converter/XSD/TRSimpleTypes.h"
#include "Converter/XSD/TRWildcard.h"
#include "Converter/XSD/TRXSDParticles.h"
#include "Converter/XSD/TRXSDTopLevel.h"
