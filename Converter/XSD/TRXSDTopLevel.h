// A schema document with every kind of top-level item.
#pragma once

#include "Converter/XSD/TRAttributeGroupDefinition.h"
#include "Converter/XSD/TRGroupDefinition.h"
#include "Converter/XSD/TRInclude.h"
#include "Converter/XSD/TRRootDeclaration.h"
#include "Converter/XSD/TRSimpleTypeDefinition.h"
#include "Converter/XSD/TRXSDComment.h"
#include "Converter/XSD/TRXSDSchema.h"
