// Every annotation class.
#pragma once

#include "Converter/Pattern/TRAttributeAnnotation.h"
#include "Converter/Pattern/TRComment.h"
#include "Converter/Pattern/TRElementAnnotation.h"
#include "Converter/Pattern/TRTextAnnotation.h"
