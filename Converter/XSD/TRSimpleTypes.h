// Every simple-type class of the XML Schema model, and facets.
#pragma once

#include "Converter/XSD/TRFacet.h"
#include "Converter/XSD/TRSimpleTypeList.h"
#include "Converter/XSD/TRSimpleTypeRef.h"
#include "Converter/XSD/TRSimpleTypeRestriction.h"
#include "Converter/XSD/TRSimpleTypeUnion.h"
