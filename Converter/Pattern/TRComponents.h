// Every grammar component.
#pragma once

#include "Converter/Pattern/TRDefineComponent.h"
#include "Converter/Pattern/TRDivComponent.h"
#include "Converter/Pattern/TRIncludeComponent.h"
