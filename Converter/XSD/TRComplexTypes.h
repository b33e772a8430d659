// Every complex-type class of the XML Schema model.
#pragma once

#include "Converter/XSD/TRComplexTypeComplexContentExtension.h"
#include "Converter/XSD/TRComplexTypeNotAllowedContent.h"
#include "Converter/XSD/TRComplexTypeSimpleContentExtension.h"
