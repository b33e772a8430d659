// Every attribute-use class of the XML Schema model.
#pragma once

#include "Converter/XSD/TRAttribute.h"
#include "Converter/XSD/TRAttributeGroup.h"
#include "Converter/XSD/TRAttributeGroupRef.h"
#include "Converter/XSD/TRAttributeUseChoice.h"
#include "Converter/XSD/TROptionalAttribute.h"
#include "Converter/XSD/TRWildcardAttribute.h"
