// Every name class.
#pragma once

#include "Converter/Pattern/TRAnyNameNameClass.h"
#include "Converter/Pattern/TRChoiceNameClass.h"
#include "Converter/Pattern/TRNameNameClass.h"
#include "Converter/Pattern/TRNamespaceNameNameClass.h"
